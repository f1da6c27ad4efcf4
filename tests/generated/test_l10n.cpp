/*
 * Checks the generated translations: what each key reads in Ukrainian and Russian, which locale
 * name a load leaves behind, how names are canonicalised, which locales the delegate accepts and
 * how a QML binding follows a load. A slot ending in `_data` fills a table, and the slot named
 * without that ending runs once per row. Most texts are reached through loadLocale(), which
 * changes state shared by the whole process. The first slot therefore has to run before any load,
 * and the later ones load the language they need before they compare.
 */
#include "generated/l10n.h"
#include "generated/text_table.h"
#include "generated/texts.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Links the QML module into this executable, so that `import Velmora` in
// qmlSingletonFollowsLoads() can be resolved.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

using TextGetter = QString (AppLocalizations::*)() const;
// Test columns store their values as meta-types, so both column types that Qt does not know are
// declared. The alias gives the member pointer a plain name that the macros can take.
Q_DECLARE_METATYPE(TextGetter)
Q_DECLARE_METATYPE(AppLocale)

namespace {
// Loads twice on purpose: load() shows that the task is ready without an event loop, loadNow()
// returns the accessor to read from. The check uses qFatal() because QVERIFY leaves with a bare
// `return`, which a function returning a value cannot have; a failure therefore ends the whole
// run, not one row.
AppLocalizations loadLocale(const AppLocale& locale) {
    auto task = AppLocalizations::load(locale);
    // The catalogues are part of the program: the load is finished before anyone awaits it.
    if (!task.isReady())
        qFatal("load did not complete at once");
    return AppLocalizations::loadNow(locale); // same effect again; yields the accessor
}
// Keeps "no region" (the default, nullopt) apart from "an empty region" (`lang("uk", QString())`);
// the locale name table expects "uk" from both.
AppLocale lang(const char* language, std::optional<QString> region = std::nullopt) {
    return {QString::fromLatin1(language), std::move(region)};
}
// The `arg()` placeholders of a text (%1, %2 ...), sorted.
QStringList placeholders(const QString& text) {
    // Needs at least one digit after the percent sign, so "%1 %" yields only "%1" and the closing
    // percent sign counts as text.
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    QStringList out;
    for (const auto& match : placeholder.globalMatch(text))
        out << match.captured();
    // A translation may use its placeholders in another order: "%2 %1" and "%1 %2" give the same
    // list. Duplicates stay, so a placeholder used twice in one text and once in the other is a
    // mismatch.
    out.sort();
    return out;
}
} // namespace

