/*
 * Turns failures, run states and start-up timings into envelopes and gets them to the
 * crash-reporting service, now or on a later start. The failure hooks set by init lead through
 * send, which filters out repeats and floods, to deliver; sessions and the start-up trace go to
 * deliver directly. It posts an envelope or, while the service holds its category back, puts it in
 * the disk queue, where failed posts end up too. What an earlier run left on disk is queued in
 * init before this run writes its own session file. The posting coroutines hold the reporter
 * through a QPointer, since it may be deleted while they wait.
 */
#include "platform/crash_reporter.h"

#include "build_settings.h"
#include "common/await_signal.h"
#include "common/errors.h"
#include "common/first_page_latch.h"
#include "common/log.h"
#include "common/spawn.h"
#include "common/startup_trace.h"
#include "platform/native_crash.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>
#include <utility>

namespace {

constexpr qint64 kMinuteMs = 60'000;

// One list for the whole process, built on first use, so tags do not belong to a single reporter
// and every event reads the same ones.
QList<QPair<QString, QString>>& tags() {
    static QList<QPair<QString, QString>> all;
    return all;
}

// Id128 writes the UUID as 32 hex digits without braces or dashes, the form that event and trace
// ids need.
QString newEventId() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

// One random id names the run in two spellings: sessionId_ has 32 plain digits and goes into file
// names, sid_ has the same digits split 8-4-4-4-12 for the session payload. Since sid_ is computed
// from sessionId_, the class must declare sessionId_ first: members are initialised in the order
// of declaration.
CrashReporter::CrashReporter(QNetworkAccessManager* network, QObject* parent,
                             std::chrono::milliseconds postDeadline)
    : QObject(parent)
    , network_(network ? network : new QNetworkAccessManager(this))
    , postDeadline_(postDeadline)
    , started_(QDateTime::currentDateTimeUtc())
    , sessionId_(newEventId())
    , sid_(QUuid::fromString(sessionId_.mid(0, 8) + u'-' + sessionId_.mid(8, 4) + u'-' +
                             sessionId_.mid(12, 4) + u'-' + sessionId_.mid(16, 4) + u'-' +
                             sessionId_.mid(20))
               .toString(QUuid::WithoutBraces)) {
    clock_.start();
}

void CrashReporter::setTag(const QString& key, const QString& value) {
    for (auto& [k, v] : tags()) {
        if (k == key) {
            v = value;
            return;
        }
    }
    tags().append({key, value});
}

// The defaults are set before configure runs, so the callback can replace them, and the address
// and the folder are looked at after it, so they see its choices. Without a usable address the
// hooks are still set, but send drops what they bring.
QCoro::Task<void> CrashReporter::init(OptionsCallback configure, AppRunner appRunner) {
    options_.release = QStringLiteral("velmora@") + QString::fromLatin1(build_settings::kVersion);
    options_.environment = QString::fromLatin1(build_settings::kBuildType);
    if (configure)
        configure(options_);
    dsn_ = CrashReportDsn::parse(options_.dsn);
    if (!dsn_ && !options_.dsn.isEmpty())
        // The address itself carries the key: it is never logged.
        Log::error(QStringLiteral("The crash-reporting address is not of the form "
                                  "https://KEY@HOST/PROJECT_ID; no reports will be sent"));
    if (options_.database.isEmpty()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!data.isEmpty())
            options_.database = data + QStringLiteral("/crash-reports");
    }
    if (!options_.database.isEmpty())
        queue_.emplace(options_.database + QStringLiteral("/queue"));
    // A crash of an earlier run waits as a record: it goes to the queue, which is sent at once.
    bool crashesWaiting = false;
    if (dsn_ && queue_) {
        // Must come before queueNativeCrashes, which removes the crash records: their presence is
        // what tells a crashed run from an abnormal one.
        if (options_.sessions)
            queueUnendedSessions();
        crashesWaiting = queueNativeCrashes() > 0;
        // The run's id goes into the handler so that the next start can match a crash record with
        // the session file of the same id.
        if (options_.nativeCrashes && NativeCrash::install(options_.database, sessionId_))
            spawn(noteModulesAfterFirstPage());
    }

