#pragma once

#include "platform/tray_service.h"
#include "platform/window_service.h"

#include <QCoro/QCoroTask>
#include <QSize>

// The desktop window's and tray icon's start-up (the second start-up step): window options and
// title, show, tray icon and tooltip, maximize.
class PlatformInit {
public:
    // The window's minimum size in logical pixels, width x height: the one place that holds it.
    static constexpr QSize minimumWindowSize{360, 480};

    // On the desktop this is `_desktopInitialization`.
    static QCoro::Task<void> platformInitialization(WindowService& window, TrayService& tray);

    // Each step waits for the one before; a failing step fails the whole of it:
    // 1. loads the Ukrainian texts (which makes them current),
    // 2. initialises the window service,
    // 3-4. shows the window when ready with centred, `minimumWindowSize`, normal title bar,
    //    taskbar button, not full screen, titled with the application's name; the show request
    //    is started, not awaited,
    // 5. sets the tray icon, 6. its tooltip, 7. maximizes the window.
    static QCoro::Task<void> _desktopInitialization(WindowService& window, TrayService& tray);
};