// The texts' state is process-wide and never reset: the first test sees the program as started.
class TestL10n : public QObject {
    Q_OBJECT
private slots:
    void beforeAnyLoadEveryTextIsItsUkrainianDefault() {
        QVERIFY(AppLocalizations::currentLocaleName().isEmpty());
        // No catalogue is registered yet, so the lookup answers with the given default.
        QCOMPARE(AppLocalizations::lookup(QStringLiteral("today"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        Texts texts;
        QCOMPARE(texts.today(), QStringLiteral("Сьогодні"));
    }

    // Every row of the texts table, as the table gives it: a row added there is checked here
    // without being listed.
    void everyKeyInBothLanguages_data() {
        QTest::addColumn<TextGetter>("getter");
        QTest::addColumn<QString>("ukrainian");
        QTest::addColumn<QString>("russian");
// `#key` becomes the row's name, which the test reads back as the key and as the QML property
// name. `&AppLocalizations::key` makes a row without a matching getter a compile error.
#define VELMORA_TEST_ROW(key, ukrainian, russian)                                                  \
    QTest::newRow(#key) << &AppLocalizations::key << QString::fromUtf8(ukrainian)                  \
                        << QString::fromUtf8(russian);
        VELMORA_TEXTS(VELMORA_TEST_ROW)
#undef VELMORA_TEST_ROW
    }

    void everyKeyInBothLanguages() {
        QFETCH(TextGetter, getter);
        QFETCH(QString, ukrainian);
        QFETCH(QString, russian);
        // The table's rules: a lowerCamelCase key, both texts written out (no empty text, no
        // space at either end), and the same placeholders in both, for `arg()` to fill.
        const QString key = QString::fromLatin1(QTest::currentDataTag());
        static const QRegularExpression camel(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
        QVERIFY2(camel.match(key).hasMatch(), "the key is not lowerCamelCase");
        for (const QString& text : {ukrainian, russian}) {
            QVERIFY2(!text.isEmpty(), "a text of the row is empty");
            QCOMPARE(text.trimmed(), text);
        }
        QCOMPARE(placeholders(russian), placeholders(ukrainian));

        const AppLocalizations uk = loadLocale(lang("uk"));
        // The inner parentheses are required: a call binds tighter than `.*`.
        QCOMPARE((uk.*getter)(), ukrainian);
        const AppLocalizations ru = loadLocale(lang("ru"));
        QCOMPARE((ru.*getter)(), russian);
        // The current locale name is process-wide: the earlier accessor follows it.
        QCOMPARE((uk.*getter)(), russian);
        QCOMPARE(QString::fromUtf8((uk.*getter)().toUtf8()), russian); // byte-exact round trip
        // The views read the same text through the property named by its key.
        const Texts views;
        // An unknown property would give an invalid QVariant, which reads as an empty string. It
        // cannot pass here, since the row's texts were found non-empty above.
        QCOMPARE(views.property(QTest::currentDataTag()).toString(), russian);
        // With no catalogue for the language, the Ukrainian text.
        QCOMPARE((loadLocale(lang("de")).*getter)(), ukrainian);
    }

    // A few texts as the listener reads them, written out here: the table holds what the
    // listener sees elsewhere in the tests (the tray menu, the play button).
    void someTextsAsWritten_data() {
        QTest::addColumn<TextGetter>("getter");
        QTest::addColumn<QString>("ukrainian");
        QTest::addColumn<QString>("russian");
        QTest::newRow("connecting")
            << &AppLocalizations::connecting << QStringLiteral("Підключення…")
            << QStringLiteral("Подключение…");
        QTest::newRow("dontHideInTray")
            << &AppLocalizations::dontHideInTray << QStringLiteral("Не згортати в трей")
            << QStringLiteral("Не сворачивать в трей");
        QTest::newRow("mutedAtLevel")
            << &AppLocalizations::mutedAtLevel << QStringLiteral("звук вимкнено, гучність %1 %")
            << QStringLiteral("звук выключен, громкость %1 %");
        QTest::newRow("play") << &AppLocalizations::play << QStringLiteral("Грати")
                              << QStringLiteral("Играть");
        QTest::newRow("today") << &AppLocalizations::today << QStringLiteral("Сьогодні")
                               << QStringLiteral("Сегодня");
    }

    void someTextsAsWritten() {
        QFETCH(TextGetter, getter);
        QFETCH(QString, ukrainian);
        QFETCH(QString, russian);
        QCOMPARE((loadLocale(lang("uk")).*getter)(), ukrainian);
        QCOMPARE((loadLocale(lang("ru")).*getter)(), russian);
    }

    void loadSetsTheCurrentLocaleName_data() {
        // `name` is what currentLocaleName() must return, `today` shows which catalogue answers.
        // The two are independent: "de" becomes the current name although its text is the
        // Ukrainian one.
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("today");
        const QString uk = QStringLiteral("Сьогодні");
        const QString ru = QStringLiteral("Сегодня");
        QTest::newRow("uk") << lang("uk") << "uk" << uk;
        QTest::newRow("uk with empty region") << lang("uk", QString()) << "uk" << uk;
        QTest::newRow("uk_UA via language part") << lang("uk", "UA") << "uk_UA" << uk;
        QTest::newRow("ru_RU") << lang("ru", "RU") << "ru_RU" << ru;
        QTest::newRow("ru_BY") << lang("ru", "BY") << "ru_BY" << ru;
        QTest::newRow("lower-case region canonicalised") << lang("ru", "by") << "ru_BY" << ru;
        // Only the region's case is normalised: "by" turns into "BY" in the row above, while "RU"
        // stays as given in the name and still finds the Russian texts.
        QTest::newRow("upper-case language") << lang("RU") << "RU" << ru;
        QTest::newRow("de has no catalogue") << lang("de") << "de" << uk;
        QTest::newRow("en_US has no catalogue") << lang("en", "US") << "en_US" << uk;
        QTest::newRow("dash name") << AppLocale::fromName(QStringLiteral("ru-ua")) << "ru_UA" << ru;
    }

    void loadSetsTheCurrentLocaleName() {
        QFETCH(AppLocale, locale);
        QFETCH(QString, name);
        QFETCH(QString, today);
        // Start from another language so that each row shows its own effect.
        const bool startWithRussian = today != QStringLiteral("Сегодня");
        // For "de" the start is Russian, so reading the Ukrainian text proves the fallback and not
        // a leftover of the previous row.
        const AppLocale start = startWithRussian ? lang("ru") : lang("uk");
        loadLocale(start);
        const AppLocalizations texts = loadLocale(locale);
        QCOMPARE(AppLocalizations::currentLocaleName(), name);
        QCOMPARE(texts.today(), today);
    }

    void loadWithQLocaleAndNameOverloads() {
        // The returned task is dropped: the load has finished by the time the call returns, so the
        // name can be compared on the next line.
        AppLocalizations::load(QLocale(QLocale::Russian, QLocale::Belarus));
        QCOMPARE(AppLocalizations::currentLocaleName(), QStringLiteral("ru_BY"));
        AppLocalizations::load(QStringLiteral("uk"));
        QCOMPARE(AppLocalizations::currentLocaleName(), QStringLiteral("uk"));
        AppLocalizations::load(QStringLiteral("de_DE"));
        QCOMPARE(AppLocalizations::currentLocaleName(), QStringLiteral("de_DE"));
        QCOMPARE(loadLocale(lang("de")).appName(), QStringLiteral("Велмора"));
    }

    void missingKeyFallsBackToTheDefault() {
        // lookup() answers from the current catalogue, so Russian has to be loaded first;
        // otherwise the result would depend on the test that ran before.
        loadLocale(lang("ru"));
        QCOMPARE(AppLocalizations::lookup(QStringLiteral("today"), QStringLiteral("dflt")),
                 QStringLiteral("Сегодня"));
        QCOMPARE(AppLocalizations::lookup(QStringLiteral("noSuchKey"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
    }

    void canonicalizedLocale_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("language only") << "uk"
                                       << "uk";
        QTest::newRow("four characters unchanged") << "en-u"
                                                   << "en-u";
        // The separator is replaced and a two-letter part upper-cased. "en-u" above also has its
        // dash at index 2, but with four characters it comes back untouched.
        QTest::newRow("dash becomes underscore") << "en-us"
                                                 << "en_US";
        QTest::newRow("underscore kept") << "en_us"
                                         << "en_US";
        QTest::newRow("three-letter language") << "ast-es"
                                               << "ast_ES";
        QTest::newRow("long part not upper-cased") << "zh-Hant"
                                                   << "zh_Hant";
        // The separator changes even where the case does not: the four-letter part stays "hant".
        QTest::newRow("long lower part kept") << "zh-hant"
                                              << "zh_hant";
        QTest::newRow("no separator at 2 or 3") << "abcdef"
                                                << "abcdef";
        // The dash is at index 4, past the two positions where a separator counts, so the name is
        // returned as it is.
        QTest::newRow("separator later") << "abcd-ef"
                                         << "abcd-ef";
    }

    void canonicalizedLocale() {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QCOMPARE(AppLocalizations::canonicalizedLocale(name), canonical);
    }

    void delegateIsSupported_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("uk") << lang("uk") << true;
        QTest::newRow("uk_UA") << lang("uk", "UA") << true;
        QTest::newRow("ru_RU") << lang("ru", "RU") << true;
        QTest::newRow("ru_BY") << lang("ru", "BY") << true;
        // The language decides, not the region: ru_BY is supported, Belarusian is not.
        QTest::newRow("be") << lang("be") << false;
        QTest::newRow("en") << lang("en") << false;
        QTest::newRow("deprecated iw is he") << lang("iw") << false;
        QTest::newRow("empty") << lang("") << false;
    }

    void delegateIsSupported() {
        QFETCH(AppLocale, locale);
        QFETCH(bool, supported);
        const AppLocalizationDelegate delegate;
        QCOMPARE(delegate.isSupported(locale), supported);
    }

    void delegateWithQLocaleAndReload() {
        const AppLocalizationDelegate delegate;
        QVERIFY(delegate.isSupported(QLocale(QLocale::Russian, QLocale::Russia)));
        QVERIFY(delegate.isSupported(QLocale(QLocale::Ukrainian)));
        QVERIFY(!delegate.isSupported(QLocale(QLocale::Belarusian)));
        QVERIFY(!delegate.shouldReload(AppLocalizationDelegate()));
        // The list comparison is ordered: Ukrainian has to come first.
        QCOMPARE(delegate.supportedLocales(), QList<AppLocale>({lang("uk"), lang("ru")}));
        delegate.load(lang("uk", "UA"));
        QCOMPARE(AppLocalizations::currentLocaleName(), QStringLiteral("uk_UA"));
    }

    void qmlSingletonFollowsLoads() {
        // Sets a known start, since earlier tests leave their own locale behind. The engine is
        // declared before the component and the object, so it is destroyed after them.
        loadLocale(lang("uk"));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velmora\nText { text: Texts.nowPlaying }",
                          QUrl());
        std::unique_ptr<QObject> text(component.create());
        QVERIFY2(text, qPrintable(component.errorString()));
        QCOMPARE(text->property("text").toString(), QStringLiteral("Зараз грає"));

        loadLocale(lang("ru"));
        // No event loop runs between the load and this line, so the binding has to be re-evaluated
        // during the load itself.
        QCOMPARE(text->property("text").toString(), QStringLiteral("Сейчас играет"));

        // A load that changes nothing sends no notification.
        auto* texts = engine.singletonInstance<Texts*>(qmlTypeId("Velmora", 1, 0, "Texts"));
        // This is the engine's own instance, the one the binding reads, so the spy below sees the
        // signal that updates the text.
        QVERIFY(texts);
        QSignalSpy changed(texts, &Texts::changed);
        loadLocale(lang("ru"));
        QCOMPARE(changed.count(), 0);
        // loadLocale() loads twice, yet one signal is expected: the first load switches from
        // Russian to Ukrainian, the second finds nothing to change.
        loadLocale(lang("uk"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Зараз грає"));
    }
};

// Supplies main() with the application object that the QML text item needs. The include after it
// brings in the meta-object code, as the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestL10n)
#include "test_l10n.moc"
