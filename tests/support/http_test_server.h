#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

// A real HTTP server on 127.0.0.1 with scripted answers, for tests that talk HTTP.
struct HttpAnswer {
    enum class Mode {
        Answer,  // send status, headers and body (after `delayMs`)
        Hang,    // accept the request and never answer
        Close,   // close the connection without a word
        Trickle, // send status and headers at once, then the body one byte every `delayMs`
    };
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    int delayMs = 0;
    Mode mode = Mode::Answer;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpAnswer make(int status, const QByteArray& type, const QByteArray& body) {
        HttpAnswer a;
        a.status = status;
        a.contentType = type;
        a.body = body;
        return a;
    }
    static HttpAnswer json(const QByteArray& body) { return make(200, "application/json", body); }
    static HttpAnswer text(const QByteArray& body, const QByteArray& type = "text/plain") {
        return make(200, type, body);
    }
    static HttpAnswer error(int status) { return make(status, "text/html", "<html>error</html>"); }
    static HttpAnswer trickle(const QByteArray& body, int intervalMs) {
        HttpAnswer a = json(body);
        a.mode = Mode::Trickle;
        a.delayMs = intervalMs;
        return a;
    }
    static HttpAnswer close() {
        HttpAnswer a;
        a.mode = Mode::Close;
        return a;
    }
    static HttpAnswer hang() {
        HttpAnswer a;
        a.mode = Mode::Hang;
        return a;
    }
};

struct HttpRequestRecord {
    QByteArray method;
    QByteArray target;                     // as sent: path and query
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;                       // as many bytes as Content-Length says
};

class HttpTestServer : public QObject {
    Q_OBJECT
public:
    explicit HttpTestServer(QObject* parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false on failure.
    bool listen(quint16 port = 0);
    // Stops accepting connections (the port then refuses them); `listen(port())` resumes.
    void stop();
    quint16 port() const { return port_; }
    QString baseUrl() const; // "http://127.0.0.1:PORT"

    // Answer for requests whose target (path and query) equals `target`.
    void setAnswer(const QByteArray& target, const HttpAnswer& answer);
    // Answer for everything else; a 404 by default.
    void setFallback(const HttpAnswer& answer);

    const QList<HttpRequestRecord>& requests() const { return requests_; }
    QList<QByteArray> requestedTargets() const;
    void clearRequests() { requests_.clear(); }

signals:
    void requestReceived(const HttpRequestRecord& request);

private:
    void onNewConnection();
    void onReadyRead(class QTcpSocket* socket);

    QTcpServer server_;
    quint16 port_ = 0;
    QHash<QByteArray, HttpAnswer> answers_;
    HttpAnswer fallback_ = HttpAnswer::error(404);
    QList<HttpRequestRecord> requests_;
};
