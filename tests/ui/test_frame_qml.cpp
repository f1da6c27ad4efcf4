// Qt Quick tests of the main frame and the tab bar (tests/ui/frame/tst_*.qml).
#include "generated/assets.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class FrameSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        // The module's qmldir lies at qrc:/Velmora/qmldir.
        engine->addImportPath(QStringLiteral("qrc:/"));
        Assets::installFonts();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(frame, FrameSetup)
#include "test_frame_qml.moc"
