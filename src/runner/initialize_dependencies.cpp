/*
 * Builds the five start-up steps whose results the executor collects into the dependency list. The
 * steps are coroutines that take what they need by value, so nothing in them refers to the closure
 * that started them. Both initializationSteps() overloads keep the same order and differ in where
 * the services and the base address come from.
 */
#include "runner/initialize_dependencies.h"

#include "audio/audio_repository_windows.h"
#include "build_settings.h"
#include "common/custom_tray_listener.h"
#include "generated/l10n.h"
#include "home/data_repository.h"
#include "home/home_api.h"
#include "platform/qt_tray_service.h"
#include "platform/qt_window_service.h"
#include "platform/settings_preference_store.h"
#include "runner/main_window.h"
#include "runner/platform_init.h"
#include "runner/structured_logger.h"

#include <QNetworkAccessManager>
#include <memory>

namespace {

// What the data repository stands on; the dependency list holds the repository and, through it,
// all of this.
struct DataServices {
    explicit DataServices(const QString& baseUrl)
        : api(network, baseUrl)
        , repository(api, baseUrl) {}
    // Declaration order matters: members are constructed from top to bottom, and each of the lower
    // two is handed the one above it. Destruction runs the other way, repository first.
    QNetworkAccessManager network;
    HomeApi api;
    DataRepository repository;
};

// Looks odd, keep it: nothing reads this logger back, but it is the first of the five entries,
// whose progress line "Initialization | 1/5 (20%) | StructuredLogger" and place in the list
// test_initialize_dependencies checks.
QCoro::Task<Dependency> structuredLogger() {
    co_return Dependency(std::make_unique<StructuredLogger>());
}

QCoro::Task<Dependency> platformStart(DesktopServices services) {
    co_await PlatformInit::platformInitialization(*services.window, *services.tray);
    co_return Dependency();
}

QCoro::Task<Dependency> trayListener(DesktopServices services) {
    const AppLocale locale = AppLocalizations::textsLocale();
    AppLocalizations texts = AppLocalizations::loadNow(locale);
    const QString preference = CustomTrayListener::hideInTrayPreference();
    const std::optional<bool> stored = co_await services.preferences->getBool(preference);
    const bool hideInTray = stored.value_or(false);
    co_return Dependency(std::make_unique<CustomTrayListener>(
        std::move(texts), hideInTray, *services.window, *services.tray, *services.preferences));
}

QCoro::Task<Dependency> dataRepository(QString baseUrl) {
    // Comes before any service is built, so a throw here fails the step with nothing created.
    checkStationBaseUrl(baseUrl);
    auto services = std::make_shared<DataServices>(baseUrl);
    // The pointer refers to the repository but shares ownership of the whole DataServices, so the
    // network manager and the API live as long as the list entry. The entry's type is
    // DataRepository; a lookup for DataServices finds nothing.
    co_return Dependency(std::shared_ptr<DataRepository>(services, &services->repository));
}

QCoro::Task<Dependency> audioRepository(DesktopServices services) {
    // The listener's volume, stored beside "hide_in_tray"; read once, here.
    const ListenerVolume volume = co_await readStoredListenerVolume(*services.preferences);
    // Held under the interface, yet Dependency records the dynamic type:
    // of<AudioRepositoryWindows>() finds this entry, while of<AudioRepositoryImpl>() throws
    // MissingElementError.
    std::unique_ptr<AudioRepositoryImpl> audio = std::make_unique<AudioRepositoryWindows>(volume);
    co_return Dependency(std::move(audio));
}

} // namespace

// The first call creates all three objects and later calls return the same pointers, so the steps
// share them. mainWindow() is read on that first call only, so setMainWindow() has to come before
// it.
DesktopServices desktopServices() {
    // Long-lived: they live until the program ends.
    static QtWindowService* window = new QtWindowService(mainWindow());
    static QtTrayService* tray = new QtTrayService();
    static SettingsPreferenceStore* preferences = new SettingsPreferenceStore();
    return DesktopServices{window, tray, preferences};
}

std::vector<InitializationExecutor::Step> initializationSteps() {
    // The lambdas put off desktopServices() until a step runs, so an executor can be constructed
    // before the main window exists.
    return {
        structuredLogger,
        [] { return platformStart(desktopServices()); },
        [] { return trayListener(desktopServices()); },
        [] { return dataRepository(QString::fromUtf8(build_settings::kStationBaseUrl)); },
        [] { return audioRepository(desktopServices()); },
    };
}

std::vector<InitializationExecutor::Step> initializationSteps(DesktopServices services,
                                                              QString stationBaseUrl) {
    return {
        structuredLogger,
        [services] { return platformStart(services); },
        [services] { return trayListener(services); },
        [stationBaseUrl] { return dataRepository(stationBaseUrl); },
        [services] { return audioRepository(services); },
    };
}
