#include "build_settings.h"
#include "common/custom_tray_listener.h"
#include "common/failure_hooks.h"
#include "common/first_page_latch.h"
#include "common/log.h"
#include "common/spawn.h"
#include "platform/crash_reporter.h"
#include "platform/scene_graph_choice.h"
#include "platform/single_instance.h"
#include "runner/dependencies_scope.h"
#include "runner/guarded_application.h"
#include "runner/init.h"
#include "runner/root_view.h"

#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

int main(int argc, char* argv[]) {
    // The scene graph packs small pictures into one texture atlas, by default as large as the
    // screen allows (2048 x 2048, 16 MB, for a few icons); 512 x 512 holds them, and larger
    // pictures get textures of their own. Qt reads these before the first window.
    for (const char* side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"})
        if (!qEnvironmentVariableIsSet(side))
            qputenv(side, "512");

    // The guarded region: exceptions escaping event handlers (GuardedApplication::notify) and
    // tasks started with spawn are logged at error level and the program goes on.
    GuardedApplication app(argc, argv);

    // One player per user session. A second start asks the first to show its window and ends
    // here, before it has touched the log, the preferences or the network.
    SingleInstance instance;
    const SingleInstance::Claim claim = instance.claim();
    if (claim == SingleInstance::Claim::HandedOver)
        return 0;
    if (claim == SingleInstance::Claim::Unanswered) {
        std::fprintf(stderr, "Velmora runs already but did not answer: %s\n",
                     instance.problem().toLocal8Bit().constData());
        return 1;
    }

    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(build_settings::kVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(build_settings::kAppId));

    // The capture region: every printed line becomes an info message.
    Log::openCaptureRegion();
    if (!instance.problem().isEmpty())
        Log::info(QStringLiteral("Later starts may run a second player: ") + instance.problem());
    // Before the first window: the software scene graph where the GPU renderer is itself a
    // software rasteriser (it repaints only what changed instead of the whole window).
    const SceneGraph sceneGraph = applySceneGraphChoice();
    CrashReporter::setTag(QStringLiteral("scene_graph"), sceneGraph == SceneGraph::software
                                                             ? QStringLiteral("software")
                                                             : QStringLiteral("default"));
    // What a later start asks for: the window, as the tray's "show_window" shows it. Until the
    // start-up run has finished there is no tray listener yet, and the run shows the window
    // itself.
    QObject::connect(&instance, &SingleInstance::showWindowRequested, &app, [] {
        Log::info(QStringLiteral("Another start asked to show the window"));
        if (CustomTrayListener* trayListener = DependenciesScope::maybeOf<CustomTrayListener>())
            trayListener->showWindow();
    });

    // Until the start-up run installs its hook, a view failure is logged by this one.
    installFallbackToolkitHook();

    // What can wait until the first page is on screen (the media backend) waits for it.
    FirstPageLatch::instance()->close(std::chrono::seconds(10));

    QQmlApplicationEngine engine;
    routeViewFailuresToHook(engine);

    InitializationExecutor executor;
    CrashReporter crashReporter;
    spawn(crashReporter.init(
        [](CrashReporterOptions& options) {
#ifdef VELMORA_CRASH_REPORT_DSN
            // The build that the crash-report tests run reports to their local receiver.
            options.dsn = QStringLiteral(VELMORA_CRASH_REPORT_DSN);
#else
            options.dsn = QString::fromUtf8(build_settings::kCrashReportDsn);
#endif
            options.tracesSampleRate = 1.0;
        },
        [&executor, &engine] { mountRootView(engine, executor.call()); }));

    const int code = QApplication::exec();
    // A normal end: the run's session is reported "exited".
    crashReporter.endSession();
    // Reports still on their way get a short while, not more.
    crashReporter.finishInFlight();
    return code;
}
