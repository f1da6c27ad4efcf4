/*
 * Picks the desktop media controls at compile time: a session-bus player on Linux, controls tied
 * to the window on Windows, none elsewhere. Callers must accept null, which the last branch
 * returns.
 */
#include "platform/media_controls.h"

#include "common/log.h"

#if defined(Q_OS_LINUX)
#include "platform/mpris_media_controls.h"
#elif defined(Q_OS_WIN)
#include "platform/windows_media_controls.h"
#endif

std::unique_ptr<MediaControls> createMediaControls(const QString& identity,
                                                   const QString& desktopEntry, QWindow* window) {
#if defined(Q_OS_LINUX)
    Q_UNUSED(window)
    return MprisMediaControls::create(QDBusConnection::sessionBus(), identity, desktopEntry);
#elif defined(Q_OS_WIN)
    // The overlay names the program by its window and executable, not by these.
    Q_UNUSED(identity)
    Q_UNUSED(desktopEntry)
    return createWindowsMediaControls(window);
#else
    // Without a backend the arguments go unused, and the log line records why.
    Q_UNUSED(identity)
    Q_UNUSED(desktopEntry)
    Q_UNUSED(window)
    Log::info(QStringLiteral("Desktop media controls off: none on this platform"));
    return nullptr;
#endif
}
