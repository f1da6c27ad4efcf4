// Qt Quick Test runner for the Home and Schedule screens and their controls.
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <QObject>
#include <QQmlEngine>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class ScreensSetup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(screens, ScreensSetup)

#include "screens_main.moc"
