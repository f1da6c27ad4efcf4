#include "common/log.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    Log::openCaptureRegion();
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Velmora/Main.qml")));
    return QApplication::exec();
}
