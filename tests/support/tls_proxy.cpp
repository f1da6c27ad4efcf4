/*
 * Carries decrypted traffic between TLS clients on a loopback port and a plain TCP port. listen()
 * loads the key and certificate and opens the port; after that the event loop drives
 * onConnection(), which pairs an accepted socket with a new plain one through two pipe() calls.
 * The port in baseUrl() is real only after listen() has succeeded.
 */
#include "support/tls_proxy.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

const QString kTlsDir = QStringLiteral(VELMORA_TEST_TLS_DIR);

// A file that can't be opened gives an empty array, from which Qt makes a null key or an empty
// certificate list; the callers test for those.
QByteArray readFile(const QString& name) {
    QFile file(kTlsDir + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One connection in each direction: what arrives on one side is written to the other; when
// either side closes, both do.
void pipe(QTcpSocket* from, QTcpSocket* to) {
    // `to` is the context object, so the connection goes with it and the lambda doesn't run on a
    // deleted socket.
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    // disconnectFromHost() first sends what is still in the write buffer, so the end of an answer
    // isn't cut off.
    QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
}

} // namespace

TlsProxy::TlsProxy(quint16 targetPort, QObject* parent)
    : QObject(parent)
    , targetPort_(targetPort) {
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &TlsProxy::onConnection);
}

bool TlsProxy::listen() {
    const QSslKey key(readFile(QStringLiteral("loopback-key.pem")), QSsl::Rsa);
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(readFile(QStringLiteral("loopback-cert.pem")));
    if (key.isNull() || certificates.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(key);
    configuration.setLocalCertificate(certificates.constFirst());
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(configuration);
    return server_.listen(QHostAddress::LocalHost, 0);
}

QString TlsProxy::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

bool TlsProxy::trustTestCertificate() {
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(readFile(QStringLiteral("loopback-cert.pem")));
    if (certificates.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

void TlsProxy::onConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        client->setParent(this);
        // As a child of `client`, the plain socket is deleted with it.
        auto* target = new QTcpSocket(client);
        pipe(client, target);
        pipe(target, client);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        // What is written before the plain side has connected waits in its write buffer.
        target->connectToHost(QHostAddress::LocalHost, targetPort_);
    }
}
