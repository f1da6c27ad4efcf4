/*
 * Checks the theme's colours, font family and title size, and searches the program's QML for
 * colours written outside the theme. Colours and the title size are read through small QML
 * components built in memory, so the QML registration is tested along with the values. The search
 * reads the QML files from the compiled-in resources, so it needs no source folder at run time.
 * The title test drives the shared sizer through several window sizes and watches one live binding
 * follow.
 */
#include "common/figma_sizer.h"
#include "common/theme.h"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// A static QML plugin has to be imported by name in the executable; otherwise its registration may
// not be linked in, and "import Velmora" would fail.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void colours_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QRgb>("rgb");
        QTest::addColumn<double>("opacity");
        // Takes the opacity from the top byte of the colour: 0x1A000000 gives 26 / 255, about
        // 0.102.
        const auto row = [](const char* name, const char* property, QRgb argb) {
            QTest::newRow(name) << QString::fromLatin1(property) << argb << qAlpha(argb) / 255.0;
        };
        // The colours the design gives at an opacity.
        const auto atOpacity = [](const char* name, const char* property, QRgb rgb,
                                  double opacity) {
            // Takes the opacity as a fraction, since 0.75 is no whole number of 255ths (191.25).
            // The top byte is only filled to make the colour opaque; the opacity column carries
            // the real value.
            QTest::newRow(name) << QString::fromLatin1(property) << (rgb | 0xFF000000u) << opacity;
        };
        row("text", "textColor", 0xFF674921);
        row("app bar title", "appBarTitleColor", 0xFF674921);
        row("display and headline", "displayTextColor", 0xFF22215B);
        row("primary", "primaryColor", 0xFF000000);
        row("secondary", "secondaryColor", 0xFFFDC070);
        // A fully transparent row still fixes the colour channels: transparent white would fail
        // here, because colour and opacity are compared separately.
        row("highlight", "highlightColor", 0x00000000);
        row("splash", "splashColor", 0x00000000);
        row("text button overlay", "textButtonOverlayColor", 0x1A000000);
        row("focus ring", "focusRingColor", 0xFF22215B);
        row("tab bar divider", "tabBarDividerColor", 0x00000000);
        row("page", "pageColor", 0xFFFFFFFF);
        row("light text", "lightTextColor", 0xFFFFFFFF);
        row("no fill", "clearColor", 0x00000000);
        row("outline", "outlineColor", 0xFF000000);
        row("shimmer", "shimmerColor", 0xFF000000);
        row("wash", "washColor", 0x14754222);
        atOpacity("quality band", "bandColor", 0xFDC070, 0.75);
        row("tab bar tint", "tabBarTintColor", 0x40FDC070);
        row("tab pill", "tabPillColor", 0xFFF5CFA5);
        row("tab pill offline", "tabPillOfflineColor", 0xFFF8DCC1);
        atOpacity("caption box", "captionBoxColor", 0xF6C06B, 0.75);
        atOpacity("filled messenger", "messengerFilledColor", 0x674921, 0.75);
        row("switch thumb on", "switchThumbOnColor", 0xFFFFCC71);
        row("switch track off", "switchTrackOffColor", 0xFFFFF6E6);
        row("switch outline", "switchOutlineColor", 0xFF8C7355);
        row("day text", "dayTextColor", 0xFF1C1C1C);
        atOpacity("panel tint", "panelTintColor", 0xFDC070, 0.25);
        row("now playing", "nowPlayingColor", 0xFF877863);
        row("time pill", "timePillColor", 0xFFFDC26C);
        row("error background", "errorBackgroundColor", 0xFFB00020);
        row("error text", "errorTextColor", 0xFFFFFF66);
    }

    // Read through QML, the way the views read them.
    void colours() {
        QFETCH(QString, property);
        QFETCH(QRgb, rgb);
        QFETCH(double, opacity);
        // Declared before the component and the root object, so it is destroyed after them; both
        // depend on the engine while they live.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Velmora\nQtObject { property "
                                         "color value: CustomTheme.%1 }")
                              .arg(property)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/test/colour.qml")));
        // create() hands the object to the caller, hence the unique_ptr. It returns null when the
        // QML does not compile, and the next check then prints the component's errors.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        const QColor value = root->property("value").value<QColor>();
        QVERIFY2(value.isValid(), qPrintable(property));
        // rgb() reports an opaque colour and QColor(QRgb) ignores the alpha byte, so only red,
        // green and blue are compared here.
        QCOMPARE(value.rgb(), QColor(rgb).rgb());
        // The tolerance is half of one 8-bit step, about 0.00196. An opacity of 0.75 stored as 191
        // / 255 is off by 0.00098 and passes; 192 / 255 is off by 0.0029 and fails.
        QVERIFY2(qAbs(value.alphaF() - opacity) < 0.5 / 255,
                 qPrintable(QString::number(value.alphaF())));
    }

    // Every colour of the views comes from the theme: no QML file of the program spells one
    // (a "#RRGGBB" or a named colour in quotes, or a colour made with Qt.rgba and its kind).
    // Comments may name colours.
    void viewsSpellNoColour() {
        // (Plain literals: moc reads this file, and it takes a raw string for a macro's end.)
        static const QRegularExpression comment(QStringLiteral("(^|\\s)//[^\\n]*"));
        // One alternative for each kind of quote, each with its own group. The group that took no
        // part is empty, so joining the two below gives the text whichever quote was used.
        static const QRegularExpression quoted(
            QStringLiteral("\"([^\"\\\\\\n]*)\"|'([^'\\\\\\n]*)'"));
        static const QRegularExpression made(QStringLiteral(
            "\\bQt\\.(rgba|rgb|hsla|hsva|hsl|hsv|color|tint|lighter|darker)\\s*\\("));
        QStringList files, literals;
        QDirIterator it(QStringLiteral(":/Velmora"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.append(path);
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QString code = lines.at(i);
                // The comment pattern wants a line start or white space before the slashes, so the
                // "//" after a URL's colon is kept. The captured white space is put back.
                code.replace(comment, QStringLiteral("\\1"));
                const auto note = [&](const QString& what) {
                    literals.append(QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(what));
                };
                for (auto m = quoted.globalMatch(code); m.hasNext();) {
                    const auto match = m.next();
                    const QString text = match.captured(1) + match.captured(2);
                    // isValidColor accepts "#" forms and the named colours, so a quoted "red" is
                    // reported whatever it is used for.
                    if (QColor::isValidColor(text))
                        note(match.captured(0));
                }
                for (auto m = made.globalMatch(code); m.hasNext();)
                    note(m.next().captured(0));
            }
        }
        // Guards against an empty search: if the resource path changed and no file were found, the
        // check for literals below would pass without having read anything.
        QVERIFY2(files.contains(QStringLiteral(":/Velmora/wrapper/Wrapper.qml")),
                 qPrintable(files.join(QLatin1Char(' '))));
        // Findings are gathered across all files and shown together as path, line and text, so one
        // run lists everything there is to move into the theme.
        QVERIFY2(literals.isEmpty(), qPrintable(literals.join(QLatin1Char('\n'))));
    }

    void overlayIsTenPercentBlack() {
        const QColor overlay = CustomTheme::textButtonOverlayColor();
        QCOMPARE(overlay.rgb() & 0xFFFFFF, 0u);
        // The nearest 8-bit alpha to a tenth is 26 / 255, about 0.10196, so the bound has to allow
        // for an error of about 0.002.
        QVERIFY(qAbs(overlay.alphaF() - 0.1) < 0.003);
    }

    void fontFamily() { QCOMPARE(CustomTheme::fontFamily(), QStringLiteral("OpenSans")); }

    void appBarTitleFollowsTheScale() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velmora\n"
                          "QtObject { property real size: CustomTheme.appBarTitleSize }",
                          QUrl(QStringLiteral("qrc:/test/title.qml")));
        // The sizer is one shared instance, so the scale is set before the object is created;
        // otherwise the first reading would depend on whatever ran earlier.
        FigmaSizer::instance()->layoutPass(532, 768, 0);
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("size").toReal(), 20.0);
        // Half the width and height gives half the size. The root object is not created again, so
        // this also shows that the binding is re-evaluated when the scale changes.
        FigmaSizer::instance()->layoutPass(266, 384, 0);
        QCOMPARE(root->property("size").toReal(), 10.0);
        FigmaSizer::instance()->layoutPass(1920, 1040, 0);
        // A wide window scales by its height: 1040 / 768 is about 1.35 and gives a title of about
        // 27.1, whereas the width ratio 1920 / 532 would give about 72.
        QCOMPARE(root->property("size").toReal(), 20 * 1040.0 / 768);
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
