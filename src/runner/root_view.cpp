#include "runner/root_view.h"

#include "common/failure_hooks.h"
#include "runner/dependencies_scope.h"
#include "runner/main_window.h"

#include <QQmlError>
#include <QQuickWindow>

void routeViewFailuresToHook(QQmlEngine& engine) {
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& list) {
        for (const QQmlError& warning : list)
            FailureHooks::runToolkitHook({warning.toString(), QString()});
    });
}

void mountRootView(QQmlApplicationEngine& engine,
                   std::shared_ptr<PendingDependencies> initialization) {
    // The QML module's qmldir lies at qrc:/Velmora/qmldir: its QML-file types (App, Wrapper, the
    // screens) are found through this import path.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Velmora/Main.qml")));
    const QList<QObject*> roots = engine.rootObjects();
    auto* window = qobject_cast<QQuickWindow*>(roots.isEmpty() ? nullptr : roots.constLast());
    if (!window)
        throw Error(QStringLiteral("The main window could not be built"));
    auto* scope = window->findChild<DependenciesScope*>();
    if (!scope)
        throw Error(QStringLiteral("The main window has no dependencies scope"));
    setMainWindow(window);
    scope->setInitialization(std::move(initialization));
}
