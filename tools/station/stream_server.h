#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// An endless live audio stream on 127.0.0.1, served the way an internet radio server does it:
// a GET for a mount point gets an HTTP/1.0 answer with the stream's Content-Type and no length,
// then an initial burst of audio, then bytes paced at the stream's bit rate for as long as the
// listener stays, looping the mount's file. Every listener hears "live": a new connection starts
// at the current position of the loop, not at the start of the file (unless the mount says
// `fromStart`). A listener that stops
// reading (its queue grows past the limit) is dropped, as a radio server drops a stalled client.
//
// It counts the listeners it has answered, can drop them all (the server going away), and can
// refuse connections (nothing listening on the port) until told otherwise. Unknown paths get 404.
// Qt Core + Network only; everything runs on the caller's event loop.
class StreamServer : public QObject {
    Q_OBJECT
public:
    struct Mount {
        QByteArray data;           // the file to loop, byte for byte
        QByteArray contentType;    // e.g. "audio/mpeg", "audio/ogg"
        double bytesPerSecond = 0; // pacing rate
        // Every listener starts at byte 0 instead of the live position: for containers whose
        // decoders need the file's own headers first (Ogg). The loop then chains the file.
        bool fromStart = false;
    };

    explicit StreamServer(QObject* parent = nullptr);
    ~StreamServer() override;

    // Serves `data` at `path` (e.g. "/stream.mp3"); returns false when the file can't be read.
    bool addMountFromFile(const QByteArray& path, const QString& file,
                          const QByteArray& contentType, double bytesPerSecond,
                          bool fromStart = false);
    void addMount(const QByteArray& path, const Mount& mount);
    // The pacing rate of a file that holds `seconds` of audio.
    static double rateOf(qint64 bytes, double seconds) { return bytes / seconds; }

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false on failure.
    bool listen(quint16 port = 0);
    quint16 port() const { return port_; }
    QString url(const QByteArray& path) const; // "http://127.0.0.1:PORT/path"

    // Bytes sent at once to a new listener before pacing starts (default 16 KiB).
    void setBurstBytes(qint64 bytes) { burstBytes_ = bytes; }
    // A listener whose unsent queue grows past this is dropped (default 512 KiB).
    void setQueueLimit(qint64 bytes) { queueLimit_ = bytes; }

    // Stream answers given so far (200s), in total or for one path.
    int connectionCount() const { return connectionCount_; }
    int connectionCount(const QByteArray& path) const { return perPath_.value(path); }
    // Listeners connected now.
    int listenerCount() const { return int(listeners_.size()); }
    // Closes every listener's connection at once.
    void dropListeners();
    // The listeners connected now get nothing more, while their connections stay open (a server
    // that stops sending); listeners who connect later are served as usual.
    void holdListeners();
    // true: closes the port, so new connections are refused (listeners already connected stay);
    // false: listens on the same port again.
    bool setRefusing(bool refusing);

signals:
    void listenerConnected(const QByteArray& path);
    void listenerLeft(const QByteArray& path);

private:
    struct Listener {
        QTcpSocket* socket = nullptr;
        QByteArray path;
        QElapsedTimer since;
        qint64 sent = 0;     // audio bytes written so far
        qint64 position = 0; // next byte of the mount's data to write
        bool held = false;   // gets nothing more
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target);
    void pace();
    void writeAudio(Listener& listener, qint64 bytes);
    void forget(QTcpSocket* socket);

    QTcpServer server_;
    quint16 port_ = 0;
    QHash<QByteArray, Mount> mounts_;
    QList<Listener> listeners_;
    QTimer pacer_;
    QElapsedTimer clock_; // the "live" position of every loop follows this clock
    qint64 burstBytes_ = 16 * 1024;
    qint64 queueLimit_ = 512 * 1024;
    int connectionCount_ = 0;
    QHash<QByteArray, int> perPath_;
};
