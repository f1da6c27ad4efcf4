#include "app/app.h"
#include "support/test_env.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class TestApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useTestStandardPaths();
        Log::openCaptureRegion();
    }

    // Without a dependency list the state machine can't be made: the failure is logged with its
    // stack trace instead of escaping into the QML engine, and the next request tries again.
    void outOfScopeIsLoggedNotThrown() {
        LogRecorder log;
        App app;
        QCOMPARE(app.homeViewModel(), nullptr);
        QCOMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY2(log.lines(LogLevel::Error).first().contains(QStringLiteral("Out of scope")),
                 qPrintable(log.lines(LogLevel::Error).first()));
        QVERIFY(log.messages().first().stackTrace.has_value());
        QCOMPARE(app.homeViewModel(), nullptr);
        QCOMPARE(log.lines(LogLevel::Error).size(), 2);
    }
};

QTEST_MAIN(TestApp)
#include "test_app.moc"
