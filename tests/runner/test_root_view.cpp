/*
 * Mounts the real root view in a QML engine and follows it from the waiting state to the ready or
 * the failed one. Each test hands mountRootView() an executor with a single start-up step, finds
 * the DependenciesScope inside the main window and waits for its status to change. The steps are
 * small stand-alone coroutines, so the outcome depends on the step and not on real services.
 */
#include "runner/dependencies_scope.h"
#include "runner/init.h"
#include "runner/main_window.h"
#include "runner/root_view.h"
#include "support/test_env.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked QML plugin by its class name, so the linker keeps it and the
// engine can find its types.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {
struct Service {};
QCoro::Task<Dependency> serviceStep() {
    co_return Dependency(std::make_shared<Service>());
}
// The unreachable co_return makes this function a coroutine. Without it the exception would leave
// the call itself instead of being kept in the task until that is awaited.
QCoro::Task<Dependency> brokenStep() {
    throw Error(QStringLiteral("window broke"));
    co_return Dependency();
}
} // namespace

// The program's root view as main mounts it: the window of Main.qml with the scope inside.
class TestRootView : public QObject {
    Q_OBJECT
private slots:
    void showsTheSplashThenTheApplication() {
        QQmlApplicationEngine engine;
        routeViewFailuresToHook(engine);
        InitializationExecutor executor({serviceStep});
        mountRootView(engine, executor.call());

        QQuickWindow* window = mainWindow();
        QVERIFY(window);
        QVERIFY(!window->isVisible()); // shown by the platform start-up step, not here
        auto* scope = window->findChild<DependenciesScope*>();
        QVERIFY(scope);
        QCOMPARE(scope->parentItem(), window->contentItem());
        QCOMPARE(scope->status(), DependenciesScope::Status::Waiting);
        // The window is still hidden and the waiting view has no size yet; the size is checked
        // again at the end, with the window shown.
        QCOMPARE(scope->current()->size(), QSizeF(0, 0));

        // The step finishes on the event loop, which QTRY_COMPARE keeps turning while it waits.
        QTRY_COMPARE(scope->status(), DependenciesScope::Status::Ready);
        QVERIFY(scope->current());
        QVERIFY2(QString::fromLatin1(scope->current()->metaObject()->className())
                     .startsWith(QStringLiteral("App")),
                 scope->current()->metaObject()->className());
        QVERIFY(DependenciesScope::maybeOf<Service>());
        // A size of its own choosing shows that the view follows the window: 420 by 640 must
        // arrive at the current view unchanged.
        window->resize(420, 640);
        window->show();
        QTRY_COMPARE(scope->current()->size(), QSizeF(420, 640));
    }

    void showsTheErrorViewWhenStartUpFails() {
        LogRecorder log;
        QQmlApplicationEngine engine;
        routeViewFailuresToHook(engine);
        InitializationExecutor executor({brokenStep});
        mountRootView(engine, executor.call());
        auto* scope = mainWindow()->findChild<DependenciesScope*>();
        QTRY_COMPARE(scope->status(), DependenciesScope::Status::Failed);
        QCOMPARE(scope->current()->property("message").toString(),
                 QStringLiteral("Error: window broke"));
        // The whole list is compared, so the failure must be logged exactly once and with the text
        // that the view shows.
        QCOMPARE(log.lines(LogLevel::Error), QStringList({"Error: window broke"}));
    }
};

QTEST_MAIN(TestRootView)
#include "test_root_view.moc"
