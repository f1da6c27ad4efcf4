#include "generated/l10n.h"
#include "generated/texts.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

using TextGetter = QString (AppLocalizations::*)() const;
Q_DECLARE_METATYPE(TextGetter)
Q_DECLARE_METATYPE(AppLocale)

namespace {
AppLocalizations loadLocale(const AppLocale& locale) {
    auto task = AppLocalizations::load(locale);
    // The catalogues are part of the program: the load is finished before anyone awaits it.
    if (!task.isReady())
        qFatal("load did not complete at once");
    return AppLocalizations::loadNow(locale); // same effect again; yields the accessor
}
AppLocale lang(const char* language, std::optional<QString> region = std::nullopt) {
    return {QString::fromLatin1(language), std::move(region)};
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

    void everyKeyInBothLanguages_data() {
        QTest::addColumn<TextGetter>("getter");
        QTest::addColumn<QString>("ukrainian");
        QTest::addColumn<QString>("russian");
        QTest::newRow("appName") << &AppLocalizations::appName << QStringLiteral("Велмора")
                                 << QStringLiteral("Велмора");
        QTest::newRow("connecting")
            << &AppLocalizations::connecting << QStringLiteral("Підключення…")
            << QStringLiteral("Подключение…");
        QTest::newRow("dailySchedule")
            << &AppLocalizations::dailySchedule << QStringLiteral("Розклад дня")
            << QStringLiteral("Расписание дня");
        QTest::newRow("days") << &AppLocalizations::days << QStringLiteral("Дні")
                              << QStringLiteral("Дни");
        QTest::newRow("dontHideInTray")
            << &AppLocalizations::dontHideInTray << QStringLiteral("Не згортати в трей")
            << QStringLiteral("Не сворачивать в трей");
        QTest::newRow("exit") << &AppLocalizations::exit << QStringLiteral("Вийти")
                              << QStringLiteral("Выйти");
        QTest::newRow("hideInTray")
            << &AppLocalizations::hideInTray << QStringLiteral("Згортати в трей")
            << QStringLiteral("Сворачивать в трей");
        QTest::newRow("highQuality")
            << &AppLocalizations::highQuality << QStringLiteral("Висока якість")
            << QStringLiteral("Высокое качество");
        QTest::newRow("home") << &AppLocalizations::home << QStringLiteral("Головна")
                              << QStringLiteral("Главная");
        QTest::newRow("linkNotOpened")
            << &AppLocalizations::linkNotOpened << QStringLiteral("Не вдалося відкрити посилання")
            << QStringLiteral("Не удалось открыть ссылку");
        QTest::newRow("lowQuality")
            << &AppLocalizations::lowQuality << QStringLiteral("Низька якість")
            << QStringLiteral("Низкое качество");
        QTest::newRow("mediaItemAlbum")
            << &AppLocalizations::mediaItemAlbum << QStringLiteral("Радіо Велмора")
            << QStringLiteral("Радио Велмора");
        QTest::newRow("muted") << &AppLocalizations::muted << QStringLiteral("звук вимкнено")
                               << QStringLiteral("звук выключен");
        QTest::newRow("mutedAtLevel")
            << &AppLocalizations::mutedAtLevel << QStringLiteral("звук вимкнено, гучність %1 %")
            << QStringLiteral("звук выключен, громкость %1 %");
        QTest::newRow("notificationTitle")
            << &AppLocalizations::notificationTitle << QStringLiteral("Повідомлення від радіо")
            << QStringLiteral("Уведомление от радио");
        QTest::newRow("notificationsChannelDescription")
            << &AppLocalizations::notificationsChannelDescription
            << QStringLiteral("Повідомлення від радіо") << QStringLiteral("Уведомления от радио");
        QTest::newRow("nowPlaying") << &AppLocalizations::nowPlaying << QStringLiteral("Зараз грає")
                                    << QStringLiteral("Сейчас играет");
        QTest::newRow("openApp") << &AppLocalizations::openApp << QStringLiteral("Відкрити")
                                 << QStringLiteral("Открыть");
        QTest::newRow("pause") << &AppLocalizations::pause << QStringLiteral("Пауза")
                               << QStringLiteral("Пауза");
        QTest::newRow("play") << &AppLocalizations::play << QStringLiteral("Грати")
                              << QStringLiteral("Играть");
        QTest::newRow("playlist") << &AppLocalizations::playlist << QStringLiteral("Плейлист")
                                  << QStringLiteral("Плейлист");
        QTest::newRow("radio") << &AppLocalizations::radio << QStringLiteral("Радіо")
                               << QStringLiteral("Радио");
        QTest::newRow("showWindow")
            << &AppLocalizations::showWindow << QStringLiteral("Показати вікно")
            << QStringLiteral("Показать окно");
        QTest::newRow("stationSite")
            << &AppLocalizations::stationSite << QStringLiteral("Сайт радіо")
            << QStringLiteral("Сайт радио");
        QTest::newRow("stationUnreachable")
            << &AppLocalizations::stationUnreachable << QStringLiteral("Радіо недоступне")
            << QStringLiteral("Радио недоступно");
        QTest::newRow("today") << &AppLocalizations::today << QStringLiteral("Сьогодні")
                               << QStringLiteral("Сегодня");
        QTest::newRow("writeTo") << &AppLocalizations::writeTo << QStringLiteral("Написати в ефір")
                                 << QStringLiteral("Написать в эфир");
    }

    void everyKeyInBothLanguages() {
        QFETCH(TextGetter, getter);
        QFETCH(QString, ukrainian);
        QFETCH(QString, russian);
        const AppLocalizations uk = loadLocale(lang("uk"));
        QCOMPARE((uk.*getter)(), ukrainian);
        const AppLocalizations ru = loadLocale(lang("ru"));
        QCOMPARE((ru.*getter)(), russian);
        // The current locale name is process-wide: the earlier accessor follows it.
        QCOMPARE((uk.*getter)(), russian);
        QCOMPARE(QString::fromUtf8((uk.*getter)().toUtf8()), russian); // byte-exact round trip
        // The views read the same text through the property named by its key.
        const Texts views;
        QCOMPARE(views.property(QTest::currentDataTag()).toString(), russian);
    }

    void loadSetsTheCurrentLocaleName_data() {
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
        const AppLocale start = startWithRussian ? lang("ru") : lang("uk");
        loadLocale(start);
        const AppLocalizations texts = loadLocale(locale);
        QCOMPARE(AppLocalizations::currentLocaleName(), name);
        QCOMPARE(texts.today(), today);
    }

    void loadWithQLocaleAndNameOverloads() {
        AppLocalizations::load(QLocale(QLocale::Russian, QLocale::Belarus));
        QCOMPARE(AppLocalizations::currentLocaleName(), QStringLiteral("ru_BY"));
        AppLocalizations::load(QStringLiteral("uk"));
        QCOMPARE(AppLocalizations::currentLocaleName(), QStringLiteral("uk"));
        AppLocalizations::load(QStringLiteral("de_DE"));
        QCOMPARE(AppLocalizations::currentLocaleName(), QStringLiteral("de_DE"));
        QCOMPARE(loadLocale(lang("de")).appName(), QStringLiteral("Велмора"));
    }

    void missingKeyFallsBackToTheDefault() {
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
        QTest::newRow("dash becomes underscore") << "en-us"
                                                 << "en_US";
        QTest::newRow("underscore kept") << "en_us"
                                         << "en_US";
        QTest::newRow("three-letter language") << "ast-es"
                                               << "ast_ES";
        QTest::newRow("long part not upper-cased") << "zh-Hant"
                                                   << "zh_Hant";
        QTest::newRow("long lower part kept") << "zh-hant"
                                              << "zh_hant";
        QTest::newRow("no separator at 2 or 3") << "abcdef"
                                                << "abcdef";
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
        QCOMPARE(delegate.supportedLocales(), QList<AppLocale>({lang("uk"), lang("ru")}));
        delegate.load(lang("uk", "UA"));
        QCOMPARE(AppLocalizations::currentLocaleName(), QStringLiteral("uk_UA"));
    }

    void qmlSingletonFollowsLoads() {
        loadLocale(lang("uk"));
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velmora\nText { text: Texts.nowPlaying }",
                          QUrl());
        std::unique_ptr<QObject> text(component.create());
        QVERIFY2(text, qPrintable(component.errorString()));
        QCOMPARE(text->property("text").toString(), QStringLiteral("Зараз грає"));

        loadLocale(lang("ru"));
        QCOMPARE(text->property("text").toString(), QStringLiteral("Сейчас играет"));

        // A load that changes nothing sends no notification.
        auto* texts = engine.singletonInstance<Texts*>(qmlTypeId("Velmora", 1, 0, "Texts"));
        QVERIFY(texts);
        QSignalSpy changed(texts, &Texts::changed);
        loadLocale(lang("ru"));
        QCOMPARE(changed.count(), 0);
        loadLocale(lang("uk"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Зараз грає"));
    }
};

QTEST_MAIN(TestL10n)
#include "test_l10n.moc"
