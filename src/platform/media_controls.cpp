/*
 * Chooses the media controls when the program is compiled: the session bus on Linux, and null with
 * one log line elsewhere. Callers have to handle null on Linux too, where the bus may be absent or
 * refuse the registration.
 */
#include "platform/media_controls.h"

#include "common/log.h"

#if defined(Q_OS_LINUX)
#include "platform/mpris_media_controls.h"
#elif defined(Q_OS_WIN)
#include "platform/windows_media_controls.h"
#endif

std::unique_ptr<MediaControls> createMediaControls(const QString& identity,
                                                   const QString& desktopEntry) {
#if defined(Q_OS_LINUX)
    // The reason for a null result is logged inside create, so nothing is added here.
    return MprisMediaControls::create(QDBusConnection::sessionBus(), identity, desktopEntry);
#elif defined(Q_OS_WIN)
    // See windows_media_controls.h for the adapter this is waiting for.
    Q_UNUSED(identity)
    Q_UNUSED(desktopEntry)
    Log::info(QStringLiteral("Desktop media controls off: the system media transport controls "
                             "are not built into this program yet"));
    return nullptr;
#else
    Q_UNUSED(identity)
    Q_UNUSED(desktopEntry)
    Log::info(QStringLiteral("Desktop media controls off: none on this platform"));
    return nullptr;
#endif
}
