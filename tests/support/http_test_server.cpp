/*
 * Incoming bytes are gathered per socket until a whole request is there; it is then recorded,
 * announced by requestReceived and answered from the scripted answers or the fallback. The
 * answer's mode decides whether the client gets silence, an abrupt close, a body sent byte by byte
 * or a normal reply, which may be delayed. Sent replies end by closing the connection.
 */
#include "support/http_test_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

HttpTestServer::HttpTestServer(QObject* parent)
    : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
}

bool HttpTestServer::listen(quint16 port) {
    if (!server_.listen(QHostAddress::LocalHost, port))
        return false;
    // The port is kept because serverPort() gives 0 once the server is closed; baseUrl() thus
    // stays the same after stop(), and a test can listen on that port again.
    port_ = server_.serverPort();
    return true;
}

// Only new connections are refused; sockets already accepted stay open and can still be answered.
void HttpTestServer::stop() {
    server_.close();
}

QString HttpTestServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void HttpTestServer::setAnswer(const QByteArray& target, const HttpAnswer& answer) {
    answers_.insert(target, answer);
}

void HttpTestServer::setFallback(const HttpAnswer& answer) {
    fallback_ = answer;
}

QList<QByteArray> HttpTestServer::requestedTargets() const {
    QList<QByteArray> targets;
    for (const auto& r : requests_)
        targets << r.target;
    return targets;
}

void HttpTestServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::onReadyRead(QTcpSocket* socket) {
    // TCP may split a request anywhere, so the bytes so far wait in a property of the socket and
    // parsing starts over from the first byte on each read.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    HttpRequestRecord request{requestLine.value(0), requestLine.value(1), {}, {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // A request with a body is recorded once all of it has arrived.
    const qsizetype bodyLength = request.headers.value("content-length", "0").toLongLong();
    // The 4 skips the blank line's bytes: with end at 100 and a length of 20, the request is
    // complete at 124 bytes.
    if (buffer.size() - (end + 4) < bodyLength) {
        socket->setProperty("buffer", buffer);
        return;
    }
    request.body = buffer.mid(end + 4, bodyLength);
    socket->setProperty("buffer", QByteArray());
    // Recording comes before the signal, so a directly connected slot already finds the request in
    // requestedTargets(). The answer is looked up afterwards, so that slot can still set it for
    // this very request.
    requests_.append(request);
    emit requestReceived(request);

    const HttpAnswer answer = answers_.value(request.target, fallback_);
    if (answer.mode == HttpAnswer::Mode::Hang)
        return;
    if (answer.mode == HttpAnswer::Mode::Close) {
        socket->abort();
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // The head promises the full length, then each tick sends one byte. A 3-byte body with a 10 ms
    // delay goes out at about 10, 20 and 30 ms, and the fourth tick disconnects. The timer belongs
    // to the socket and dies with it.
    if (answer.mode == HttpAnswer::Mode::Trickle) {
        socket->write(head);
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, answer] {
            if (*sent >= answer.body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(answer.body.mid((*sent)++, 1));
        });
        timer->start(std::max(answer.delayMs, 1));
        return;
    }
    // The client may hang up during the delay, which deletes the socket; the guard is then null
    // and the reply is dropped. Disconnecting waits until the queued bytes have been written.
    auto send = [guard, head, answer] {
        if (!guard)
            return;
        guard->write(head + answer.body);
        guard->disconnectFromHost();
    };
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, this, send);
    else
        send();
}
