#pragma once

#include "mp3_loop.h"
#include "station_content.h"
#include "stream_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QTimer>
#include <deque>
#include <nlohmann/json.hpp>

class QTcpSocket;

namespace station {

// What the station does wrong on purpose, for tests of the player.
enum class Fault {
    None,
    Down,        // the main port refuses connections; open connections are dropped
    NotFound,    // every request is answered 404
    ServerError, // every request is answered 500
    Html,        // the configuration document is labelled text/html
    Hang,        // requests are read and never answered
};
QString faultName(Fault fault);
// Reads "none", "down", "404", "500", "html" or "hang"; false when unknown.
bool parseFault(const QString& name, Fault* fault);

struct StationOptions {
    QHostAddress host = QHostAddress::LocalHost;
    quint16 port = 8765;
    quint16 controlPort = 8766; // always on 127.0.0.1
    quint16 streamPort = 8767;  // the two audio streams, always on 127.0.0.1
    QString publicUrl;          // the address written into documents; empty: http://HOST:PORT
    int titlePeriodMs = 20000;  // how long a title stays on air
    Fault fault = Fault::None;
    QString faultPath;           // the fault hits only paths starting with this; empty: all
    QString logFile;             // each request is appended here as a JSON line; empty: none
    int requestLogLimit = 10000; // the control endpoint's request log keeps the last ones
    // Audio sent at once to a new listener: 64 KiB, what radio servers send by default.
    qint64 burstBytes = 64 * 1024;
    // Stream addresses written into the configuration instead of this station's own streams
    // (to have the player listen to another radio server); empty: its own.
    QString streamUrlHi;
    QString streamUrlLow;
};

// The demo station: a small HTTP server that speaks like the station's web server, a live
// stream server with the two audio streams on a port of their own, and a control endpoint on
// loopback for switching faults, changing the title and reading the request log. The 404, 500,
// html and hang faults hit the documents; "down" and the drop switch hit the streams too.
//
// The documents are served only to requests addressed to the loopback (the Host header names
// 127.0.0.1, ::1 or localhost), to the address given with --host, or to the host of
// --public-url: a page whose name an attacker makes resolve to 127.0.0.1 (DNS rebinding) gets
// 403 and can't read them.
//
// The control endpoint answers only requests addressed to the loopback (the Host header names
// 127.0.0.1, ::1 or localhost) that no web page sent (no Origin header, or a loopback one): a web
// page open in a browser on this machine can neither switch faults nor, through a name that
// resolves to 127.0.0.1, read the log. Anything else gets 403.
class StationServer : public QObject {
    Q_OBJECT
public:
    StationServer(StationOptions options, Mp3Loop hi, Mp3Loop low, QObject* parent = nullptr);
    ~StationServer() override;

    // Opens both ports. Returns false with a message when one of them can't be opened.
    bool start(QString* error);
    quint16 port() const { return port_; }
    quint16 controlPort() const { return control_.serverPort(); }
    quint16 streamPort() const { return streams_.port(); }
    QString baseUrl() const;

    void setFault(Fault fault, const QString& path);
    void nextTitle();
    void setTitle(const QString& title);
    void dropStreams();

private:
    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray path;
        QByteArray query;
        QByteArray host;   // the Host header, empty when there is none
        QByteArray origin; // the Origin header, empty when there is none
    };
    // Whether the documents are served to a request whose Host header is `authority`.
    bool answersHost(const QByteArray& authority) const;

    bool openMain(QString* error);
    void acceptMain();
    void acceptControl();
    // Collects a request head; returns false until one is complete.
    static bool readRequest(QTcpSocket* socket, Request* request);
    void handleMain(QTcpSocket* socket);
    void handleControl(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request, int status, const QByteArray& type,
                const QByteArray& body);
    void log(const QByteArray& method, const QByteArray& target, int status, bool stream);
    void closeAll();

    StationOptions options_;
    Mp3Loop hi_;
    Mp3Loop low_;
    QTcpServer main_;
    QTcpServer control_;
    quint16 port_ = 0;
    Fault fault_ = Fault::None;
    QString faultPath_;
    TitleRotation title_;
    QTimer titleTimer_;
    QElapsedTimer clock_;
    StreamServer streams_;
    QSet<QTcpSocket*> connections_;          // every open connection of the main port
    std::deque<nlohmann::ordered_json> log_; // the last requestLogLimit requests
    qint64 logDropped_ = 0;                  // older ones left out since the last clear
    QFile logFile_;
};

} // namespace station
