#pragma once

#include "generated/text_table.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

// A locale as the interface texts see it: a language code and, optionally, a region code.
// (QLocale always carries a region, so "uk" and "uk_UA" would be the same QLocale; the texts tell
// them apart, hence this small value.)
struct AppLocale {
    QString languageCode;
    std::optional<QString> countryCode; // none: no region; an empty code counts as none

    // "uk", "uk_UA" or "uk-UA": the language before the first separator, the region after it.
    static AppLocale fromName(const QString& name);
    // The language and region codes of a QLocale (always with a region).
    static AppLocale fromQLocale(const QLocale& locale);

    // The text form: the language code, or language, "_" and region when there is a region.
    QString toString() const;
    bool operator==(const AppLocale&) const = default;
};

// The accessor of the interface texts, Ukrainian and Russian. Which language a text comes in is
// decided by the process-wide current locale name, which every load sets; an accessor made by an
// earlier load follows a later load too. A text that no loaded catalogue answers is returned in
// Ukrainian, its built-in default.
//
// Outside the views: `const AppLocalizations texts = AppLocalizations::loadNow(locale);`, with
// `locale` the texts' locale, `textsLocale()`.
// The views read the same texts through the QML singleton `Texts`.
class AppLocalizations {
public:
    // Loads the catalogue for the locale (when there is one), sets the current locale name and
    // yields an accessor. Completes at once: the catalogues are part of the program.
    static QCoro::Task<AppLocalizations> load(AppLocale locale);
    // The same by name ("uk_UA") or from a QLocale (with its region). Looks odd, keep it: the
    // program loads by AppLocale only; test_l10n resolves names and QLocales through these two.
    static QCoro::Task<AppLocalizations> load(QString localeName);
    static QCoro::Task<AppLocalizations> load(QLocale locale);
    // The same load, at once: what code on the GUI thread calls. The catalogues are part of the
    // program, so a load never waits; awaiting one would only hide that.
    static AppLocalizations loadNow(const AppLocale& locale);

    // The locale of the interface at start and of every text outside the views (window title,
    // tray menu): Ukrainian, whatever the system's locale.
    static AppLocale textsLocale();

    // The current locale name; empty until the first load.
    static QString currentLocaleName();
    // Ukrainian, then Russian: the order makes Ukrainian the first. Looks odd, keep it: only the
    // delegate below reads it, and test_l10n checks the list.
    static const QList<AppLocale>& supportedLocales();

    // "en-us" -> "en_US": names longer than four characters with a separator at index 2 or 3
    // get "_" as separator and, when the part after it is shorter than four characters, that
    // part upper-cased. Shorter names are returned unchanged.
    static QString canonicalizedLocale(const QString& name);

    // The text of `key` under the current locale name, or `defaultText` when no registered
    // catalogue answers for that name or the catalogue lacks the key.
    static QString lookup(const QString& key, const QString& defaultText);

    // Called after each load that changed the current locale name or registered a catalogue
    // (the QML singleton re-notifies its properties). Returns an id for `removeChangeListener`.
    static int addChangeListener(std::function<void()> listener);
    static void removeChangeListener(int id);

    // One accessor per text of text_table.h, named by its key: `texts.nowPlaying()`.
#define VELMORA_TEXT_ACCESSOR(key, ukrainian, russian) QString key() const;
    VELMORA_TEXTS(VELMORA_TEXT_ACCESSOR)
#undef VELMORA_TEXT_ACCESSOR

private:
    AppLocalizations() = default;
    friend class Texts;
};

// The loader of the texts for the application shell. Looks odd, keep it: the shell loads the texts'
// locale at start and never reloads, so nothing calls it; it is the named loader whose answers
// (supported locales, never a reload) test_l10n pins.
class AppLocalizationDelegate {
public:
    const QList<AppLocale>& supportedLocales() const {
        return AppLocalizations::supportedLocales();
    }
    // True when the locale's language is one of the supported languages, after mapping deprecated
    // language codes to their current ones ("iw" -> "he", ...). The region is ignored.
    bool isSupported(const AppLocale& locale) const;
    bool isSupported(const QLocale& locale) const;
    QCoro::Task<AppLocalizations> load(AppLocale locale) const;
    // A rebuilt shell never reloads its texts.
    bool shouldReload(const AppLocalizationDelegate&) const { return false; }
};
