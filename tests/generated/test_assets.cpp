/*
 * Checks the assets compiled into the program: their resource addresses, formats, pixel sizes,
 * colours and transparency, the rounding rules for picture widths and tab markers, and how the
 * fonts resolve. Qt Test runs the private slots in declaration order and feeds a slot from its
 * namesake ending in _data, one run per row. The picture checks turn a qrc address into a resource
 * file name and decode that file, so a wrong address fails as surely as a wrong picture. The font
 * checks call Assets::installFonts() first, because the fonts they look at belong to the whole
 * application.
 */
#include "common/theme.h"
#include "generated/assets.h"
#include "support/test_env.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRawFont>
#include <QScreen>
#include <QSvgRenderer>
#include <QTest>
#include <QTextLayout>
#include <QtMath>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// A statically linked QML plugin has to be named in the program, or the "import Velmora" in
// qmlSeesTheCatalogue() finds no module.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {
// QImageReader, QImage and QSvgRenderer open file names, not qrc URLs: "qrc:/assets/svg/globe.svg"
// has the path "/assets/svg/globe.svg" and becomes ":/assets/svg/globe.svg".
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
        QTest::addColumn<double>("aspect"); // width / height, as drawn in the design
        // The width the build renders it at (src/generated/generated.cmake).
        QTest::addColumn<int>("width");
        QTest::newRow("background")
            << Assets::bg() << "assets/images/bg.jpg" << QByteArray("jpeg") << 1.6 << 1600;
        // The divisor is fractional, so this is a floating-point division: 1115 / 651.5 is about
        // 1.7114, the same shape as 2230 x 1303 pixels.
        QTest::newRow("fish") << Assets::fishPlay() << "assets/images/fish_play.png"
                              << QByteArray("png") << 1115 / 651.5 << 2230;
        QTest::newRow("play face") << Assets::buttonPlay() << "assets/images/button_play.png"
                                   << QByteArray("png") << 1.0 << 526;
        QTest::newRow("pause face") << Assets::buttonPause() << "assets/images/button_pause.png"
                                    << QByteArray("png") << 1.0 << 526;
        QTest::newRow("offline face")
            << Assets::buttonOffline() << "assets/images/button_offline.png" << QByteArray("png")
            << 1.0 << 526;
    }

    void bitmaps() {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        QFETCH(double, aspect);
        QFETCH(int, width);
        QCOMPARE(url, QUrl(QStringLiteral("qrc:/") + path));
        QImageReader reader(resourcePath(url));
        // The format has to be asked for before read(): once the image has been read, the reader
        // may answer with an empty name.
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), width);
        // The tolerance leaves room for a height rounded to whole pixels. For the fish, 2230 /
        // 1304 is off by 0.0013 and passes, while 2230 / 1305 is off by 0.0026 and fails.
        QVERIFY(qAbs(double(image.width()) / image.height() - aspect) < 0.002);
        if (format == "png") {
            // The faces and the fish stand on transparent ground.
            QVERIFY(image.hasAlphaChannel());
            // An alpha channel alone proves little, as it may be opaque throughout; the corner
            // pixel shows that it is used.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        }
    }

    void iconHoldsEverySize() {
        QImageReader reader(Assets::resourcePath(Assets::appIconAsset()));
        QCOMPARE(reader.format(), QByteArray("ico"));
        QList<int> sizes;
        for (int i = 0; i < reader.imageCount(); ++i) {
            // An icon file holds several images, and read() decodes the one jumped to, so the jump
            // must come first in each round.
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            QVERIFY(!image.isNull());
            QCOMPARE(image.width(), image.height());
            sizes << image.width();
        }
        // The order of the images inside the file doesn't matter, but a missing, extra or repeated
        // size still makes the lists differ.
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<int>{16, 20, 24, 32, 48, 256}));
        QCOMPARE(Assets::appIcon(), QUrl(QStringLiteral("qrc:/assets/images/app_icon.ico")));
    }

    void vectors_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("globe") << Assets::globe() << "assets/svg/globe.svg";
        QTest::newRow("connecting ring")
            << Assets::connectingRing() << "assets/svg/connecting_ring.svg";
        QTest::newRow("telegram, brown")
            << Assets::socTelegramBrown() << "assets/svg/soc_telegram_brown.svg";
        QTest::newRow("telegram, white")
            << Assets::socTelegramWhite() << "assets/svg/soc_telegram_white.svg";
        QTest::newRow("viber, brown")
            << Assets::socViberBrown() << "assets/svg/soc_viber_brown.svg";
        QTest::newRow("viber, white")
            << Assets::socViberWhite() << "assets/svg/soc_viber_white.svg";
        QTest::newRow("whatsapp, brown")
            << Assets::socWhatsappBrown() << "assets/svg/soc_whatsapp_brown.svg";
        QTest::newRow("whatsapp, white")
            << Assets::socWhatsappWhite() << "assets/svg/soc_whatsapp_white.svg";
    }

    void vectors() {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(url, QUrl(QStringLiteral("qrc:/") + path));
        QSvgRenderer renderer(resourcePath(url));
        QVERIFY(renderer.isValid());
        // A valid SVG may still have no size of its own, and then a view has nothing to derive its
        // shape from.
        QVERIFY(!renderer.defaultSize().isEmpty());
    }

    // Each messenger icon is drawn entirely in its colour: every pixel it covers, edges
    // included, has that colour (only the coverage varies), and it covers a good part of its box.
    void iconsAreDrawnInTheirColours_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QColor>("colour");
        // Brown is the theme's text colour.
        const QColor brown = CustomTheme::textColor(), white(Qt::white);
        QTest::newRow("telegram, brown") << Assets::socTelegramBrown() << brown;
        QTest::newRow("telegram, white") << Assets::socTelegramWhite() << white;
        QTest::newRow("viber, brown") << Assets::socViberBrown() << brown;
        QTest::newRow("viber, white") << Assets::socViberWhite() << white;
        QTest::newRow("whatsapp, brown") << Assets::socWhatsappBrown() << brown;
        QTest::newRow("whatsapp, white") << Assets::socWhatsappWhite() << white;
    }

    void iconsAreDrawnInTheirColours() {
        QFETCH(QUrl, url);
        QFETCH(QColor, colour);
        QImageReader reader(resourcePath(url));
        // The size must be set before read(), so that the drawing is decoded at 96 x 96 whatever
        // its default size is.
        reader.setScaledSize(QSize(96, 96));
        // In ARGB32 the colour isn't multiplied by the alpha, so a half-covered edge pixel of a
        // white icon reads 255 and not about 128. Converting a null image gives a null image, so
        // the check below still catches a failed read.
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        int covered = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Faint pixels are left out because dividing by a small alpha magnifies rounding:
                // at alpha 64 one stored level becomes 255 / 64, about 4, which is the whole
                // tolerance below.
                if (qAlpha(pixel) < 64)
                    continue;
                ++covered;
                // The largest difference among the three channels, so one wrong channel is enough
                // to fail.
                const int off = qMax(
                    qAbs(qRed(pixel) - colour.red()),
                    qMax(qAbs(qGreen(pixel) - colour.green()), qAbs(qBlue(pixel) - colour.blue())));
                QVERIFY2(
                    off <= 4,
                    qPrintable(
                        QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(QColor(pixel).name())));
            }
        }
        // At 96 x 96 this asks for more than 1536 of 9216 pixels. Without it an empty picture
        // would pass, since the loop would have had no pixel to compare.
        QVERIFY(covered > image.width() * image.height() / 6);
    }

    // One tab marker per step, at 84 x 80 design units of `step` pixels: transparent in its
    // corners, the marker's cream in its middle.
    void tabMarkerForEveryStep() {
        for (const qreal step : Assets::tabMarkerSteps()) {
            const QUrl url = Assets::tabMarker(step);
            QImage image(resourcePath(url));
            QVERIFY2(!image.isNull(), qPrintable(url.toString()));
            // For the step 1.25 this is 105 x 100 pixels.
            QCOMPARE(image.size(), QSize(qRound(84 * step), qRound(80 * step)));
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(QColor(image.pixel(image.width() / 2, image.height() / 2)).name(),
                     QStringLiteral("#fff1dc"));
            // A step must map to itself; otherwise rounding a scale twice could choose a different
            // marker.
            QCOMPARE(Assets::tabMarkerStep(step), step);
        }
    }

    void tabMarkerStepsCoverTheScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("step");
        // The rows follow one rule: take the smallest step that isn't below the scale, so 1.01
        // goes up to 1.25, and stay at the largest step, 3.0, for scales beyond it.
        QTest::newRow("a small window") << 0.3 << 0.5;
        QTest::newRow("on a step") << 1.0 << 1.0;
        QTest::newRow("just above a step") << 1.01 << 1.25;
        QTest::newRow("maximized on 1080 lines") << 1.34 << 1.5;
        QTest::newRow("beyond the last step") << 4.2 << 3.0;
    }

    void tabMarkerStepsCoverTheScale() {
        QFETCH(double, scale);
        QFETCH(double, step);
        QCOMPARE(Assets::tabMarkerStep(scale), step);
    }

    // Pictures are decoded at their shown width rounded up to a step: never smaller than shown,
    // at most about a fifth larger, never beyond the bitmap's own width; and a window that grows
    // by a few pixels mostly keeps the decoded width.
    void decodeWidthsComeInSteps() {
        int previous = 0, changes = 0;
        for (int shown = 1; shown <= 3000; ++shown) {
            const int width = Assets::decodeWidth(shown);
            QVERIFY(width >= shown);
            // Up to a shown width of 12 the floor of 16 decides; above that the bound is 19 % plus
            // a pixel, for example 823 for a shown width of 690.
            QVERIFY2(width <= qMax(16, qCeil(shown * 1.19 + 1)),
                     qPrintable(QString::number(shown)));
            // The first width counts as a change too, since previous starts at 0. Steps 19 % apart
            // need about 30 changes between 16 and 3000, while a width that followed the window
            // pixel by pixel would need thousands.
            if (width != previous)
                ++changes;
            previous = width;
        }
        QVERIFY2(changes < 40, qPrintable(QString::number(changes)));
        // A bitmap much wider than the picture is shown leaves the result alone; the next line
        // shows its width acting as the cap.
        QCOMPARE(Assets::decodeWidth(690.5, 2230), Assets::decodeWidth(690.5));
        QCOMPARE(Assets::decodeWidth(2100, 2230), 2230);
        // A width of zero gives the smallest decode width, not zero.
        QCOMPARE(Assets::decodeWidth(0), 16);
    }

    void naturalSizesAreTheFiles() {
        QCOMPARE(Assets::naturalSize(Assets::fishPlay()), QSize(2230, 1303));
        QCOMPARE(Assets::naturalSize(Assets::bg()), QSize(1600, 1000));
        QCOMPARE(Assets::naturalSize(Assets::buttonPause()), QSize(526, 526));
        // A file that doesn't exist gives an invalid size and not some default.
        QVERIFY(
            !Assets::naturalSize(QUrl(QStringLiteral("qrc:/assets/images/none.png"))).isValid());
    }

    void qmlSeesTheCatalogue() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Velmora
            QtObject {
                property url fish: Assets.fishPlay
                property url viber: Assets.socViberWhite
                property url marker: Assets.tabMarker(Assets.tabMarkerStep(1.1))
            })",
                          QUrl(QStringLiteral("qrc:/test/catalogue.qml")));
        // The root is declared after the engine and so is destroyed before it. create() returns
        // null on a QML error, which the next line reports with its text.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("fish").toUrl(), Assets::fishPlay());
        QCOMPARE(root->property("viber").toUrl(), Assets::socViberWhite());
        // The scale 1.1 rounds up to the step 1.25, which the file name writes as 125.
        QCOMPARE(root->property("marker").toUrl(),
                 QUrl(QStringLiteral("qrc:/assets/images/tab_marker_125.png")));
    }

    void fontsAreRegisteredAsOpenSans() {
        QVERIFY(Assets::installFonts());
        QFont font(QStringLiteral("OpenSans"));
        font.setPixelSize(20);
        // QFont keeps the name that was asked for; QFontInfo tells which font was found.
        // "OpenSans" must lead to the family "Open Sans".
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Open Sans"));
        font.setWeight(QFont::ExtraBold);
        // An exact match means the weight really is available: a missing one would be reported as
        // the nearest weight found.
        QCOMPARE(QFontInfo(font).weight(), int(QFont::ExtraBold));
        font.setWeight(QFont::Bold);
        QCOMPARE(QFontInfo(font).weight(), int(QFont::Bold));
        // This is the requested name, so it shows that the application font itself was set.
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("OpenSans"));
    }

    // Emoji the station sends are drawn from the platform's colour emoji font (installed by
    // scripts/setup here), not from another fallback nor as empty boxes; letters stay OpenSans.
    void emojiFallBackToTheColourEmojiFont_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        const QString emoji = Assets::emojiFontFamily();
        QTest::newRow("crescent moon") << QStringLiteral("\U0001F319") << emoji;
        QTest::newRow("musical note") << QStringLiteral("\U0001F3B5") << emoji;
        QTest::newRow("hot beverage") << QStringLiteral("\u2615") << emoji;
        QTest::newRow("keycap frame") << QStringLiteral("\u20E3") << emoji;
        QTest::newRow("letters") << QStringLiteral("Ранок") << QStringLiteral("Open Sans");
    }

    void emojiFallBackToTheColourEmojiFont() {
        QFETCH(QString, text);
        QFETCH(QString, family);
        QVERIFY(Assets::installFonts());
        const bool emojiFont = QFontDatabase::families().contains(Assets::emojiFontFamily());
        // The skip covers just the emoji rows; the row of letters still runs under Wine.
        if (runningUnderWine() && !emojiFont && family == Assets::emojiFontFamily())
            QSKIP("Wine has no colour emoji font (Windows has Segoe UI Emoji)");
        // Elsewhere a missing emoji font is a failure, not a skip, so an incomplete setup can't go
        // unnoticed.
        QVERIFY2(emojiFont || runningUnderWine(),
                 "the colour emoji font (scripts/setup) is installed");
        QFont font(CustomTheme::fontFamily());
        font.setPixelSize(28);
        font.setBold(true);
        // QTextLayout picks fallback fonts as real text drawing does. Its glyph runs exist once a
        // line has been created, and a run has a single font, so one run means that one font drew
        // the whole text.
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        // Windows names a face by its legacy family ("Open Sans Semibold" for the bold letters).
        const QString drawnBy = runs.first().rawFont().familyName().toLower();
        QVERIFY2(drawnBy.startsWith(family.toLower()), qPrintable(drawnBy));
        // Glyph 0 is the font's "missing character" box.
        for (const quint32 glyph : runs.first().glyphIndexes())
            QVERIFY(glyph != 0);
    }

    // Run also on a screen with a logical DPI of 144 (a 150 % text-size setting, named to the test
    // by VELMORA_TEST_FONT_DPI): text keeps its pixel size.
    void textIgnoresTheFontDpi() {
        QVERIFY(Assets::installFonts());
        // A point size follows the font DPI: 15 pt is 20 px at 96 DPI, 30 px at 144 DPI ...
        QFont points(QStringLiteral("OpenSans"));
        // This font is the control: it shows that the DPI named in the environment is really in
        // force, without which the pixel-size checks below would prove nothing.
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
        // The aliases expose the two inner Text items as properties of the root, where the test
        // can fetch them.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* plain = root->property("plain").value<QQuickItem*>();
        auto* sized = root->property("sized").value<QQuickItem*>();
        const QFontInfo sizedFont(sized->property("font").value<QFont>());
        QCOMPARE(sizedFont.pixelSize(), 20);
        QCOMPARE(sizedFont.family(), QStringLiteral("Open Sans"));
        // This item names no font, so it shows what a view gets from the application font.
        const QFontInfo plainFont(plain->property("font").value<QFont>());
        QCOMPARE(plainFont.pixelSize(), 14);
        QCOMPARE(plainFont.family(), QStringLiteral("Open Sans"));
        QFont pixel20(QStringLiteral("OpenSans"));
        pixel20.setPixelSize(20);
        // The item sets no height and takes that of its line of text. A text scaled by 144 DPI
        // would be half as tall again, far outside the one pixel allowed for rounding.
        QVERIFY(qAbs(sized->height() - QFontMetricsF(pixel20).height()) < 1);
    }
};

// Not QTEST_MAIN: that pins fonts to 96 DPI, and these checks need the screen's own DPI.
int main(int argc, char* argv[]) {
    // The application object must exist before fonts are used, and it must outlive the test.
    QApplication app(argc, argv);
    TestAssets test;
    // qExec() returns 0 when nothing failed, which makes it a fitting exit code; the arguments let
    // a caller run single test functions.
    return QTest::qExec(&test, argc, argv);
}
#include "test_assets.moc"
