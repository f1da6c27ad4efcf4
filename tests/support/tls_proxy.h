#pragma once

#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QString>

// Puts HTTPS in front of a plain test server on loopback: every connection accepted on
// https://127.0.0.1:PORT is carried, decrypted, to 127.0.0.1:`targetPort`, and the answers back.
// The certificate (tests/support/tls/loopback-cert.pem, for 127.0.0.1 and localhost) is trusted
// only by clients that call trustTestCertificate().
class TlsProxy : public QObject {
    Q_OBJECT
public:
    explicit TlsProxy(quint16 targetPort, QObject* parent = nullptr);

    // Listens on 127.0.0.1, on a free port. False when the key or certificate can't be read or
    // the port can't be opened.
    bool listen();
    quint16 port() const { return server_.serverPort(); }
    QString baseUrl() const; // "https://127.0.0.1:PORT"

    // Makes every QNetworkAccessManager of this process that starts a connection from now on
    // trust the test certificate, besides the system's authorities.
    static bool trustTestCertificate();

private:
    void onConnection();

    quint16 targetPort_;
    QSslServer server_;
};
