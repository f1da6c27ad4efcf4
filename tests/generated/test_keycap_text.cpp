#include "generated/assets.h"
#include "generated/keycap_text.h"
#include "support/test_env.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QTextStream>
#include <QtMath>

namespace {
const QString kBases = QStringLiteral("0123456789#*");
const QString kFontPath = QStringLiteral(":/assets/fonts/VelmoraKeycaps.ttf");

QString character(char16_t code) {
    return QString(QChar(code));
}

// `text` drawn in black at `pixelSize` in the application's font, on transparent ground.
QImage drawn(const QString& text, int pixelSize) {
    QFont font(QGuiApplication::font());
    font.setPixelSize(pixelSize);
    font.setBold(true);
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    QImage image(qCeil(size.width()) + 4, qCeil(size.height()) + 4,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

struct Coverage {
    int opaque = 0; // pixels at least half covered
    int light = 0;  // of those, light ones (no black pen draws them)
};

Coverage coverage(const QImage& image) {
    Coverage result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            if (pixel.alpha() < 128)
                continue;
            ++result.opaque;
            if (pixel.lightness() > 128)
                ++result.light;
        }
    }
    return result;
}

// Child mode (--on-the-platform): with the fonts installed on the platform it was started on, draws
// text in the application's font that falls back past the program's font (a keycap character, a
// keycap as sent, an emoji), and prints whether the keycap font was registered and what a view
// shows for a keycap. Under Wine the fallback reaches the Linux host's colour emoji font, which
// Wine offers to Windows programs and gives no outline metrics (GetOutlineTextMetrics answers 0),
// and Qt 6.4's GDI engine reads them all the same and crashes: there the text is not drawn.
int drawOnThePlatform(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (!Assets::installFonts())
        return 2;
    const QString keycap = QStringLiteral("1\uFE0F\u20E3");
    if (!runningUnderWine())
        drawn(KeycapText::replaceKeycaps(keycap) + QStringLiteral(" ") + keycap +
                  QStringLiteral(" \U0001F3B5"),
              28);
    QTextStream(stdout) << (QFontDatabase::families().contains(KeycapText::fontFamily())
                                ? "registered"
                                : "left out")
                        << ", "
                        << (KeycapText::shown(keycap) == keycap ? "shown as sent" : "replaced")
                        << Qt::endl;
    return 0;
}
} // namespace

