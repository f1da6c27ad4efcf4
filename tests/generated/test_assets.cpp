#include "generated/assets.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QSvgRenderer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {
QString resourcePath(const QUrl& url) {
    return QLatin1Char(':') + url.path();
}
} // namespace

class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void bitmaps_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("aspect"); // width / height
        QTest::newRow("background")
            << Assets::bg() << "assets/images/bg.jpg" << QByteArray("jpeg") << 1.6;
        QTest::newRow("fish") << Assets::fishPlay() << "assets/images/fish_play.png"
                              << QByteArray("png") << 1115 / 651.5;
        QTest::newRow("play face")
            << Assets::buttonPlay() << "assets/images/button_play.png" << QByteArray("png") << 1.0;
        QTest::newRow("pause face") << Assets::buttonPause() << "assets/images/button_pause.png"
                                    << QByteArray("png") << 1.0;
        QTest::newRow("offline face")
            << Assets::buttonOffline() << "assets/images/button_offline.png" << QByteArray("png")
            << 1.0;
    }

    void bitmaps() {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        QFETCH(double, aspect);
        QCOMPARE(url, QUrl(QStringLiteral("qrc:/") + path));
        QImageReader reader(resourcePath(url));
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QVERIFY(image.width() >= 500);
        QVERIFY(qAbs(double(image.width()) / image.height() - aspect) < 0.002);
        if (format == "png") {
            // The faces and the fish stand on transparent ground.
            QVERIFY(image.hasAlphaChannel());
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        }
    }

    void iconHoldsEverySize() {
        QImageReader reader(Assets::appIconPath());
        QCOMPARE(reader.format(), QByteArray("ico"));
        QList<int> sizes;
        for (int i = 0; i < reader.imageCount(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            QVERIFY(!image.isNull());
            QCOMPARE(image.width(), image.height());
            sizes << image.width();
        }
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<int>{16, 20, 24, 32, 48, 256}));
        QCOMPARE(Assets::appIcon(), QUrl(QStringLiteral("qrc:/assets/images/app_icon.ico")));
    }

    void vectors_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("globe") << Assets::globe() << "assets/svg/globe.svg";
        QTest::newRow("telegram") << Assets::socTelegram() << "assets/svg/soc_telegram.svg";
        QTest::newRow("viber") << Assets::socViber() << "assets/svg/soc_viber.svg";
        QTest::newRow("whatsapp") << Assets::socWhatsapp() << "assets/svg/soc_whatsapp.svg";
    }

    void vectors() {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(url, QUrl(QStringLiteral("qrc:/") + path));
        QSvgRenderer renderer(resourcePath(url));
        QVERIFY(renderer.isValid());
        QVERIFY(!renderer.defaultSize().isEmpty());
    }

    void preloadOrder() {
        QCOMPARE(Assets::preloadOrder(),
                 (QVariantList{Assets::bg(), Assets::fishPlay(), Assets::buttonPlay(),
                               Assets::buttonPause(), Assets::buttonOffline()}));
    }

    void qmlSeesTheCatalogue() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Velmora
            QtObject {
                property url fish: Assets.fishPlay
                property url viber: Assets.socViber
                property int preloads: Assets.preloadOrder.length
            })",
                          QUrl(QStringLiteral("qrc:/test/catalogue.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("fish").toUrl(), Assets::fishPlay());
        QCOMPARE(root->property("viber").toUrl(), Assets::socViber());
        QCOMPARE(root->property("preloads").toInt(), 5);
    }

    void fontsAreRegisteredAsOpenSans() {
        QVERIFY(Assets::installFonts());
        QFont font(QStringLiteral("OpenSans"));
        font.setPixelSize(20);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Open Sans"));
        font.setWeight(QFont::ExtraBold);
        QCOMPARE(QFontInfo(font).weight(), int(QFont::ExtraBold));
        font.setWeight(QFont::Bold);
        QCOMPARE(QFontInfo(font).weight(), int(QFont::Bold));
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("OpenSans"));
    }

    // Run also on a screen with a logical DPI of 144 (a 150 % text-size setting, named to the test
    // by VELMORA_TEST_FONT_DPI): text keeps its pixel size.
    void textIgnoresTheFontDpi() {
        QVERIFY(Assets::installFonts());
        // A point size follows the font DPI: 15 pt is 20 px at 96 DPI, 30 px at 144 DPI ...
        QFont points(QStringLiteral("OpenSans"));
        points.setPointSizeF(15);
        const QByteArray dpi = qgetenv("VELMORA_TEST_FONT_DPI");
        QCOMPARE(QFontInfo(points).pixelSize(),
                 dpi.isEmpty() ? 20 : qRound(15 * dpi.toDouble() / 72));
        // ... the application font and the views' pixel sizes don't.
        QCOMPARE(QFontInfo(QGuiApplication::font()).pixelSize(), 14);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Item {
                property alias plain: plain
                property alias sized: sized
                Text { id: plain; text: "Radio" }
                Text { id: sized; text: "Radio"; font.family: "OpenSans"; font.pixelSize: 20 }
            })",
                          QUrl(QStringLiteral("qrc:/test/text.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* plain = root->property("plain").value<QQuickItem*>();
        auto* sized = root->property("sized").value<QQuickItem*>();
        const QFontInfo sizedFont(sized->property("font").value<QFont>());
        QCOMPARE(sizedFont.pixelSize(), 20);
        QCOMPARE(sizedFont.family(), QStringLiteral("Open Sans"));
        const QFontInfo plainFont(plain->property("font").value<QFont>());
        QCOMPARE(plainFont.pixelSize(), 14);
        QCOMPARE(plainFont.family(), QStringLiteral("Open Sans"));
        QFont pixel20(QStringLiteral("OpenSans"));
        pixel20.setPixelSize(20);
        QVERIFY(qAbs(sized->height() - QFontMetricsF(pixel20).height()) < 1);
    }
};

// Not QTEST_MAIN: that pins fonts to 96 DPI, and these checks need the screen's own DPI.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestAssets test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_assets.moc"
