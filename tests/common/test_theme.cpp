/*
 * Compares the theme's colours, font family and app bar title size with fixed values. Colours and
 * title size are read through small QML objects built from text, the overlay and the font directly
 * in C++. The title test also changes the layout under a live object to see its binding follow.
 */
#include "common/figma_sizer.h"
#include "common/theme.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Links the statically built QML module in, so that "import Velmora" resolves in the components
// below.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void colours_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QRgb>("argb");
        // QRgb is 0xAARRGGBB: a leading FF is opaque, and 0x00000000 is fully transparent.
        QTest::newRow("text") << "textColor" << QRgb(0xFF674921);
        QTest::newRow("app bar title") << "appBarTitleColor" << QRgb(0xFF674921);
        QTest::newRow("display and headline") << "displayTextColor" << QRgb(0xFF22215B);
        QTest::newRow("primary") << "primaryColor" << QRgb(0xFF000000);
        QTest::newRow("secondary") << "secondaryColor" << QRgb(0xFFFDC070);
        QTest::newRow("highlight") << "highlightColor" << QRgb(0x00000000);
        QTest::newRow("splash") << "splashColor" << QRgb(0x00000000);
        QTest::newRow("text button overlay") << "textButtonOverlayColor" << QRgb(0x1A000000);
        QTest::newRow("tab bar divider") << "tabBarDividerColor" << QRgb(0x00000000);
    }

    // Read through QML, the way the views read them.
    void colours() {
        QFETCH(QString, property);
        QFETCH(QRgb, argb);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Velmora\nQtObject { property "
                                         "color value: CustomTheme.%1 }")
                              .arg(property)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/test/colour.qml")));
        // Declared after the engine, so the object is destroyed before it.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("value").value<QColor>().rgba(), argb);
    }

    void overlayIsTenPercentBlack() {
        const QColor overlay = CustomTheme::textButtonOverlayColor();
        // rgb() reports alpha as FF, so the mask leaves only the colour channels.
        QCOMPARE(overlay.rgb() & 0xFFFFFF, 0u);
        // Alpha 0x1A is 26, and 26 / 255 is about 0.102, within the tolerance.
        QVERIFY(qAbs(overlay.alphaF() - 0.1) < 0.003);
    }

    void fontFamily() { QCOMPARE(CustomTheme::fontFamily(), QStringLiteral("OpenSans")); }

    void appBarTitleFollowsTheScale() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velmora\n"
                          "QtObject { property real size: CustomTheme.appBarTitleSize }",
                          QUrl(QStringLiteral("qrc:/test/title.qml")));
        FigmaSizer::instance()->layoutPass(532, 768, 0);
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("size").toReal(), 20.0);
        // Both sides are halved and the same object is read again, so the size changes only if its
        // binding is re-evaluated.
        FigmaSizer::instance()->layoutPass(266, 384, 0);
        QCOMPARE(root->property("size").toReal(), 10.0);
        // The width grows by about 3.61 and the height by about 1.35. The smaller ratio counts,
        // giving about 27.1.
        FigmaSizer::instance()->layoutPass(1920, 1040, 0);
        QCOMPARE(root->property("size").toReal(), 20 * 1040.0 / 768);
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
