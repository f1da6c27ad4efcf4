// What the desktop gets of a text the station sent: one line, nothing hidden in it.
#include "common/desktop_text.h"

#include <QTest>

class TestDesktopText : public QObject {
    Q_OBJECT
private slots:
    void cleaned_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("plain") << QStringLiteral("Ранкова Ріка — Світло над містом")
                               << QStringLiteral("Ранкова Ріка — Світло над містом");
        QTest::newRow("emoji and keycaps kept")
            << QString::fromUtf16(u"\U0001F3B5 1\uFE0F\u20E3 \U0001F1FA\U0001F1E6")
            << QString::fromUtf16(u"\U0001F3B5 1\uFE0F\u20E3 \U0001F1FA\U0001F1E6");
        QTest::newRow("LF, CR, CR LF")
            << QStringLiteral("a\nb\rc\r\nd") << QStringLiteral("a b c d");
        QTest::newRow("two breaks are two spaces")
            << QStringLiteral("a\r\r\nb\n\nc") << QStringLiteral("a  b  c");
        QTest::newRow("NEL and the Unicode separators")
            << QString::fromUtf16(u"a\u0085b\u2028c\u2029d") << QStringLiteral("a b c d");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a b");
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[31mred\x1b[0m\x1b]0;title\x07")
                                         << QStringLiteral("[31mred[0m]0;title");
        QTest::newRow("C0, DEL, C1")
            << QString::fromUtf16(u"a\u0000b\u0008c\u007fd\u0080e\u009bf\u009fg", 13)
            << QStringLiteral("abcdefg");
        QTest::newRow("bidi override")
            << QString::fromUtf16(u"safe \u202Etxt.exe\u202C") << QStringLiteral("safe txt.exe");
        QTest::newRow("bidi embeddings")
            << QString::fromUtf16(u"\u202Aa\u202Bb\u202Cc\u202Dd") << QStringLiteral("abcd");
        QTest::newRow("bidi isolates")
            << QString::fromUtf16(u"\u2066a\u2067b\u2068c\u2069") << QStringLiteral("abc");
        QTest::newRow("bidi marks")
            << QString::fromUtf16(u"a\u200Eb\u200Fc\u061Cd") << QStringLiteral("abcd");
        QTest::newRow("zero-width and byte-order")
            << QString::fromUtf16(u"a\uFEFFb\u200Bc\u200Cd\u200De\uFEFF")
            << QStringLiteral("abcde");
        QTest::newRow("neighbours kept")
            << QString::fromUtf16(u"a\u00A0b\u200Ac\u2010d\u202Fe\u2065f\u206Ag\uFEFEh")
            << QString::fromUtf16(u"a\u00A0b\u200Ac\u2010d\u202Fe\u2065f\u206Ag\uFEFEh");
        QTest::newRow("broken UTF-16") << QString(QChar(0xD800)) + QStringLiteral("x")
                                       << QString(QChar(0xFFFD)) + QStringLiteral("x");
    }
    void cleaned() {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QCOMPARE(desktopText(sent), shown);
    }
};

QTEST_APPLESS_MAIN(TestDesktopText)
#include "test_desktop_text.moc"