class TestKeycapText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(Assets::installFonts()); }

    // Every keycap sequence, with and without U+FE0F, becomes its one character; nothing else
    // changes.
    void replaceKeycaps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        for (qsizetype i = 0; i < kBases.size(); ++i) {
            const QString base = kBases.mid(i, 1);
            const QString keycap = character(char16_t(0xE000 + i));
            QTest::addRow("%s with U+FE0F", qPrintable(base))
                << base + QStringLiteral("\uFE0F\u20E3") << keycap;
            QTest::addRow("%s without U+FE0F", qPrintable(base))
                << base + QStringLiteral("\u20E3") << keycap;
        }
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a lone digit") << QStringLiteral("1") << QStringLiteral("1");
        QTest::newRow("a digit with U+FE0F only")
            << QStringLiteral("1\uFE0F") << QStringLiteral("1\uFE0F");
        QTest::newRow("a lone frame") << QStringLiteral("\u20E3") << QStringLiteral("\u20E3");
        QTest::newRow("U+FE0F and a frame")
            << QStringLiteral("\uFE0F\u20E3") << QStringLiteral("\uFE0F\u20E3");
        QTest::newRow("a letter in a frame")
            << QStringLiteral("A\uFE0F\u20E3") << QStringLiteral("A\uFE0F\u20E3");
        QTest::newRow("two U+FE0F")
            << QStringLiteral("1\uFE0F\uFE0F\u20E3") << QStringLiteral("1\uFE0F\uFE0F\u20E3");
        QTest::newRow("only the last digit of a number")
            << QStringLiteral("10\uFE0F\u20E3") << QStringLiteral("1\uE000");
        QTest::newRow("side by side")
            << QStringLiteral("#\u20E3*\uFE0F\u20E3") << QStringLiteral("\uE00A\uE00B");
        QTest::newRow("text around") << QStringLiteral("Топ 3\uFE0F\u20E3: Ріка, 7\u20E3 — Ясен")
                                     << QStringLiteral("Топ \uE003: Ріка, \uE007 — Ясен");
        QTest::newRow("surrogate pairs untouched")
            << QStringLiteral("\U0001F3B5 5\uFE0F\u20E3 \U0001F319\u20E3")
            << QStringLiteral("\U0001F3B5 \uE005 \U0001F319\u20E3");
    }

    void replaceKeycaps() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(KeycapText::replaceKeycaps(text), shown);
    }

    // Here the keycap font is drawn in colour, so views show the characters.
    void shownTextHasTheCharacters() {
        QVERIFY(KeycapText::drawnInColour());
        const QString text = QStringLiteral("Хіт 1\uFE0F\u20E3");
        QCOMPARE(KeycapText::shown(text), KeycapText::replaceKeycaps(text));
        QCOMPARE(KeycapText::shown(QStringLiteral("Ясен")), QStringLiteral("Ясен"));
    }

    // The bundled font draws exactly the twelve characters, and names itself as the views ask.
    void fontHoldsTheKeycapsOnly() {
        QFile file(kFontPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont font(file.readAll(), 28);
        QVERIFY(font.isValid());
        QCOMPARE(font.familyName(), KeycapText::fontFamily());
        for (const QChar base : kBases)
            QVERIFY2(font.supportsCharacter(KeycapText::keycap(base)), qPrintable(QString(base)));
        for (const char16_t other : {u'1', u'#', u'A', char16_t(0x20E3), char16_t(0xE00C)})
            QVERIFY(!font.supportsCharacter(QChar(other)));
        QVERIFY(KeycapText::keycap(QLatin1Char('A')).isNull());
    }

    // In the application's font, the characters come from the keycap font (before the emoji
    // font), each a glyph of its own; and they are drawn in colour, one emoji wide, at the sizes
    // the views use (a schedule row at the smallest scale to the title of a maximized window).
    void charactersDrawnInColour_data() {
        QTest::addColumn<int>("pixelSize");
        for (const int size : {9, 14, 28, 45})
            QTest::addRow("%d px", size) << size;
    }

    void charactersDrawnInColour() {
        QFETCH(int, pixelSize);
        QFont font(QGuiApplication::font());
        font.setPixelSize(pixelSize);
        font.setBold(true);
        const QString keycaps = KeycapText::replaceKeycaps(QStringLiteral("0\u20E31\u20E3#\u20E3"));
        QTextLayout layout(keycaps, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().rawFont().familyName(), KeycapText::fontFamily());
        QCOMPARE(runs.first().glyphIndexes().size(), 3);
        for (const quint32 glyph : runs.first().glyphIndexes())
            QVERIFY(glyph != 0);

        // One keycap is as wide as another emoji, and drawn with the keycap's light face where a
        // black pen would draw only black. The offscreen platform on Windows reads no system font
        // (only Qt's own font folder), so there is no emoji there to measure against.
        const bool emojiFont = QFontDatabase::families().contains(Assets::emojiFontFamily());
#ifndef Q_OS_WIN
        QVERIFY2(emojiFont, qPrintable(Assets::emojiFontFamily()));
#endif
        const QFontMetricsF metrics(font);
        const QString note = QStringLiteral("\U0001F3B5");
        for (qsizetype i = 0; i < kBases.size(); ++i) {
            const QString keycap(KeycapText::keycap(kBases.at(i)));
            if (emojiFont)
                QCOMPARE(metrics.horizontalAdvance(keycap), metrics.horizontalAdvance(note));
            const Coverage drawing = coverage(drawn(keycap, pixelSize));
            QVERIFY2(drawing.opaque > pixelSize * pixelSize / 3,
                     qPrintable(QStringLiteral("%1 opaque pixels").arg(drawing.opaque)));
            QVERIFY2(drawing.light > drawing.opaque / 4,
                     qPrintable(
                         QStringLiteral("%1 of %2 light").arg(drawing.light).arg(drawing.opaque)));
        }
        if (!emojiFont)
            QSKIP("drawn in colour; the width not compared: no colour emoji font here (the "
                  "offscreen platform on Windows reads only Qt's own font folder)");
    }

    // Windows' own font database draws no colour bitmaps, so there the keycap font is left out and
    // keycaps are shown as sent; and text that falls back past the program's font is drawn
    // (a registered keycap font ended the program there under Wine).
    void windowsOwnFontDatabaseLeavesTheFontOut() {
#ifndef Q_OS_WIN
        QSKIP("Windows' own font database only");
#else
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--on-the-platform")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(),
                 QStringLiteral("left out, shown as sent"));
#endif
    }
};

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], "--on-the-platform") == 0)
        return drawOnThePlatform(argc, argv);
    QGuiApplication app(argc, argv);
    TestKeycapText test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_keycap_text.moc"