    // The hook may be called after the reporter is gone, hence the QPointer rather than a plain
    // this.
    FailureHooks::setPlatformHook(
        [self = QPointer(this)](std::exception_ptr failure, const QString& stackTrace) {
            if (self)
                self->captureException(failure, stackTrace);
            return false; // left for the caller to log
        });
    // The hook set before this one is kept and called afterwards, so that installing the reporter
    // does not silence it, even once the reporter is gone.
    FailureHooks::ToolkitHook previous = FailureHooks::toolkitHook();
    FailureHooks::setToolkitHook([self = QPointer(this), previous](const ToolkitFailureReport& r) {
        if (self)
            self->captureToolkitFailure(r);
        if (previous)
            previous(r);
    });

    if (dsn_ && options_.sessions) {
        // The file is written before the first update is sent, so a run that dies right after this
        // still leaves a trace for the next start to find.
        sessionOpen_ = true;
        writeSessionFile();
        CrashSessionFacts facts;
        facts.sid = sid_;
        facts.init = true;
        facts.status = QStringLiteral("ok");
        facts.started = started_;
        facts.timestamp = started_;
        deliver(sessionEnvelope(facts), rateLimitCategory(QStringLiteral("session")));
    }

    // One transaction per start, for the start-up run, sampled at the trace sample rate.
    if (dsn_ && options_.tracesSampleRate > 0 &&
        QRandomGenerator::global()->generateDouble() < options_.tracesSampleRate)
        connect(StartupTrace::instance(), &StartupTrace::finished, this,
                &CrashReporter::sendStartupTrace, Qt::SingleShotConnection);

    if (appRunner)
        appRunner();
    // With a crash waiting, the queue is sent without delay; otherwise it waits for the first
    // page, so as not to compete with the start-up.
    if (dsn_ && queue_)
        spawn(sendQueue(QPointer(this), !crashesWaiting));
    co_return;
}

QString CrashReporter::sessionFile(const QString& sessionId) const {
    return options_.database + QStringLiteral("/session-") + sessionId + QStringLiteral(".json");
}

// The file's existence marks a run that has not ended, and its contents let the next start rebuild
// the session. QSaveFile swaps the new state in at commit, so dying in the middle of a write
// leaves the previous state readable. A failed write is passed over.
void CrashReporter::writeSessionFile() const {
    if (options_.database.isEmpty())
        return;
    const Json state = {
        {"sid", sid_.toStdString()}, {"started", rfc3339(started_)}, {"errors", errors_}};
    QSaveFile file(sessionFile(sessionId_));
    if (QDir().mkpath(options_.database) && file.open(QIODevice::WriteOnly) &&
        file.write(QByteArray::fromStdString(state.dump())) >= 0)
        file.commit();
}

QByteArray CrashReporter::sessionEnvelope(const CrashSessionFacts& given) const {
    CrashSessionFacts facts = given;
    facts.release = options_.release;
    facts.environment = options_.environment;
    return envelope("session", sessionPayload(facts));
}

// Reads dsn_ without a check, so callers must have made sure that there is an address. The event
// id is left out of the header when it is empty, as for sessions.
QByteArray CrashReporter::envelope(const char* type, const Json& payload, const QString& eventId,
                                   const QList<EnvelopeItem>& more) const {
    Json header;
    if (!eventId.isEmpty())
        header["event_id"] = eventId.toStdString();
    header["sent_at"] = rfc3339(QDateTime::currentDateTimeUtc());
    header["dsn"] = dsn_->dsn.toStdString();
    header["sdk"] = {{"name", "velmora"}, {"version", build_settings::kVersion}};
    // Dumped without indentation, the payload stays on one line. With the replace handler, bytes
    // that are not valid UTF-8 become replacement characters; the default handler would throw, and
    // the report would be lost.
    const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    QList<EnvelopeItem> items{{Json{{"type", type}}, QByteArray::fromStdString(text)}};
    items += more;
    return envelopeBytes(header, items);
}

