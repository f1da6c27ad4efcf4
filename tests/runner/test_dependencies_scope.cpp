/*
 * Drives a DependenciesScope, created from inline QML, through a waiting, a ready, a failed and a
 * timed-out run, and checks which item it shows in each. Every test builds its own scope and hands
 * it a PendingDependencies, which is then completed, failed or left to an executor with a time
 * limit. The list on offer is reached through static functions that take no scope, so it is state
 * shared by the whole process, and a scope has to be destroyed before the next test looks at it.
 */
#include "common/await_signal.h"
#include "runner/dependencies_scope.h"
#include "runner/init.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// A statically linked QML plugin has to be referenced from the executable; without this the import
// of Velmora in makeScope() could not find its types.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

using namespace std::chrono_literals;

namespace {

struct Alpha {
    int id = 0;
};
// The virtual destructor makes the type polymorphic, so an object held by a base pointer can still
// be recognised as RepositoryWindows and is deleted correctly.
struct Repository {
    virtual ~Repository() = default;
};
struct RepositoryWindows : Repository {};

// Completes the run before any scope has seen it, so the scope can't rely on being told about a
// change later.
std::shared_ptr<PendingDependencies> readyWith(std::vector<Dependency> entries) {
    auto pending = std::make_shared<PendingDependencies>();
    pending->complete(std::make_shared<const DependencyList>(std::move(entries)));
    return pending;
}

QCoro::Task<Dependency> slowStep() {
    co_await delayFor(300ms);
    co_return Dependency();
}

} // namespace

class TestDependenciesScope : public QObject {
    Q_OBJECT

    QQmlEngine engine_;
    // The created object has no parent, so the caller owns it through the unique_ptr; the engine
    // is a member and outlives it. If the QML fails to load, the cast gives null, the errors are
    // printed and the result is null.
    std::unique_ptr<DependenciesScope> makeScope() {
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nimport Velmora\n"
                          "DependenciesScope { width: 300; height: 200\n"
                          "  child: Component { Item { objectName: 'child' } } }",
                          QUrl());
        auto* scope = qobject_cast<DependenciesScope*>(component.create());
        if (!scope)
            qWarning().noquote() << component.errorString();
        return std::unique_ptr<DependenciesScope>(scope);
    }

