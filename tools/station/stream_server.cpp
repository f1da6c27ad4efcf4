/*
 * Sends looped audio to HTTP listeners at the byte rate of the mount they asked for. A connection
 * collects its request in onReadyRead, and answer() turns a valid GET into a Listener with an
 * opening burst. From then on the timer-driven pace() tops it up through writeAudio. When a socket
 * disconnects, forget() takes it off the shared listener list, so loops that abort sockets must
 * not be walking that list. Mounts need to be added before a request can find them.
 */
#include "stream_server.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

namespace {
constexpr int kPaceIntervalMs = 20;
constexpr qsizetype kMaxRequestBytes = 16 * 1024;

QByteArray plainAnswer(int status, const QByteArray& reason) {
    const QByteArray body = reason + "\n";
    return "HTTP/1.0 " + QByteArray::number(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
} // namespace

StreamServer::StreamServer(QObject* parent)
    : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &StreamServer::onNewConnection);
    pacer_.setInterval(kPaceIntervalMs);
    pacer_.setTimerType(Qt::PreciseTimer);
    connect(&pacer_, &QTimer::timeout, this, &StreamServer::pace);
    clock_.start();
}

// Signals are disconnected first, because abort() would otherwise call forget() and erase from the
// list this loop is walking.
StreamServer::~StreamServer() {
    for (auto& l : listeners_) {
        l.socket->disconnect(this);
        l.socket->abort();
    }
}

bool StreamServer::addMountFromFile(const QByteArray& path, const QString& file,
                                    const QByteArray& contentType, double bytesPerSecond,
                                    bool fromStart) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    Mount mount{f.readAll(), contentType, bytesPerSecond, fromStart};
    // Empty data must not become a mount: answer() and writeAudio() take positions modulo its
    // size.
    if (mount.data.isEmpty() || bytesPerSecond <= 0)
        return false;
    addMount(path, mount);
    return true;
}

// A mount already stored under the same path is replaced. The data must not be empty.
void StreamServer::addMount(const QByteArray& path, const Mount& mount) {
    mounts_.insert(path, mount);
}

bool StreamServer::listen(quint16 port) {
    if (!server_.listen(QHostAddress::LocalHost, port))
        return false;
    // Remembers the real port when 0 was asked for, so that url() and a later setRefusing(false)
    // use the same one.
    port_ = server_.serverPort();
    return true;
}

QString StreamServer::url(const QByteArray& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromUtf8(path));
}

void StreamServer::dropListeners() {
    // The copy keeps the loop valid while forget() erases from the original list.
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        l.socket->abort(); // abort() emits disconnected, which forgets the listener
}

// Held listeners stay connected but pace() passes them over, so they get no more audio and are not
// checked for stalling. Listeners that join later are unaffected.
void StreamServer::holdListeners() {
    for (auto& l : listeners_)
        l.held = true;
}

// Refusing stops new connections only; present listeners play on until dropListeners(). Returns
// true at once if the port is already open.
bool StreamServer::setRefusing(bool refusing) {
    if (refusing) {
        server_.close();
        return true;
    }
    return server_.isListening() || server_.listen(QHostAddress::LocalHost, port_);
}

void StreamServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The listener entry goes before the socket is deleted, so the list never keeps a
            // dangling pointer.
            forget(socket);
            socket->deleteLater();
        });
    }
}

void StreamServer::onReadyRead(QTcpSocket* socket) {
    // Listeners may send nothing more after their request; whatever they send is ignored.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer.size() > kMaxRequestBytes) {
            socket->write(plainAnswer(431, "Request Header Fields Too Large"));
            socket->disconnectFromHost();
        } else {
            socket->setProperty("request", buffer);
        }
        return;
    }
    socket->setProperty("request", QByteArray());
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf('\n')).trimmed().split(' ');
    answer(socket, requestLine.value(0), requestLine.value(1));
}

void StreamServer::answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target) {
    if (method != "GET" && method != "HEAD") {
        socket->write(plainAnswer(405, "Method Not Allowed"));
        socket->disconnectFromHost();
        return;
    }
    QByteArray path = target;
    if (const qsizetype q = path.indexOf('?'); q >= 0)
        path.truncate(q);
    const auto mount = mounts_.constFind(path);
    if (mount == mounts_.constEnd()) {
        socket->write(plainAnswer(404, "Not Found"));
        socket->disconnectFromHost();
        return;
    }
    // No length: the stream never ends. HTTP/1.0 semantics, the connection carries one answer.
    socket->write("HTTP/1.0 200 OK\r\nContent-Type: " + mount->contentType +
                  "\r\nCache-Control: no-cache, no-store\r\nPragma: no-cache\r\n"
                  "Connection: close\r\n\r\n");
    if (method == "HEAD") {
        socket->disconnectFromHost();
        return;
    }
    // Counted after the checks, so HEAD requests and refused ones are left out.
    ++connectionCount_;
    ++perPath_[path];

    Listener listener;
    listener.socket = socket;
    listener.path = path;
    listener.since.start();
    // Join the loop where "live" is now.
    const auto liveBytes = qint64(double(clock_.elapsed()) * mount->bytesPerSecond / 1000.0);
    // After 10 s at 16000 bytes per second the live point is 160000; in a loop of 100000 bytes
    // that is position 60000.
    listener.position = mount->fromStart ? 0 : liveBytes % mount->data.size();
    listeners_.append(listener);
    // Writes through the stored element, not the local copy, so that its position and sent count
    // move on.
    writeAudio(listeners_.last(), burstBytes_);
    if (!pacer_.isActive())
        pacer_.start();
    emit listenerConnected(path);
}

// What is due follows from the whole time since joining, not from the tick, so a late tick is made
// up by the next. With a burst of 65536 and 16000 bytes per second, 97536 bytes are due after 2 s.
void StreamServer::pace() {
    QList<QTcpSocket*> stalled;
    for (auto& l : listeners_) {
        if (l.held)
            continue;
        // More unsent bytes than the limit means the client reads too slowly. It is aborted after
        // the loop, since that erases it from the list.
        if (l.socket->bytesToWrite() > queueLimit_) {
            stalled << l.socket;
            continue;
        }
        const double rate = mounts_.value(l.path).bytesPerSecond;
        const auto due = burstBytes_ + qint64(double(l.since.elapsed()) * rate / 1000.0);
        if (due > l.sent)
            writeAudio(l, due - l.sent);
    }
    for (auto* socket : stalled)
        socket->abort();
}

void StreamServer::writeAudio(Listener& listener, qint64 bytes) {
    const QByteArray data = mounts_.value(listener.path).data; // shared, not copied
    while (bytes > 0) {
        // Stops at the end of the data and wraps: 300 bytes from position 900 of 1000 go out as
        // 100, then 200 from the start.
        const qint64 chunk = std::min<qint64>(bytes, data.size() - listener.position);
        listener.socket->write(data.constData() + listener.position, chunk);
        listener.position = (listener.position + chunk) % data.size();
        listener.sent += chunk;
        bytes -= chunk;
    }
}

// Runs for any closed socket, including those that never became listeners, which are simply not
// found.
void StreamServer::forget(QTcpSocket* socket) {
    const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                 [socket](const Listener& l) { return l.socket == socket; });
    if (it == listeners_.end())
        return;
    // Copied because erase() invalidates the iterator and the signal still needs the path.
    const QByteArray path = it->path;
    listeners_.erase(it);
    if (listeners_.isEmpty())
        pacer_.stop();
    emit listenerLeft(path);
}
