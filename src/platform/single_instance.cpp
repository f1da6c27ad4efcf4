#include "platform/single_instance.h"

#include "common/log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Between two tries to reach a player that holds the lock but does not listen yet.
constexpr unsigned long kRetryMs = 50;

#if defined(Q_OS_WIN)

SingleInstance::Place windowsPlace() {
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session))
        session = 0;
    // A pipe name may hold any character but the backslash.
    QString user = qEnvironmentVariable("USERNAME");
    user.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString name = QStringLiteral("velmora-%1-%2").arg(user).arg(session);
    SingleInstance::Place place;
    // The temporary folder is the user's own.
    place.lockFile = QDir::tempPath() + QStringLiteral("/velmora-%1.lock").arg(session);
    place.serverName = name;
    return place;
}

#else

// A folder that only this user can enter: an existing one must be a real folder (not a link),
// owned by the user, with no access for anyone else.
QString privateFolderProblem(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("can't make %1: %2")
            .arg(path, QString::fromLocal8Bit(strerror(errno)));
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return QStringLiteral("can't read %1: %2")
            .arg(path, QString::fromLocal8Bit(strerror(errno)));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return QStringLiteral("%1 is not a private folder of this user").arg(path);
    return {};
}

SingleInstance::Place unixPlace() {
    SingleInstance::Place place;
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::tempPath() + QStringLiteral("/velmora-%1").arg(::getuid());
        place.problem = privateFolderProblem(folder);
    }
    place.lockFile = folder + QStringLiteral("/velmora.lock");
    place.serverName = folder + QStringLiteral("/velmora.sock");
    return place;
}

#endif

} // namespace

SingleInstance::Place SingleInstance::sessionPlace() {
#if defined(Q_OS_WIN)
    return windowsPlace();
#else
    return unixPlace();
#endif
}

SingleInstance::SingleInstance(Place place, SingleInstanceTimings timings, QObject* parent)
    : QObject(parent)
    , place_(std::move(place))
    , timings_(timings) {
    listenCheck_.setTimerType(Qt::VeryCoarseTimer);
    connect(&listenCheck_, &QTimer::timeout, this, &SingleInstance::checkListening);
}

SingleInstance::~SingleInstance() {
    // The open connections go with the server; none of them may call back into this object
    // while it is being taken apart.
    for (QLocalSocket* socket : std::as_const(open_))
        socket->disconnect(this);
}

QByteArray SingleInstance::showRequest() {
    return QByteArrayLiteral("show\n");
}

QByteArray SingleInstance::busyReply() {
    return QByteArrayLiteral("busy\n");
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience) {
    if (!place_.problem.isEmpty()) {
        problem_ = place_.problem;
        return Claim::Unguarded;
    }
    lock_ = std::make_unique<QLockFile>(place_.lockFile);
    // The lock is held for as long as the player runs: it never goes stale by age, only when
    // the process that holds it is gone.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
        listen();
        listenCheck_.start(timings_.listenCheck);
        return Claim::First;
    }
    if (lock_->error() == QLockFile::LockFailedError)
        return handOver(patience);
    problem_ = QStringLiteral("can't take the lock %1 (%2)")
                   .arg(place_.lockFile, lock_->error() == QLockFile::PermissionError
                                             ? QStringLiteral("no access")
                                             : QStringLiteral("failure"));
    lock_.reset();
    return Claim::Unguarded;
}

SingleInstance::Claim SingleInstance::handOver(std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    const QByteArray busy = busyReply();
    QString failure;
    // The first player takes the lock a moment before it listens, and one that has too many
    // connections at once answers "busy": try again until it takes the request.
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(place_.serverName);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(showRequest());
            if (socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
                // The player closes the connection once it has read the request.
                while (socket.state() == QLocalSocket::ConnectedState &&
                       socket.bytesAvailable() < busy.size() &&
                       socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                }
                const QByteArray answer = socket.readAll();
                if (answer == busy)
                    failure = QStringLiteral("it has too many connections at once");
                else if (socket.state() != QLocalSocket::ConnectedState)
                    return Claim::HandedOver;
                else
                    failure = socket.errorString();
            } else {
                failure = socket.errorString();
            }
        } else {
            failure = socket.errorString();
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(kRetryMs);
    }
    qint64 pid = 0;
    lock_->getLockInfo(&pid, nullptr, nullptr);
    problem_ = QStringLiteral("the player that runs (process %1) did not answer on %2: %3")
                   .arg(pid)
                   .arg(place_.serverName, failure);
    lock_.reset();
    return Claim::Unanswered;
}

void SingleInstance::listen() {
    // A player that died left its socket behind.
    QLocalServer::removeServer(place_.serverName);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(place_.serverName)) {
        problem_ = QStringLiteral("can't listen on %1 for later starts: %2")
                       .arg(place_.serverName, server_.errorString());
        return;
    }
    problem_.clear();
    stopped_ = false;
}

void SingleInstance::checkListening() {
    if (server_.isListening())
        return;
    if (!stopped_) {
        stopped_ = true;
        const QString reason = problem_.isEmpty() ? server_.errorString() : problem_;
        Log::warning(QStringLiteral("Later starts could not reach this player (%1): listening "
                                    "again on %2")
                         .arg(reason, place_.serverName));
    }
    listen();
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (open_.size() >= kMaxConnections) {
            // Closed at once, with a word for a later start, which tries again.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(busyReply());
            socket->disconnectFromServer(); // after the reply is written
            if (socket->state() == QLocalSocket::UnconnectedState)
                socket->deleteLater();
            continue;
        }
        open_.insert(socket);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // One that keeps quiet is dropped.
        QTimer::singleShot(timings_.requestWait, socket, [this, socket] { drop(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket) {
    const QByteArray request = showRequest();
    const QByteArray got = socket->peek(request.size());
    if (!request.startsWith(got)) {
        drop(socket);
        return;
    }
    if (got.size() < request.size())
        return; // the rest is on its way
    drop(socket);
    emit showWindowRequested();
}

void SingleInstance::drop(QLocalSocket* socket) {
    if (!open_.remove(socket))
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
