#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class QLocalSocket;

// The listening side's timings; tests hand in short ones.
struct SingleInstanceTimings {
    // How long a later start has, once connected, to send its request; then it is dropped.
    std::chrono::milliseconds requestWait{1000};
    // How often the listening side makes sure that it still listens. A local server stops for
    // good when an accept fails (as when the process has run out of descriptors).
    std::chrono::milliseconds listenCheck{1000};
};

// One running player per user session.
//
// The first start takes a lock file and listens on a local socket beside it; a later start of
// the same user in the same session finds the lock held by a live process, connects to the
// socket, asks that player to show its window and then ends without doing anything else. A lock
// left behind by a player that died (its process is gone) is taken over, and the socket it left
// is replaced.
//
// Where the two live:
// - Linux and other Unix: inside XDG_RUNTIME_DIR (private to the user's session) when it is set;
//   else in a folder of the temporary directory named after the user id, which must be the
//   user's own and closed to everyone else.
// - Windows: the lock in the user's temporary folder and the socket (a named pipe, open to the
//   user only), both named after the user and the session id (Remote Desktop and fast user
//   switching run one session each).
//
// The listening side reads at most one short line per connection; a connection that sends
// anything other than the show request, or nothing within `requestWait`, is dropped. It keeps
// at most kMaxConnections open at once: one more is told "busy" and closed at once, and the
// later start tries again within its patience. A server that stops listening, for whatever
// reason, listens again on the next check (one warning each time it is found stopped). (Only the
// user's own processes can connect.)
class SingleInstance : public QObject {
    Q_OBJECT
public:
    struct Place {
        QString lockFile;
        QString serverName; // a socket path on Unix, a pipe name on Windows
        // Why no place could be chosen; the lock and socket are then not used.
        QString problem;
    };

    enum class Claim {
        // This process is the session's player and listens for later starts.
        First,
        // Another player runs and was asked to show its window: this start ends here.
        HandedOver,
        // Another player holds the lock but could not be reached within the patience.
        Unanswered,
        // No lock could be taken or checked (see `problem()`): this start runs unguarded.
        Unguarded,
    };

    // The place for the user session this process runs in.
    static Place sessionPlace();

    // Connections the listening side keeps open at once.
    static constexpr int kMaxConnections = 8;

    explicit SingleInstance(Place place = sessionPlace(), SingleInstanceTimings timings = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides whether this process is the first; waits at most `patience` for a player that
    // holds the lock to take the request. Call once, before anything else of the program runs.
    // The patience outlasts a player's `requestWait`, so that a start that finds it busy with
    // quiet connections still gets through once they are dropped.
    Claim claim(std::chrono::milliseconds patience = std::chrono::milliseconds(2500));

    // Why the claim was Unguarded or Unanswered, or why a First could not listen; empty when
    // everything worked.
    QString problem() const { return problem_; }

    // The bytes of the show request.
    static QByteArray showRequest();
    // What the listening side answers, before it closes, to a connection beyond its limit.
    static QByteArray busyReply();

signals:
    // A later start asked this player to show its window.
    void showWindowRequested();

private:
    Claim handOver(std::chrono::milliseconds patience);
    void listen();
    void checkListening();
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    Place place_;
    SingleInstanceTimings timings_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    QTimer listenCheck_;
    QSet<QLocalSocket*> open_; // open connections, counted against kMaxConnections
    bool stopped_ = false;     // found not listening, and not listening again yet
    QString problem_;
};
