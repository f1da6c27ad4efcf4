/*
 * Runs the station's ports and answers with documents made up per request, with faults that can be
 * switched while it runs. On the main and control ports an accepted socket feeds readRequest()
 * until the request head is complete; then handleMain() or handleControl() deals with that one
 * request. The control side changes fault_, faultPath_ and title_, which the main side reads at
 * its next request, and hands out the log that main requests and new stream listeners fill. The
 * object does nothing until start() succeeds; after that the work happens in event loop callbacks,
 * which share this state without locks.
 */
#include "station_server.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace station {
namespace {

using Json = nlohmann::ordered_json;

// Bounds what is kept of a head that has not ended yet, so a client that never sends the blank
// line can't make the buffer grow without end.
constexpr qsizetype kMaxHead = 64 * 1024;

// A status without a case still gives a well-formed status line, with the word "Status" as its
// reason.
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 403:
        return "Forbidden";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Request targets are whatever a client sent, not necessarily UTF-8: such bytes are written as
// U+FFFD instead of failing the dump.
QByteArray jsonBytes(const Json& json) {
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool isLoopbackName(const QByteArray& host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(QString::fromLatin1(host));
    return !address.isNull() && address.isLoopback();
}

// The host part of "127.0.0.1:8766", "[::1]:8766" or "localhost"; empty when there is none.
QByteArray hostOf(const QByteArray& authority) {
    QByteArray host = authority;
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return {};
        host = host.mid(1, close - 1);
    } else if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0) {
        host = host.left(colon);
    }
    return host;
}

// The host part names this machine.
bool isLoopbackAuthority(const QByteArray& authority) {
    const QByteArray host = hostOf(authority);
    return !host.isEmpty() && isLoopbackName(host);
}

// An Origin header is "scheme://host[:port]" (or "null" from a sandboxed page).
bool isLoopbackOrigin(const QByteArray& origin) {
    const qsizetype scheme = origin.indexOf("://");
    return scheme > 0 && isLoopbackAuthority(origin.mid(scheme + 3));
}

QByteArray errorPage(int status) {
    return "<!DOCTYPE html><html><head><title>" + QByteArray::number(status) + " " +
           reason(status) + "</title></head><body><h1>" + reason(status) + "</h1></body></html>\n";
}

} // namespace

// The switch has no default case, so a compiler can point out a new Fault that lacks a name. The
// empty return is for a value outside the enum.
QString faultName(Fault fault) {
    switch (fault) {
    case Fault::None:
        return QStringLiteral("none");
    case Fault::Down:
        return QStringLiteral("down");
    case Fault::NotFound:
        return QStringLiteral("404");
    case Fault::ServerError:
        return QStringLiteral("500");
    case Fault::Html:
        return QStringLiteral("html");
    case Fault::Hang:
        return QStringLiteral("hang");
    }
    return {};
}

// Compares against faultName(), which keeps the spellings in one place; a new Fault must also join
// the list below or it can't be selected. The match is case-sensitive. On failure *fault is left
// untouched, and handleControl() passes an uninitialised one, so callers must check the result.
bool parseFault(const QString& name, Fault* fault) {
    for (Fault f : {Fault::None, Fault::Down, Fault::NotFound, Fault::ServerError, Fault::Html,
                    Fault::Hang}) {
        if (faultName(f) == name) {
            *fault = f;
            return true;
        }
    }
    return false;
}

