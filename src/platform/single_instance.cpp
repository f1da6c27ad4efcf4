#include "platform/single_instance.h"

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

SingleInstance::SingleInstance(Place place, QObject* parent)
    : QObject(parent)
    , place_(std::move(place)) {}

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::showRequest() {
    return QByteArrayLiteral("show\n");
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
        listen();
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
    QString failure;
    // The first player takes the lock a moment before it listens: try again until it does.
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(place_.serverName);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(showRequest());
            if (socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
                socket.disconnectFromServer();
                return Claim::HandedOver;
            }
        }
        failure = socket.errorString();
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
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray request = showRequest();
            const QByteArray got = socket->peek(request.size());
            if (!request.startsWith(got)) {
                socket->abort();
                return;
            }
            if (got.size() < request.size())
                return; // the rest is on its way
            socket->abort();
            emit showWindowRequested();
        });
    }
}