private slots:
    void waitingShowsTheZeroSizeSplashAndOffersNothing() {
        auto scope = makeScope();
        QVERIFY(scope);
        scope->setInitialization(std::make_shared<PendingDependencies>());
        QCOMPARE(scope->status(), DependenciesScope::Status::Waiting);
        QVERIFY(scope->current());
        QCOMPARE(scope->current()->objectName(), QStringLiteral("splash"));
        // The scope itself is 300 x 200, so the zero size shows that the splash, unlike the child
        // and the error view, is not stretched to fill it.
        QCOMPARE(scope->current()->size(), QSizeF(0, 0));
        QCOMPARE(scope->current()->childItems().size(), 0);

        QVERIFY(!DependenciesScope::installedList());
        // With no list installed maybeOf() gives null, while of() throws. Once a list is there,
        // maybeOf() throws too if the type is missing, as the next test shows.
        QCOMPARE(DependenciesScope::maybeOf<Alpha>(), nullptr);
        bool outOfScope = false;
        try {
            DependenciesScope::of<Alpha>();
        } catch (const ArgumentError& e) {
            outOfScope = e.name() == QStringLiteral("out_of_scope") &&
                         QString::fromUtf8(e.what()) ==
                             QStringLiteral("Out of scope, not found inherited widget a "
                                            "DependenciesScope of the exact type LOL");
        }
        QVERIFY(outOfScope);
    }

    void readyShowsTheChildAndOffersTheListByExactType() {
        auto scope = makeScope();
        auto pending = std::make_shared<PendingDependencies>();
        scope->setInitialization(pending);
        QCOMPARE(scope->current()->objectName(), QStringLiteral("splash"));

        // Kept outside the list so that its address can be compared with what of() returns after
        // the entries have been moved away.
        auto first = std::make_shared<Alpha>(Alpha{1});
        // Index 0 is empty and must be skipped; Alpha sits at index 1 and again at index 3, so a
        // lookup that took the last match would return id 2.
        std::vector<Dependency> entries{
            Dependency(), Dependency(first),
            Dependency(std::unique_ptr<Repository>(new RepositoryWindows)),
            Dependency(std::make_shared<Alpha>(Alpha{2}))};
        // The checks below follow with no event loop turn between, so the scope has to switch to
        // the child within complete().
        pending->complete(std::make_shared<const DependencyList>(std::move(entries)));

        QCOMPARE(scope->status(), DependenciesScope::Status::Ready);
        QCOMPARE(scope->current()->objectName(), QStringLiteral("child"));
        QCOMPARE(scope->current()->size(), QSizeF(300, 200));
        // The child declares no size of its own; it must follow the scope on later resizes, not
        // just when it is first shown.
        scope->setSize(QSizeF(400, 500));
        QCOMPARE(scope->current()->size(), QSizeF(400, 500));

        QCOMPARE(&DependenciesScope::of<Alpha>(), first.get()); // first in list order
        QVERIFY(DependenciesScope::maybeOf<RepositoryWindows>());
        // By interface: the list has no entry of that exact type.
        QVERIFY_THROWS_EXCEPTION(MissingElementError, DependenciesScope::of<Repository>());
        QVERIFY_THROWS_EXCEPTION(MissingElementError, DependenciesScope::maybeOf<Repository>());
        QVERIFY_THROWS_EXCEPTION(MissingElementError, DependenciesScope::of<int>());

        // A scope that goes away takes its list with it.
        scope.reset();
        QVERIFY(!DependenciesScope::installedList());
    }

    void aListAlreadyThereIsShownAtOnce() {
        auto scope = makeScope();
        scope->setInitialization(readyWith({Dependency(std::make_shared<Alpha>())}));
        QCOMPARE(scope->status(), DependenciesScope::Status::Ready);
        QCOMPARE(scope->current()->objectName(), QStringLiteral("child"));
    }

    void aFailedRunShowsTheErrorViewWithItsText() {
        auto scope = makeScope();
        auto pending = std::make_shared<PendingDependencies>();
        scope->setInitialization(pending);
        // Like complete(), this has to reach the scope at once, since the status is compared
        // without waiting.
        pending->fail(std::make_exception_ptr(Error(QStringLiteral("tray broke"))));

        QCOMPARE(scope->status(), DependenciesScope::Status::Failed);
        QCOMPARE(scope->failureText(), QStringLiteral("Error: tray broke"));
        QVERIFY(scope->current());
        QCOMPARE(scope->current()->property("message").toString(),
                 QStringLiteral("Error: tray broke"));
        QCOMPARE(scope->current()->size(), QSizeF(300, 200));
        QVERIFY(!DependenciesScope::installedList());

        // It stays: a later list changes nothing.
        pending->complete(std::make_shared<const DependencyList>());
        QCOMPARE(scope->status(), DependenciesScope::Status::Failed);
        QCOMPARE(scope->current()->property("message").toString(),
                 QStringLiteral("Error: tray broke"));
    }

    void aTimedOutRunShowsTheTimeOutText() {
        auto scope = makeScope();
        // The step needs 300 ms and the limit is 30 ms, so the run fails long before the step
        // could finish.
        InitializationExecutor executor({[] { return slowStep(); }}, 30ms);
        scope->setInitialization(executor.call());
        QCOMPARE(scope->current()->objectName(), QStringLiteral("splash"));
        QTRY_COMPARE(scope->status(), DependenciesScope::Status::Failed);
        const QString shown = scope->current()->property("message").toString();
        QVERIFY2(shown.startsWith(QStringLiteral("TimeoutError: ")), qPrintable(shown));
        QCOMPARE(shown, scope->failureText());
        QTest::qWait(400); // let the slow step end before the executor goes (nothing tells when)
    }
};

QTEST_MAIN(TestDependenciesScope)
#include "test_dependencies_scope.moc"
