/*
 * Each accepted socket gets its own fill step, which tops up that socket's send buffer and runs
 * again on every bytesWritten signal, so the client's reading speed paces the body. The first
 * readyRead sends the head and starts this cycle. The totals written_ and open_ are shared by all
 * connections.
 */
#include "support/endless_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

constexpr qint64 kPiece = 64 * 1024;
// Written again whenever the socket's own buffer is nearly empty.
constexpr qint64 kLowWater = 256 * 1024;

} // namespace

EndlessHttpServer::EndlessHttpServer(Framing framing, QObject* parent)
    : QObject(parent)
    , framing_(framing) {
    connect(&server_, &QTcpServer::newConnection, this, &EndlessHttpServer::onConnection);
}

bool EndlessHttpServer::listen() {
    return server_.listen(QHostAddress::LocalHost, 0);
}

QString EndlessHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void EndlessHttpServer::onConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        ++open_;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --open_;
            socket->deleteLater();
        });
        const QByteArray piece(kPiece, ' ');
        // The size line is hexadecimal: 65536 spaces travel as "10000", a line break, the spaces
        // and another line break, 65545 bytes in all.
        const QByteArray chunk = QByteArray::number(kPiece, 16) + "\r\n" + piece + "\r\n";
        const QByteArray next = framing_ == Framing::Chunked ? chunk : piece;
        const auto fill = [this, socket, next] {
            // A write only queues bytes, so without the low-water limit this loop would not end.
            // After the head, four pieces pass 262144 queued bytes and stop it.
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < kLowWater) {
                socket->write(next);
                written_ += next.size();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, fill);
        // The head goes out once the request has arrived; the body starts with an opening
        // bracket so that it reads as the start of a JSON document.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, fill] {
            socket->readAll();
            // A request split over two reads raises readyRead twice; a second head would land
            // inside the body.
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            if (framing_ == Framing::Chunked)
                head += "Transfer-Encoding: chunked\r\n\r\n1\r\n[\r\n";
            else
                head += "Content-Length: 10737418240\r\n\r\n[";
            socket->write(head);
            fill();
        });
    }
}
