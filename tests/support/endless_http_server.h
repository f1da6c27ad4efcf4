#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A hostile HTTP server on 127.0.0.1: it answers every request with status 200, a JSON media
// type and a body that never ends, written as fast as the client takes it. It counts what it
// could write, so that a test can tell a client that stopped reading from one that read on.
class EndlessHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Framing {
        Chunked,      // Transfer-Encoding: chunked, and chunks for ever
        DeclaredHuge, // Content-Length: 10 GiB, and bytes for ever
    };

    explicit EndlessHttpServer(Framing framing, QObject* parent = nullptr);

    bool listen();           // on a free port; false on failure
    QString baseUrl() const; // "http://127.0.0.1:PORT"
    qint64 bytesWritten() const { return written_; }
    int openConnections() const { return open_; }

private:
    void onConnection();

    Framing framing_;
    QTcpServer server_;
    qint64 written_ = 0;
    int open_ = 0;
};
