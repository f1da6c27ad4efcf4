#pragma once

#include "platform/preference_store.h"
#include "platform/tray_service.h"
#include "platform/window_service.h"
#include "runner/init.h"

#include <QString>
#include <vector>

// The platform services the start-up steps work with; they must live until the program ends.
struct DesktopServices {
    WindowService* window = nullptr;
    TrayService* tray = nullptr;
    PreferenceStore* preferences = nullptr;
};

// The real services: the window service over the program's window, the system tray icon and the
// program's settings. Created on first use, after the root view has been loaded.
DesktopServices desktopServices();

// The program's start-up steps, in order; their results form the dependency list:
// 1. StructuredLogger, default settings, printing through Qt's debug output;
// 2. the desktop window and tray start-up (nothing);
// 3. CustomTrayListener, from the Ukrainian texts and the stored "hide_in_tray" (false when
//    missing);
// 4. DataRepository over HomeApi over a QNetworkAccessManager, for the station's base address;
// 5. AudioRepositoryWindows at the listener's stored volume ("volume" and "muted"; 100 % and not
//    muted when missing or damaged), handed out under AudioRepositoryImpl.
std::vector<InitializationExecutor::Step> initializationSteps();
// The same steps over other services and another base address (for tests).
std::vector<InitializationExecutor::Step> initializationSteps(DesktopServices services,
                                                              QString stationBaseUrl);
