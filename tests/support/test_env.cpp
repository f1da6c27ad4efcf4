/*
 * Gives tests a hold on their surroundings: the log, the standard paths, the user's folders and
 * the platform's peculiarities. The two classes work by scope, with the constructor subscribing or
 * redirecting and the destructor undoing it. The folder override reaches beyond its object: it
 * changes the process environment, or on Windows the user's registry, so overrides that overlap
 * must end in reverse order.
 */
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shlobj.h builds on windows.h: keep it after.
#include <knownfolders.h>
#include <shlobj.h>
#endif

// The subscriber captures `this`, which is why the class can't be copied and why the destructor
// must unsubscribe with this id.
LogRecorder::LogRecorder()
    : id_(Log::subscribe([this](const LogMessage& m) { messages_.append(m); })) {}

LogRecorder::~LogRecorder() {
    Log::unsubscribe(id_);
}

QStringList LogRecorder::lines(LogLevel level) const {
    QStringList out;
    for (const auto& m : messages_)
        if (m.level == level)
            out << m.message;
    return out;
}

QStringList LogRecorder::lines() const {
    QStringList out;
    for (const auto& m : messages_)
        out << Log::tag(m.level) + QStringLiteral(" | ") + m.message;
    return out;
}

// Counts messages equal to the whole of `text`; one that merely contains it is not counted.
int LogRecorder::count(LogLevel level, const QString& text) const {
    int n = 0;
    for (const auto& m : messages_)
        n += (m.level == level && m.message == text) ? 1 : 0;
    return n;
}

void useTestStandardPaths() {
    QStandardPaths::setTestModeEnabled(true);
}

QString frameOf(const QString& function) {
#if defined(Q_OS_WIN) && !defined(_MSC_VER)
    Q_UNUSED(function);
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
#else
    return function;
#endif
}

bool runningUnderWine() {
#if defined(Q_OS_WIN)
    // GetModuleHandleW takes no reference to the module, so there is nothing to release.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

#if defined(Q_OS_WIN)
namespace {
// The shell keeps the user's folders in the registry, where SHGetKnownFolderPath (and so Qt's
// standard paths) reads them on every call.
const wchar_t* const kShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// The roaming application data folder as the shell reports it, or an empty text.
QString roamingAppData() {
    // Stays null unless the call sets it, and CoTaskMemFree accepts null, so the one call below
    // serves success and failure alike.
    PWSTR path = nullptr;
    QString result;
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        result = QString::fromWCharArray(path);
    ::CoTaskMemFree(path);
    return result;
}

// The registry's entry as it is written ("%USERPROFILE%\\AppData\\Roaming"), or an empty text.
QString storedAppData() {
    wchar_t value[MAX_PATH * 2] = {};
    DWORD size = sizeof(value);
    // RRF_NOEXPAND returns variables such as %USERPROFILE% unexpanded, so that the destructor can
    // write back the entry itself and not the path it stood for.
    if (::RegGetValueW(HKEY_CURRENT_USER, kShellFolders, L"AppData",
                       RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value,
                       &size) != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(value);
}

// SHSetKnownFolderPath does the same, but Wine lacks it.
bool storeAppData(const QString& folder) {
    const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    // The size is in bytes and includes the closing null: a path of 10 characters takes (10 + 1) *
    // 2 = 22.
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"AppData", REG_EXPAND_SZ,
                             path.c_str(),
                             DWORD((path.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}
} // namespace

UserFolderOverride::UserFolderOverride(const QString& home) {
    // Read before storeAppData() replaces the entry, or the new folder would be put back as the
    // old one.
    previous_ = storedAppData();
    hadPrevious_ = !previous_.isEmpty();
    const QString appData = home + QStringLiteral("/AppData/Roaming");
    // The steps stop at the first failure. The last one asks the shell again, so ok_ is true only
    // when the new folder is really in effect.
    ok_ =
        QDir().mkpath(appData) && storeAppData(appData) && QDir(roamingAppData()) == QDir(appData);
}

UserFolderOverride::~UserFolderOverride() {
    if (hadPrevious_)
        storeAppData(previous_);
}
#else
UserFolderOverride::UserFolderOverride(const QString& home) {
    // A flag of its own tells an unset HOME from an empty one, since both read as an empty text;
    // the destructor then unsets it or restores it accordingly.
    hadPrevious_ = qEnvironmentVariableIsSet("HOME");
    previous_ = qEnvironmentVariable("HOME");
    // homePath() is read back after the change, so ok_ confirms that Qt sees the new home.
    ok_ = QDir().mkpath(home) && qputenv("HOME", QFile::encodeName(home)) &&
          QDir(QDir::homePath()) == QDir(home);
}

UserFolderOverride::~UserFolderOverride() {
    if (hadPrevious_)
        qputenv("HOME", QFile::encodeName(previous_));
    else
        qunsetenv("HOME");
}
#endif
