// Qt Quick Test runner for the Home and Schedule screens and their controls.
#include "generated/l10n.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class ScreensSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        // The interface speaks Ukrainian, as after start-up.
        AppLocalizations::loadNow(AppLocale::fromName(QStringLiteral("uk")));
    }
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(screens, ScreensSetup)

#include "screens_main.moc"
