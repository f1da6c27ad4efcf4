#include "build_settings.h"
#include "common/failure_hooks.h"
#include "common/log.h"
#include "common/spawn.h"
#include "platform/crash_reporter.h"
#include "runner/guarded_application.h"
#include "runner/init.h"
#include "runner/root_view.h"

#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

int main(int argc, char* argv[]) {
    // The guarded region: exceptions escaping event handlers (GuardedApplication::notify) and
    // tasks started with spawn are logged at error level and the program goes on.
    GuardedApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(build_settings::kVersion));

    // The capture region: every printed line becomes an info message.
    Log::openCaptureRegion();

    // Until the start-up run installs its hook, a view failure is logged by this one.
    installFallbackToolkitHook();

    QQmlApplicationEngine engine;
    routeViewFailuresToHook(engine);

    InitializationExecutor executor;
    CrashReporter crashReporter;
    spawn(crashReporter.init(
        [](CrashReporterOptions& options) {
            options.dsn = QString::fromUtf8(build_settings::kCrashReportDsn);
            options.tracesSampleRate = 1.0;
        },
        [&executor, &engine] { mountRootView(engine, executor.call()); }));

    const int code = QApplication::exec();
    // Reports still on their way get a short while, not more.
    crashReporter.finishInFlight();
    return code;
}
