#pragma once

#include "common/log.h"

#include <QList>
#include <QStringList>

// Collects what the logger receives while it lives, for assertions on log lines.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const QList<LogMessage>& messages() const { return messages_; }
    QStringList lines(LogLevel level) const; // texts of one level, in order
    QStringList lines() const;               // "TAG | text" of every message, in order
    int count(LogLevel level, const QString& text) const;
    void clear() { messages_.clear(); }

private:
    int id_;
    QList<LogMessage> messages_;
};

// Puts Qt's standard paths (preferences, data, logs) into a private test folder.
void useTestStandardPaths();

// While it lives, the user's folders lie under `home`, as for a user of that name: on Windows
// the roaming application data folder (%APPDATA%, where Qt's standard paths put the data) is
// `home`/AppData/Roaming, on Linux the home folder is `home`. The folders are made, and the old
// ones are back when it ends. ok() says whether the platform took the new place.
class UserFolderOverride {
public:
    explicit UserFolderOverride(const QString& home);
    ~UserFolderOverride();
    UserFolderOverride(const UserFolderOverride&) = delete;
    UserFolderOverride& operator=(const UserFolderOverride&) = delete;

    bool ok() const { return ok_; }

private:
    QString previous_;
    bool hadPrevious_ = false;
    bool ok_ = false;
};

// What a stack trace through `function`, code of the test program, shows of it: the function's
// name, or, in a build whose traces name no functions, the test program's file. A MinGW build
// for Windows is one: DbgHelp reads the symbols of PDB files, and MinGW writes none (its
// frames name their module and address only).
QString frameOf(const QString& function);

// Whether this is a Windows program running under Wine (whose ntdll names Wine's version);
// false on Windows itself and on every other system.
bool runningUnderWine();
