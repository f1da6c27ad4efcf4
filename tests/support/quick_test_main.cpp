// Qt Quick Test runner: runs the tst_*.qml files found under QUICK_TEST_SOURCE_DIR with the
// program's QML module and the test support module, the program's fonts, and the texts in their
// locale, as after start-up. Built once per QML test (see velmora_add_quick_test).
#include "generated/assets.h"
#include "generated/l10n.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)
Q_IMPORT_QML_PLUGIN(VelmoraTestPlugin)

class QuickTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { AppLocalizations::loadNow(AppLocalizations::textsLocale()); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        // The modules' qmldir files lie at qrc:/Velmora/qmldir and qrc:/VelmoraTest/qmldir.
        engine->addImportPath(QStringLiteral("qrc:/"));
        Assets::installFonts();
    }
};

int main(int argc, char** argv) {
    QuickTestSetup setup;
    return quick_test_main_with_setup(argc, argv, VELMORA_QUICK_TEST_NAME, QUICK_TEST_SOURCE_DIR,
                                      &setup);
}

#include "quick_test_main.moc"
