/*
 * Connects the QML side to start-up and to failure reporting. Engine messages are sorted into
 * warnings, which are logged, and failures, which go to the toolkit hook; the fallback hook logs
 * those until another hook is chained in front of it. Mounting loads the window, checks its parts
 * and then hands over the pending start-up result.
 */
#include "runner/root_view.h"

#include "common/errors.h"
#include "common/failure_hooks.h"
#include "common/log.h"
#include "runner/dependencies_scope.h"
#include "runner/main_window.h"

#include <QQmlError>
#include <QQuickWindow>
#include <QRegularExpression>

bool isViewWarning(const QQmlError& error) {
    const QString description = error.description();
    if (description.startsWith(QLatin1String("QML ")) ||
        description.startsWith(QLatin1String("Unable to assign")) ||
        description.contains(QLatin1String("Binding loop detected")))
        return true;
    // A script error: "TypeError: ...", "Error: ..." (what a script throws).
    static const QRegularExpression scriptError(
        QStringLiteral("^(Type|Reference|Range|Syntax|URI|Eval|)Error: "));
    // The empty alternative in the pattern lets a plain "Error: x" match as well as "TypeError:
    // x". The anchor rejects text where such a word only appears further on.
    return scriptError.match(description).hasMatch();
}

void routeViewFailuresToHook(QQmlEngine& engine) {
    // Without this the engine would also print each message itself.
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& list) {
        for (const QQmlError& error : list) {
            if (isViewWarning(error))
                Log::warning(error.toString());
            else
                FailureHooks::runToolkitHook({error.toString(), QString()});
        }
    });
}

void installFallbackToolkitHook() {
    FailureHooks::setToolkitHook([](const ToolkitFailureReport& report) {
        if (report.logged)
            return;
        // A trace is captured here only when the report brings none.
        const QString stack =
            report.stackTrace.isEmpty() ? StackTrace::capture(1).toString() : report.stackTrace;
        Log::error(report.exception, stack);
    });
}

void mountRootView(QQmlApplicationEngine& engine,
                   std::shared_ptr<PendingDependencies> initialization) {
    // The QML module's qmldir lies at qrc:/Velmora/qmldir: its QML-file types (App, Wrapper, the
    // screens) are found through this import path.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Velmora/Main.qml")));
    const QList<QObject*> roots = engine.rootObjects();
    // A failed load leaves no root object, and the null that results is reported by the throw
    // below.
    auto* window = qobject_cast<QQuickWindow*>(roots.isEmpty() ? nullptr : roots.constLast());
    if (!window)
        throw Error(QStringLiteral("The main window could not be built"));
    // Looked up before the window is registered, so a view without a scope leaves mainWindow()
    // unchanged.
    auto* scope = window->findChild<DependenciesScope*>();
    if (!scope)
        throw Error(QStringLiteral("The main window has no dependencies scope"));
    setMainWindow(window);
    scope->setInitialization(std::move(initialization));
}
