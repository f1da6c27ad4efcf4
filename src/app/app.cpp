#include "app/app.h"

#include "audio/audio_repository_windows.h"
#include "build_settings.h"
#include "common/custom_tray_listener.h"
#include "common/spawn.h"
#include "generated/assets.h"
#include "generated/l10n.h"
#include "home/bloc.h"
#include "home/data_repository.h"
#include "home/home_view_model.h"
#include "home/media_session.h"
#include "home/volume_control.h"
#include "platform/media_controls.h"
#include "runner/dependencies_scope.h"
#include "runner/main_window.h"

#include <QLocale>
#include <chrono>

App::App(QObject* parent)
    : QObject(parent)
    , localeName_(AppLocalizations::currentLocaleName()) {
    // The interface's language is the one loaded at start (the texts' locale), not the system's.
    if (!localeName_.isEmpty())
        QLocale::setDefault(QLocale(localeName_));
    Assets::installFonts();
}

App::~App() = default;

HomeViewModel* App::homeViewModel() {
    if (viewModel_)
        return viewModel_;
    try {
        DataRepository& data = DependenciesScope::of<DataRepository>();
        AudioRepositoryWindows& audio = DependenciesScope::of<AudioRepositoryWindows>();
        CustomTrayListener& tray = DependenciesScope::of<CustomTrayListener>();
        HomeBlocTimings timings;
#ifdef VELMORA_BENCH_TITLE_POLL_MS
        // Benchmark builds only (bench/run): a short title poll, to measure memory over many polls.
        timings.titlePollPeriod = std::chrono::milliseconds(VELMORA_BENCH_TITLE_POLL_MS);
#endif
        bloc_ = new HomeBloc(audio, data, tray, timings, this);
        bloc_->add(HomeEvents::Init{});
        // The listener's volume, stored beside the tray's choice.
        volume_ = new VolumeControl(audio, tray, tray.preferences(), {}, this);
        viewModel_ = new HomeViewModel(*bloc_, volume_, this);
        connectMediaControls(tray);
    } catch (...) {
        // Thrown from a property read inside the QML engine, which must not see it.
        reportUncaughtFailure(std::current_exception());
        return nullptr;
    }
    return viewModel_;
}

void App::connectMediaControls(CustomTrayListener& trayListener) {
    const AppLocalizations texts = AppLocalizations::loadNow(AppLocalizations::textsLocale());
    std::unique_ptr<MediaControls> controls = createMediaControls(
        texts.appName(), QString::fromLatin1(build_settings::kAppId), mainWindow());
    if (controls)
        new MediaSession(*bloc_, trayListener, std::move(controls), volume_, this);
}