// Closes the sessions of earlier runs. endSession removes a run's file, so one still here belongs
// to a run that did not get that far: it counts as crashed if a crash record or dump has its id,
// otherwise as abnormal.
void CrashReporter::queueUnendedSessions() {
    const QDir dir(options_.database);
    const QStringList names =
        dir.entryList({QStringLiteral("session-*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // Cuts the id out of the name: "session-12ab.json" has the base name "session-12ab", and
        // dropping its first 8 characters leaves "12ab".
        const QString id = QFileInfo(name).completeBaseName().mid(int(qstrlen("session-")));
        if (id == sessionId_)
            continue;
        QFile file(dir.filePath(name));
        // Parsing without exceptions gives a discarded value for damaged text, and a file that is
        // too large or can't be opened gives null. Neither is an object, so both skip the report
        // below and are just removed.
        const Json state = file.size() < 4096 && file.open(QIODevice::ReadOnly)
                               ? Json::parse(file.readAll().toStdString(), nullptr, false)
                               : Json();
        file.close();
        const QString record = NativeCrash::recordPath(options_.database, id);
        const QString dump = options_.database + QStringLiteral("/crash-") + id + ".dmp";
        const bool crashed = QFile::exists(record) || QFile::exists(dump);
        if (state.is_object() && state.value("sid", nlohmann::json()).is_string()) {
            CrashSessionFacts facts;
            facts.sid = QString::fromStdString(state["sid"].get<std::string>());
            facts.status = crashed ? QStringLiteral("crashed") : QStringLiteral("abnormal");
            // A field of another type (a damaged file) counts as missing.
            const Json started = state.value("started", Json());
            if (started.is_string())
                facts.started = QDateTime::fromString(
                    QString::fromStdString(started.get<std::string>()), Qt::ISODateWithMs);
            // The run ended when it last left a trace: its crash record, or its session file.
            facts.timestamp =
                QFileInfo(crashed ? (QFile::exists(record) ? record : dump) : file.fileName())
                    .lastModified()
                    .toUTC();
            const Json errors = state.value("errors", Json());
            // The crash itself was not counted in the file, as the run died before it could be: 2
            // errors and a crash give 3.
            facts.errors = (errors.is_number_integer() ? errors.get<int>() : 0) + (crashed ? 1 : 0);
            // A session without a readable start time is not reported.
            if (facts.started.isValid())
                keep(sessionEnvelope(facts), rateLimitCategory(QStringLiteral("session")));
        }
        // Removed whether or not its session was kept, so that the next start does not count the
        // run again.
        QFile::remove(file.fileName());
    }
}

// Connected as a single-shot slot, so it runs once at most. The trace and the event get ids of 32
// digits; the transaction's own span and each step get the first 16 digits of a fresh one.
void CrashReporter::sendStartupTrace() {
    const StartupTrace* trace = StartupTrace::instance();
    const auto spanId = [] { return newEventId().left(16); };
    CrashTransactionFacts facts;
    facts.eventId = newEventId();
    facts.traceId = newEventId();
    facts.spanId = spanId();
    facts.name = QStringLiteral("startup");
    facts.op = QStringLiteral("app.start");
    facts.ok = trace->ok();
    facts.start = trace->started();
    facts.end = trace->ended();
    for (const StartupTrace::Span& span : trace->spans())
        facts.spans.append(
            {spanId(), QStringLiteral("app.start.step"), span.description, span.start, span.end});
    facts.release = options_.release;
    facts.environment = options_.environment;
    facts.version = QString::fromLatin1(build_settings::kVersion);
    deliver(envelope("transaction", transactionPayload(facts), facts.eventId),
            rateLimitCategory(QStringLiteral("transaction")));
}

void CrashReporter::endSession() {
    if (!sessionOpen_ || !dsn_)
        return;
    // Cleared first, so a second call does nothing and a failure reported from now on does not
    // write the session file again, which would make this ended run look abnormal to the next
    // start.
    sessionOpen_ = false;
    CrashSessionFacts facts;
    facts.sid = sid_;
    facts.status = QStringLiteral("exited");
    facts.started = started_;
    facts.timestamp = QDateTime::currentDateTimeUtc();
    facts.errors = errors_;
    deliver(sessionEnvelope(facts), rateLimitCategory(QStringLiteral("session")));
    QFile::remove(sessionFile(sessionId_));
}

// Uses no member after the wait, so it does not matter if the reporter is deleted before the first
// page opens.
QCoro::Task<void> CrashReporter::noteModulesAfterFirstPage() {
    co_await FirstPageLatch::instance()->opened();
    NativeCrash::noteModules();
}

void CrashReporter::captureException(std::exception_ptr failure, const QString& stackTrace) {
    const FailureDescription d = describeFailure(failure);
    // The trace handed over by the hook wins; the one carried by the failure itself fills in when
    // there is none.
    send(QStringLiteral("platform"), d.type, d.message,
         stackTrace.isEmpty() ? d.stackTrace : stackTrace);
}

void CrashReporter::captureToolkitFailure(const ToolkitFailureReport& report) {
    // With no trace in the report, the stack is taken here, which still shows the place of the
    // failure because the hook runs inside the failing call.
    const QString stack =
        report.stackTrace.isEmpty() ? StackTrace::capture(1).toString() : report.stackTrace;
    send(QStringLiteral("toolkit"), QStringLiteral("ToolkitFailure"), report.exception, stack);
}

// Decides whether a failure is sent and, if so, records it. A repeat of a remembered failure is
// refused first and takes no place in the minute's allowance. One refused for the allowance is not
// remembered, so it can still be reported when it happens again later.
bool CrashReporter::_mayReport(const QString& source, const QString& type, const QString& message) {
    const QString failure = source + u'\n' + type + u'\n' + message;
    if (reported_.contains(failure))
        return false;
    const qint64 now = clock_.elapsed();
    // A sliding window, not fixed minutes: a report sent at 5,000 ms stops counting at 65,000 ms.
    // Entries are appended in time order, so looking at the front is enough.
    while (!sentAt_.isEmpty() && now - sentAt_.constFirst() >= kMinuteMs)
        sentAt_.removeFirst();
    if (sentAt_.size() >= kReportsPerMinute) {
        if (!droppingLogged_)
            Log::info(QStringLiteral("More than %1 crash reports in a minute: the rest of this "
                                     "minute's are not sent")
                          .arg(kReportsPerMinute));
        // Limits the notice to one line per run of dropped reports; the next report let through
        // resets it.
        droppingLogged_ = true;
        return false;
    }
    droppingLogged_ = false;
    // The set answers the lookup and the list remembers the order, so both must change together.
    // The oldest failure is forgotten to make room, after which it may be reported again.
    if (reportedOrder_.size() >= kRememberedFailures)
        reported_.remove(reportedOrder_.takeFirst());
    reported_.insert(failure);
    reportedOrder_.append(failure);
    sentAt_.append(now);
    return true;
}

// The entries are QPointers, which turn null when their reply is deleted, so the list's size alone
// could count too many.
int CrashReporter::inFlight() const {
    int count = 0;
    for (const auto& reply : inFlight_)
        count += reply ? 1 : 0;
    return count;
}

// Blocks the caller in a nested event loop until no post is left or the limit runs out, then
// aborts the rest. It relies on post taking its reply off inFlight_ before it emits postFinished:
// otherwise the count here would still be 1 after the last post and the loop would run to the
// limit.
void CrashReporter::finishInFlight(std::chrono::milliseconds limit) {
    if (inFlight() > 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &CrashReporter::postFinished, &loop, [this, &loop] {
            if (inFlight() == 0)
                loop.quit();
        });
        timer.start(limit);
        loop.exec();
    }
    // Aborted, they are finished: their posts end on a later turn of the loop, if one comes.
    const auto left = std::exchange(inFlight_, {});
    // Walks the list taken out of the member, because abort makes a reply emit finished, and a
    // post that resumes on it edits inFlight_.
    for (const auto& reply : left) {
        if (reply)
            reply->abort();
    }
}

void CrashReporter::send(const QString& source, const QString& type, const QString& message,
                         const QString& stackTrace) {
    // Bounded as a log line is: a message may quote the station's text, of any length.
    const QString value = Log::boundedLine(message);
    // The check sees the bounded text, so two messages that differ only past the cut count as the
    // same failure.
    if (!dsn_ || !_mayReport(source, type, value))
        return;
    CrashEventFacts facts;
    facts.timestamp = QDateTime::currentDateTimeUtc();
    facts.type = type;
    facts.value = value;
    facts.mechanism = source;
    facts.handled = false;
    facts.frames = framesOf(stackTrace);
    facts.appStart = started_;
    facts.breadcrumbs = Log::recentMessages();
    deliver(envelopeOf(facts), rateLimitCategory(QStringLiteral("event")));
    // Only failures that passed the check are counted. The new count goes to disk at once, so it
    // is still known if the run dies before endSession.
    ++errors_;
    if (sessionOpen_)
        writeSessionFile();
}

// Completes the caller's facts in place with what is the same for every event, overwriting
// whatever those fields held. The new event id goes into both the payload and the envelope's
// header, which must agree.
QByteArray CrashReporter::envelopeOf(CrashEventFacts& facts,
                                     const QList<EnvelopeItem>& more) const {
    facts.eventId = newEventId();
    facts.release = options_.release;
    facts.environment = options_.environment;
    facts.version = QString::fromLatin1(build_settings::kVersion);
    facts.osName = QSysInfo::productType();
    facts.osVersion = QSysInfo::productVersion();
    facts.osBuild = QSysInfo::kernelVersion();
    facts.arch = QSysInfo::currentCpuArchitecture();
    facts.tags = tags();

    return envelope("event", eventPayload(facts), facts.eventId, more);
}

// Turns the crash files of earlier runs into queued events and returns how many were kept. An
// unreadable file leaves facts.type empty, which is the sign below that there is nothing to send.
int CrashReporter::queueNativeCrashes() {
    int queued = 0;
    for (const QString& file : NativeCrash::pendingRecords(options_.database, sessionId_)) {
        CrashEventFacts facts;
        QList<EnvelopeItem> more;
        QFile record(file);
        // A dump must be smaller than 5 MiB, half of what the queue may hold, so that with the
        // event added the envelope still fits and push does not refuse it for its size.
        if (file.endsWith(QLatin1String(".dmp"))) {
            // The dump itself is the report; the service reads the crash out of it.
            if (record.size() > 0 && record.size() < CrashReportQueue::kMaxBytes / 2 &&
                record.open(QIODevice::ReadOnly)) {
                // The file's last change stands in for the time of the crash, as the dump is not
                // read here.
                facts.timestamp = QFileInfo(file).lastModified().toUTC();
                facts.level = QStringLiteral("fatal");
                facts.type = QStringLiteral("Minidump");
                facts.value = QStringLiteral("A native crash; its minidump is attached");
                facts.mechanism = QStringLiteral("minidump");
                more.append({Json{{"type", "attachment"},
                                  {"filename", "crash.dmp"},
                                  {"content_type", "application/octet-stream"},
                                  {"attachment_type", "event.minidump"}},
                             record.readAll()});
            }
        } else if (record.size() < 1024 * 1024 && record.open(QIODevice::ReadOnly)) {
            const QByteArray text = record.readAll();
            const QFileInfo info(file);
            // The module list is found through the run's id, cut from the record's name:
            // "crash-12ab" gives "12ab". If it can't be read, the record is parsed with an empty
            // list.
            QFile modules(NativeCrash::modulesPath(
                info.absolutePath(), info.completeBaseName().mid(int(qstrlen("crash-")))));
            QByteArray moduleText;
            if (modules.size() < 1024 * 1024 && modules.open(QIODevice::ReadOnly))
                moduleText = modules.readAll();
            if (const auto parsed = NativeCrash::parseRecord(text, moduleText))
                facts = NativeCrash::nativeCrashFacts(*parsed);
        }
        record.close();
        if (!facts.type.isEmpty()) {
            if (queue_->push(envelopeOf(facts, more), rateLimitCategory(QStringLiteral("event"))))
                ++queued;
            else
                Log::info(QStringLiteral("A native crash record could not be kept; it is dropped"));
        }
        // Removed even when it was unreadable or could not be kept; otherwise each later start
        // would take it up again.
        NativeCrash::removeRecord(file);
    }
    return queued;
}

void CrashReporter::keep(const QByteArray& envelope, const QString& category) {
    if (!queue_ || !queue_->push(envelope, category))
        Log::info(QStringLiteral("A crash report could not be kept for later; it is dropped"));
}

// Returns without waiting for the answer. A category under a hold goes straight to the queue, as a
// post now would go against what the service asked.
void CrashReporter::deliver(const QByteArray& envelope, const QString& category) {
    if (limits_.holds(category, QDateTime::currentDateTimeUtc())) {
        keep(envelope, category);
        return;
    }
    spawn(deliverNew(QPointer(this), envelope, category));
}

// Takes its parameters by value because they must live in the coroutine's frame: the caller's
// references may be gone by the time the post ends.
QCoro::Task<void> CrashReporter::deliverNew(QPointer<CrashReporter> self, QByteArray envelope,
                                            QString category) {
    const Outcome outcome = co_await post(self, envelope);
    if (!self)
        co_return;
    // Held and failed posts may succeed later, so they are kept; a refused one would be turned
    // down again and is let go.
    if (outcome == Outcome::Held || outcome == Outcome::Failed)
        self->keep(envelope, category);
    // A success shows that the service can be reached, a good moment to try the queue again unless
    // a pass is already under way.
    if (outcome == Outcome::Delivered && self->queue_ && !self->sendingQueue_)
        spawn(sendQueue(self, false));
}

QCoro::Task<void> CrashReporter::sendQueue(QPointer<CrashReporter> self, bool afterFirstPage) {
    if (!self || self->sendingQueue_)
        co_return;
    // Set before the wait for the first page, so that a delivery meanwhile does not start a second
    // pass, which would send the same entries twice.
    self->sendingQueue_ = true;
    if (afterFirstPage) {
        co_await FirstPageLatch::instance()->opened();
        if (!self)
            co_return;
    }
    // The names are a snapshot: an envelope queued during this pass waits for the next one. One
    // that trim has removed since then reads as empty and is skipped.
    const QStringList entries = self->queue_->entries();
    for (const QString& entry : entries) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // What the service holds back waits; the other categories go on.
        if (self->limits_.holds(CrashReportQueue::categoryOf(entry), now))
            continue;
        const QByteArray envelope = self->queue_->read(entry);
        if (envelope.isEmpty()) {
            self->queue_->remove(entry);
            continue;
        }
        const Outcome outcome = co_await post(self, envelope);
        if (!self)
            co_return;
        // A refused entry goes too, or it would stand in the way of those behind it at each pass.
        // Any other outcome ends the pass and leaves this entry and the rest on disk.
        if (outcome == Outcome::Delivered || outcome == Outcome::Refused)
            self->queue_->remove(entry);
        else
            break;
    }
    self->sendingQueue_ = false;
    emit self->queueSent();
}

