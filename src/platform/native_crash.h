#pragma once

#include "platform/crash_envelope.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Crashes that no failure hook sees: a fault of the processor (a null pointer, a bad
// instruction), an abort, std::terminate, qFatal. What the crash leaves is written into a folder
// of the data folder, and the next start reports it.
//
// Linux: a signal handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, on a stack of its own
// (a stack overflow is caught too), writes a small text record, crash-SESSION.record, with
// nothing but open/write/close into buffers made at install: the signal, the faulting address,
// the return addresses, the time, the run's session id and, for std::terminate and qFatal, their
// message. It then restores the default action and raises the signal again, so the process ends
// as it did before. The loaded modules (path, load address, size, GNU build id) are written at
// start, once the first page is on screen, to modules-SESSION.txt: a crash before that is
// reported without them.
//
// Windows: an unhandled-exception filter writes a minidump, crash-SESSION.dmp, and lets the
// process end as before; std::terminate and qFatal end in the same filter through a
// non-continuable exception of their own.
namespace NativeCrash {

// Installs the handlers (once; a later call only changes nothing). `folder` is made if needed.
bool install(const QString& folder, const QString& sessionId);
// Notes the loaded modules for this run's record. Cheap, but not free: called after the first
// page.
void noteModules();
// True once install() has run in this process.
bool installed();

// A loaded module, as the record's reader sees it.
struct Image {
    QString path;
    quint64 address = 0;
    quint64 size = 0;
    QByteArray buildId; // the GNU build id's bytes; empty when the module has none
};

// What a crash left, read back at the next start.
struct Record {
    QString sessionId;
    int signal = 0;
    quint64 faultAddress = 0;
    qint64 time = 0;          // seconds since the epoch, UTC
    QString message;          // std::terminate's or qFatal's message; empty for a signal
    QList<quint64> addresses; // return addresses, innermost first
    QList<Image> images;      // empty when the crash came before they were noted
    QString minidump;         // Windows: the dump's file
};

// The files a crash record consists of, for the record and the modules file of one session.
QString recordPath(const QString& folder, const QString& sessionId);
QString modulesPath(const QString& folder, const QString& sessionId);

// The records in a folder, except the one of `currentSession`.
QStringList pendingRecords(const QString& folder, const QString& currentSession);
// A record file's text (and, where there is one, its modules file's text) read back; nothing
// for text that is not a record.
std::optional<Record> parseRecord(const QByteArray& record, const QByteArray& modules = {});
// Removes a record and its modules file.
void removeRecord(const QString& recordFile);

// The crash part of the event a record becomes: the exception (the signal's name as its type,
// the message or the faulting address as its value, mechanism "signalhandler", not handled), the
// frames' addresses oldest first, the modules as debug images, the time. The reporter adds the
// rest (release, system, ...).
CrashEventFacts nativeCrashFacts(const Record& record);

// "SIGSEGV" for 11, ...; "signal N" for one without a name here.
QString signalName(int signal);
// The protocol's debug id of an ELF build id: its first 16 bytes as a GUID whose first three
// fields are little-endian ("e20a2268-5dc6-c165-b6aa-a12fa6765a6e").
QString debugIdOf(const QByteArray& buildId);

} // namespace NativeCrash