// `options` is moved from first, so fault_ and faultPath_ read the member options_, which the
// class has to declare before them. The title rotation is seeded from the clock, one step per 20
// seconds: 1000000040 s gives 50000002, so runs start at different places. The title timer gets
// its interval here but runs only from start().
StationServer::StationServer(StationOptions options, Mp3Loop hi, Mp3Loop low, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , hi_(std::move(hi))
    , low_(std::move(low))
    , fault_(options_.fault)
    , faultPath_(options_.faultPath)
    , title_(int(QDateTime::currentSecsSinceEpoch() / 20)) {
    clock_.start();
    connect(&main_, &QTcpServer::newConnection, this, &StationServer::acceptMain);
    connect(&control_, &QTcpServer::newConnection, this, &StationServer::acceptControl);
    titleTimer_.setInterval(options_.titlePeriodMs);
    connect(&titleTimer_, &QTimer::timeout, this, [this] { title_.next(QTime::currentTime()); });
    connect(&streams_, &StreamServer::listenerConnected, this,
            [this](const QByteArray& path) { log("GET", path, 200, true); });
}

// The sockets are aborted while the members still exist, because their disconnected handler
// removes them from connections_.
StationServer::~StationServer() {
    closeAll();
}

// Stops at the first failure with *error set, so `error` must not be null here, unlike in
// openMain(). Ports opened before the failure stay open until the object is destroyed.
bool StationServer::start(QString* error) {
    if (!options_.logFile.isEmpty()) {
        logFile_.setFileName(options_.logFile);
        if (!logFile_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            *error = QStringLiteral("can't open the request log %1: %2")
                         .arg(options_.logFile, logFile_.errorString());
            return false;
        }
    }
    // The main port is opened even when the station starts "down", to learn a free port when
    // asked for port 0; it is closed again below.
    if (!openMain(error))
        return false;
    if (!control_.listen(QHostAddress::LocalHost, options_.controlPort)) {
        *error = QStringLiteral("can't listen on 127.0.0.1:%1 for control: %2")
                     .arg(options_.controlPort)
                     .arg(control_.errorString());
        return false;
    }
    // The mounts and the burst size are in place before listen(), so the first listener already
    // finds them. The third value is the loop's real-time pace: 480000 bytes that play for 40 s
    // give 12000 bytes per second.
    streams_.addMount(kStreamHiPath, {hi_.data, "audio/mpeg", hi_.bytesPerSecond()});
    streams_.addMount(kStreamLowPath, {low_.data, "audio/mpeg", low_.bytesPerSecond()});
    streams_.setBurstBytes(options_.burstBytes);
    if (!streams_.listen(options_.streamPort)) {
        *error =
            QStringLiteral("can't listen on 127.0.0.1:%1 for the streams").arg(options_.streamPort);
        return false;
    }
    // This can't go through setFault(), which would find fault_ already Down since the constructor
    // and leave the ports open. There are no connections to abort yet, as none is accepted before
    // the event loop runs.
    if (fault_ == Fault::Down) {
        main_.close();
        streams_.setRefusing(true);
    }
    titleTimer_.start();
    return true;
}

bool StationServer::openMain(QString* error) {
    // port_ is 0 until the first success. Reopening after Down asks for the same number again,
    // even if the station was started with port 0, so the addresses clients already have stay
    // valid.
    const quint16 wanted = port_ != 0 ? port_ : options_.port;
    if (!main_.listen(options_.host, wanted)) {
        if (error)
            *error = QStringLiteral("can't listen on %1:%2: %3")
                         .arg(options_.host.toString())
                         .arg(wanted)
                         .arg(main_.errorString());
        return false;
    }
    port_ = main_.serverPort();
    return true;
}

QString StationServer::baseUrl() const {
    if (!options_.publicUrl.isEmpty())
        return options_.publicUrl;
    QString host = options_.host.toString();
    if (options_.host.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("http://%1:%2").arg(host).arg(port_);
}

// Looks at the host part and ignores the port. A request without a Host header ends up with an
// empty host and is refused.
bool StationServer::answersHost(const QByteArray& authority) const {
    if (isLoopbackAuthority(authority))
        return true;
    // The names it was started with: the address it listens on, the one in its documents.
    const QByteArray host = hostOf(authority).toLower();
    if (host.isEmpty())
        return false;
    // Compared as addresses, not as text, so another spelling of the same IPv6 address matches
    // too.
    const QHostAddress address(QString::fromLatin1(host));
    if (!address.isNull() && address == options_.host)
        return true;
    // FullyEncoded gives an international name in its ASCII form, the one clients put into Host.
    // Without a public URL this is empty and matches nothing.
    const QString publicHost = QUrl(options_.publicUrl).host(QUrl::FullyEncoded).toLower();
    return !publicHost.isEmpty() && publicHost == QString::fromLatin1(host);
}

// Ports are touched only on the way into or out of Down. A change between other faults takes
// effect at the next request, and Down to Down replaces just the prefix.
void StationServer::setFault(Fault fault, const QString& path) {
    const bool wasDown = fault_ == Fault::Down;
    fault_ = fault;
    faultPath_ = path;
    if (fault == Fault::Down && !wasDown) {
        // Listening ends before the open connections are aborted, so a client that reconnects at
        // once is refused instead of accepted again. The streams follow the same order.
        main_.close();
        closeAll();
        streams_.setRefusing(true);
        streams_.dropListeners();
    } else if (fault != Fault::Down && wasDown) {
        QString error;
        if (!openMain(&error))
            QTextStream(stderr) << "velmora-station: " << error << Qt::endl;
        if (!streams_.setRefusing(false))
            QTextStream(stderr) << "velmora-station: can't listen for the streams again"
                                << Qt::endl;
    }
}

void StationServer::nextTitle() {
    title_.next(QTime::currentTime());
    titleTimer_.start(); // the new title gets its full time on air
}

void StationServer::setTitle(const QString& title) {
    title_.set(title, QTime::currentTime());
    titleTimer_.start();
}

void StationServer::dropStreams() {
    streams_.dropListeners();
}

void StationServer::closeAll() {
    // Works on a copy, because abort() emits disconnected and the handler from acceptMain() then
    // removes the socket from connections_ in the middle of the loop.
    const QList<QTcpSocket*> open = connections_.values();
    for (QTcpSocket* socket : open)
        socket->abort();
}

void StationServer::acceptMain() {
    // Takes connections until the queue is empty and nextPendingConnection() returns null. The set
    // they go into exists for closeAll().
    while (QTcpSocket* socket = main_.nextPendingConnection()) {
        connections_.insert(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleMain(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The listener list is cleaned up by the next pace; it may be in use right now.
            connections_.remove(socket);
            // Not deleted at once: the signal can come from within a call on this very socket,
            // such as the abort() in readRequest().
            socket->deleteLater();
        });
    }
}

// Control sockets stay out of connections_. When a control request switches to Down, closeAll()
// aborts the main connections, but the answer to that request still has to go out.
void StationServer::acceptControl() {
    while (QTcpSocket* socket = control_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleControl(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Called on each readyRead, since a head may arrive in pieces: the part so far waits in the
// socket's "head" property, and the result is false until the blank line is there. `request` is
// filled only when this returns true, which the callers let happen once per connection through
// "answered".
bool StationServer::readRequest(QTcpSocket* socket, Request* request) {
    QByteArray buffer = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer.size() > kMaxHead)
            socket->abort();
        else
            socket->setProperty("head", buffer);
        return false;
    }
    socket->setProperty("head", QByteArray());
    socket->setProperty("answered", true); // one request per connection; later bytes are ignored
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() takes off. value() gives an
    // empty array where a part is missing, so a bare "GET" yields an empty target rather than an
    // out-of-range access.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> line = lines.value(0).trimmed().split(' ');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        if (name == "host")
            request->host = lines[i].mid(colon + 1).trimmed();
        else if (name == "origin")
            request->origin = lines[i].mid(colon + 1).trimmed();
    }
    request->method = line.value(0);
    request->target = line.value(1);
    // "/control/title?text=Hi" splits into the path "/control/title" and the query "text=Hi". The
    // whole target is kept as well, for the log.
    const qsizetype mark = request->target.indexOf('?');
    request->path = mark < 0 ? request->target : request->target.left(mark);
    request->query = mark < 0 ? QByteArray() : request->target.mid(mark + 1);
    return true;
}

// The order of the checks is part of the behaviour: a foreign Host gets 403 even under a fault,
// and the faults come before the method check, so a 500 fault meets a POST too. Down has no branch
// here because its port is closed.
void StationServer::handleMain(QTcpSocket* socket) {
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    Request request;
    if (!readRequest(socket, &request))
        return;
    if (!answersHost(request.host)) {
        answer(socket, request, 403, "text/html; charset=utf-8", errorPage(403));
        return;
    }

    const QString path = QString::fromUtf8(request.path);
    const bool hit = faultPath_.isEmpty() || path.startsWith(faultPath_);
    // Neither answers nor closes: the socket stays open until the client gives up or closeAll()
    // aborts it. The log entry with status 0 is the trace of such a request.
    if (hit && fault_ == Fault::Hang) {
        log(request.method, request.target, 0, false);
        return;
    }
    if (hit && fault_ == Fault::NotFound) {
        answer(socket, request, 404, "text/html; charset=utf-8", errorPage(404));
        return;
    }
    if (hit && fault_ == Fault::ServerError) {
        answer(socket, request, 500, "text/html; charset=utf-8", errorPage(500));
        return;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        answer(socket, request, 405, "text/html; charset=utf-8", errorPage(405));
        return;
    }

    // The clock is read once per request, so around midnight the list of days and the cut-off
    // inside daySchedule() can't disagree.
    const QDateTime now = QDateTime::currentDateTime();
    if (path == QLatin1String(kConfigPath)) {
        // The Html fault changes only this label; the body is still the JSON configuration, and
        // the other documents are unaffected.
        const QByteArray type =
            hit && fault_ == Fault::Html ? "text/html; charset=utf-8" : "application/json";
        const QString hi =
            options_.streamUrlHi.isEmpty() ? streams_.url(kStreamHiPath) : options_.streamUrlHi;
        const QString low =
            options_.streamUrlLow.isEmpty() ? streams_.url(kStreamLowPath) : options_.streamUrlLow;
        answer(socket, request, 200, type, configDocument(baseUrl(), hi, low, now.date()));
    } else if (path == QLatin1String(kTitlePath)) {
        answer(socket, request, 200, "application/json", titleDocument(title_));
    } else if (path == QLatin1String(kProgrammePath)) {
        answer(socket, request, 200, "application/json", programmeDocument(now.date()));
    } else if (path.startsWith(QLatin1String(kSchedulePath))) {
        // "/schedule/" is ten characters, so "/schedule/2026-12-15.txt" leaves "2026-12-15.txt".
        // The rest is only compared with the names of the seven days and opens no file; a name
        // that matches none falls through to the 404.
        const QString file = path.mid(qsizetype(qstrlen(kSchedulePath)));
        for (const QDate& day : scheduleDays(now.date())) {
            if (dayFileName(day) == file) {
                answer(socket, request, 200, "text/plain; charset=utf-8", daySchedule(day, now));
                return;
            }
        }
        answer(socket, request, 404, "text/html; charset=utf-8", errorPage(404));
    } else {
        answer(socket, request, 404, "text/html; charset=utf-8", errorPage(404));
    }
}

void StationServer::answer(QTcpSocket* socket, const Request& request, int status,
                           const QByteArray& type, const QByteArray& body) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason(status) + "\r\n";
    head += "Server: velmora-station\r\n";
    head += "Content-Type: " + type + "\r\n";
    // A HEAD request is told the length of the body that GET would bring, though the body itself
    // is left out below.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-cache\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (request.method != "HEAD")
        socket->write(body);
    socket->disconnectFromHost(); // after the queued bytes are written
    log(request.method, request.target, status, false);
}

// Takes both main requests and stream listeners, told apart by "port". "ms" counts from the
// constructor's clock_.start(), while "time" is local wall-clock time.
void StationServer::log(const QByteArray& method, const QByteArray& target, int status,
                        bool stream) {
    Json entry;
    entry["ms"] = clock_.elapsed();
    entry["time"] = QDateTime::currentDateTime()
                        .toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))
                        .toStdString();
    entry["method"] = method.toStdString();
    entry["target"] = target.toStdString();
    entry["status"] = status;
    entry["port"] = stream ? "stream" : "main";
    if (logFile_.isOpen()) {
        logFile_.write(jsonBytes(entry) + '\n');
        // Flushed per entry, so that a test reading the file while the station runs sees the
        // request at once.
        logFile_.flush();
    }
    log_.push_back(std::move(entry));
    // With a limit of 3 the fourth entry pushes out the first and logDropped_ becomes 1. max()
    // matters for a negative limit, which would otherwise keep the loop popping an empty log.
    while (qsizetype(log_.size()) > std::max(options_.requestLogLimit, 0)) {
        log_.pop_front();
        ++logDropped_;
    }
}