// Sends one envelope and sorts the answer into an outcome; what happens to the envelope then is up
// to the caller.
QCoro::Task<CrashReporter::Outcome> CrashReporter::post(QPointer<CrashReporter> self,
                                                        QByteArray body) {
    if (!self || !self->network_ || !self->dsn_)
        co_return Outcome::Failed;
    // Copied because both are used after the wait, when the reporter may no longer exist.
    const QUrl endpoint = self->dsn_->endpoint;
    const auto deadline = self->postDeadline_;
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-sentry-envelope"));
    request.setRawHeader(
        "X-Sentry-Auth",
        authHeader(self->dsn_->key, QString::fromLatin1(build_settings::kVersion)));
    QPointer<QNetworkReply> reply = self->network_->post(request, body);
    self->inFlight_.append(reply);
    const auto finished = co_await awaitSignal(reply.data(), &QNetworkReply::finished, deadline);
    // The reply goes with its network access manager, which may go with the reporter.
    if (!reply)
        co_return Outcome::Failed;
    // Stops the transfer that ran past its deadline. The outcome stays Failed, since finished was
    // settled before the abort.
    if (!finished)
        reply->abort();
    // Without an HTTP answer the attribute is invalid and converts to 0, which is how a network
    // error is told from a server's status below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray rateLimits = reply->rawHeader("X-Sentry-Rate-Limits");
    const QByteArray retryAfter = reply->rawHeader("Retry-After");
    Outcome outcome = Outcome::Failed;
    QString problem;
    if (!finished) {
        problem = QStringLiteral("no answer within %1 ms").arg(deadline.count());
    } else if (status >= 200 && status < 300 && reply->error() == QNetworkReply::NoError) {
        outcome = Outcome::Delivered;
    } else if (status == 429) {
        // This test must stand before the one for 400 to 499, which would drop the envelope
        // instead of keeping it.
        outcome = Outcome::Held;
        problem = QStringLiteral("status 429, held back");
    } else if (status >= 400 && status < 500) {
        outcome = Outcome::Refused;
        problem = QStringLiteral("status %1, dropped").arg(status);
    } else if (status != 0) {
        // The outcome stays Failed, so after a 503, for example, the envelope is kept for another
        // try.
        problem = QStringLiteral("status %1").arg(status);
    } else {
        problem = reply->errorString();
    }
    // Deletion waits for the event loop, so the error text above and the pointer comparison below
    // still have a live reply.
    reply->deleteLater();
    if (outcome != Outcome::Delivered)
        Log::info(QStringLiteral("A crash report was not delivered to %1: %2")
                      .arg(endpoint.toString(), problem));
    if (!self)
        co_return outcome;
    // The limits are updated before any signal goes out, so whatever a slot sends in response
    // already obeys them.
    self->limits_.update(status, rateLimits, retryAfter, QDateTime::currentDateTimeUtc());
    self->inFlight_.removeAll(reply);
    self->inFlight_.removeAll(nullptr);
    if (outcome == Outcome::Delivered)
        emit self->eventDelivered();
    else
        emit self->eventNotDelivered();
    // Comes last, when the reply is off the list, because finishInFlight counts the list as soon
    // as it gets this signal.
    emit self->postFinished();
    co_return outcome;
}
