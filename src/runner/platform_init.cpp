/*
 * Brings up the window and the tray icon as a chain of awaited calls, so a failure in one skips
 * those after it. The texts are loaded first because the window title and the tray tooltip come
 * from them.
 */
#include "runner/platform_init.h"

#include "common/log.h"
#include "common/spawn.h"
#include "generated/assets.h"
#include "generated/l10n.h"
#include "platform/platform_registration.h"

QCoro::Task<void> PlatformInit::platformInitialization(WindowService& window, TrayService& tray) {
    co_await _desktopInitialization(window, tray);
}

QCoro::Task<void> PlatformInit::_desktopInitialization(WindowService& window, TrayService& tray) {
    const QStringList unregistered = unregisteredPlatformServices();
    // A service that failed to register is only logged; the start-up goes on.
    if (!unregistered.isEmpty())
        Log::info(QStringLiteral("Platform services that failed to register: %1")
                      .arg(unregistered.join(QStringLiteral(", "))));

    const AppLocale locale = AppLocalizations::textsLocale();
    const AppLocalizations texts = AppLocalizations::loadNow(locale);

    co_await window.ensureInitialized();

    WindowOptions options;
    options.center = true;
    options.minimumSize = minimumWindowSize;
    options.fullScreen = false;
    options.skipTaskbar = false;
    options.title = texts.appName();
    options.titleBarStyle = TitleBarStyle::Normal;

    WindowService* service = &window;
    // The callback returns nothing, so show() is spawned as a task of its own and its failure does
    // not fail this step. It captures a plain pointer, not this coroutine's frame, so the window
    // service must outlive it.
    std::function<void()> showWhenReady = [service] { spawn(service->show()); };
    co_await window.showWhenReady(options, showWhenReady);

    const QString icon = Assets::appIconAsset();
    co_await tray.setIcon(icon);
    const QString toolTip = texts.mediaItemAlbum();
    co_await tray.setToolTip(toolTip);
    co_await window.maximize();
}