void StationServer::handleControl(QTcpSocket* socket) {
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    Request request;
    if (!readRequest(socket, &request))
        return;
    // Form encoding, as curl's --data-urlencode writes it: '+' is a space, a plus is "%2B".
    const QUrlQuery query(QString::fromUtf8(request.query).replace(u'+', QStringLiteral("%20")));
    const QString path = QString::fromUtf8(request.path);
    const bool post = request.method == "POST";
    // Control answers don't go through answer(), which would log them: the request log stays free
    // of the tests' own polling.
    const auto reply = [&](int status, const Json& body) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason(status) + "\r\n";
        const QByteArray bytes = jsonBytes(body) + '\n';
        head += "Content-Type: application/json\r\nContent-Length: " +
                QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(head + bytes);
        socket->disconnectFromHost();
    };
    // Built when called, so a reply sent after a change reports the new values.
    const auto state = [&] {
        Json s;
        s["fault"] = faultName(fault_).toStdString();
        s["fault_path"] = faultPath_.toStdString();
        s["title"] = title_.current().toStdString();
        s["listeners"] = streams_.listenerCount();
        s["port"] = port_;
        s["stream_port"] = streams_.port();
        s["base_url"] = baseUrl().toStdString();
        return s;
    };

    // Comes before any command, so a refused request changes nothing. Command line tools send no
    // Origin, hence an empty one passes; a browser adds the page's origin to a POST, and that has
    // to be a loopback one.
    if (!isLoopbackAuthority(request.host) ||
        (!request.origin.isEmpty() && !isLoopbackOrigin(request.origin))) {
        reply(403, {{"error", "the control endpoint answers only requests to the loopback "
                              "address that no web page sent"}});
        return;
    }
    if (path == QLatin1String("/control/state") && !post) {
        reply(200, state());
    } else if (path.startsWith(QLatin1String("/control/fault/")) && post) {
        Fault fault;
        // "/control/fault/" is 15 characters, so mid(15) leaves the fault's name.
        if (!parseFault(path.mid(15), &fault)) {
            reply(400, {{"error", "unknown fault; use none, down, 404, 500, html or hang"}});
            return;
        }
        // Without ?path= the value is empty, which clears an earlier prefix and lets the fault hit
        // all paths.
        setFault(fault, query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded));
        reply(200, state());
    } else if (path == QLatin1String("/control/title/next") && post) {
        nextTitle();
        reply(200, state());
    } else if (path == QLatin1String("/control/title") && post) {
        // "?text=A+%2B+B" was turned into "A%20%2B%20B" above and decodes here to "A + B".
        const QString text = query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        if (text.isEmpty()) {
            reply(400, {{"error", "give the title as ?text=..."}});
            return;
        }
        setTitle(text);
        reply(200, state());
    } else if (path == QLatin1String("/control/streams/drop") && post) {
        dropStreams();
        reply(200, state());
    } else if (path == QLatin1String("/control/log") && !post) {
        // Starts as an explicit array so that an empty log is sent as [] and not as null.
        Json requests = Json::array();
        for (const Json& entry : log_)
            requests.push_back(entry);
        reply(200, {{"requests", std::move(requests)}, {"dropped", logDropped_}});
    } else if (path == QLatin1String("/control/log/clear") && post) {
        log_.clear();
        logDropped_ = 0;
        reply(200, state());
    } else {
        reply(404,
              {{"error", "unknown control request"},
               {"requests",
                {"GET /control/state",
                 "POST /control/fault/{none|down|404|500|html|hang}"
                 "[?path=/prefix]",
                 "POST /control/title/next", "POST /control/title?text=...",
                 "POST /control/streams/drop", "GET /control/log", "POST /control/log/clear"}}});
    }
}

} // namespace station
