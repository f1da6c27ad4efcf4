/*
 * Holds the interface texts in Ukrainian and Russian and answers in the language loaded last. A
 * load goes through loadNow, which canonicalises the name, registers the catalogue that fits,
 * stores the name and then tells the listeners; the coroutine versions only wrap it. Each text
 * accessor goes through lookup, which finds the registered catalogue for the current name and
 * falls back to the Ukrainian text. The state is shared by the whole program, so a load also
 * changes what existing AppLocalizations objects return.
 */
#include "generated/l10n.h"

#include "common/listeners.h"

#include <QHash>
#include <map>

namespace {

using Catalogue = QHash<QString, QString>;

// Each row macro picks one language's column from VELMORA_TEXTS. The key is the stringized
// accessor name, which VELMORA_TEXT_ACCESSOR stringizes in the same way, so the keys of rows and
// accessors match.
#define VELMORA_UKRAINIAN_ROW(key, ukrainian, russian)                                             \
    {QStringLiteral(#key), QStringLiteral(ukrainian)},
#define VELMORA_RUSSIAN_ROW(key, ukrainian, russian)                                               \
    {QStringLiteral(#key), QStringLiteral(russian)},

// Built at the first call and kept until the program ends, so the pointers handed out by
// catalogueNamed and kept in TextsState stay valid and nobody deletes them.
const Catalogue& ukrainian() {
    static const Catalogue texts{VELMORA_TEXTS(VELMORA_UKRAINIAN_ROW)};
    return texts;
}

const Catalogue& russian() {
    static const Catalogue texts{VELMORA_TEXTS(VELMORA_RUSSIAN_ROW)};
    return texts;
}

#undef VELMORA_UKRAINIAN_ROW
#undef VELMORA_RUSSIAN_ROW

// The names of the two catalogues.
const QLatin1String kUkrainian("uk");
const QLatin1String kRussian("ru");

// The catalogue that belongs to a name, by exact name.
const Catalogue* catalogueNamed(const QString& name) {
    // The comparison is case-sensitive and takes no region: "UK" or "uk_UA" finds nothing here and
    // succeeds only through the language part that firstCandidate tries last.
    if (name == kUkrainian)
        return &ukrainian();
    if (name == kRussian)
        return &russian();
    return nullptr;
}

// The fields are read and written without a lock, so loads and lookups belong on one thread.
struct TextsState {
    std::optional<QString> currentName;
    // Registered catalogues by name; empty until the first load that finds one.
    std::map<QString, const Catalogue*> registered;
    // The last name looked up and what it found, so repeated lookups skip the search.
    std::optional<QString> lastName;
    // Null together with a set lastName is a remembered miss: lookup then gives the default text
    // without searching again.
    const Catalogue* lastCatalogue = nullptr;
    Listeners<> listeners;
};

TextsState& state() {
    static TextsState s;
    return s;
}

// The part before the first separator, lower-cased.
QString languagePart(const QString& name) {
    qsizetype end = name.size();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'-' || name[i] == u'_') {
            end = i;
            break;
        }
    }
    return name.left(end).toLower();
}

// Tries the name, its canonical form and its language part, in that order.
template <typename Accept>
std::optional<QString> firstCandidate(const QString& name, Accept accept) {
    // For "ru-ru" the candidates are "ru-ru", "ru_RU" and "ru": the plain language comes last, so
    // a more specific name wins where one is accepted.
    const QString candidates[] = {name, AppLocalizations::canonicalizedLocale(name),
                                  languagePart(name)};
    for (const QString& candidate : candidates)
        if (accept(candidate))
            return candidate;
    return std::nullopt;
}

// Searches just the catalogues that a load has registered, so before the first load it finds
// nothing. "ru_RU" reaches the entry "ru" through its language part.
const Catalogue* registeredCatalogue(const QString& name) {
    const auto& registered = state().registered;
    const auto found = firstCandidate(name, [&](const QString& candidate) {
        return registered.find(candidate) != registered.end();
    });
    return found ? registered.at(*found) : nullptr;
}

// Current language codes of the deprecated language subtags of the language-subtag registry.
// Looks odd, keep it: two languages need none of it, but the delegate's isSupported compares
// through the whole registry's mapping, and test_l10n checks it ("iw" is "he").
const QHash<QString, QString>& deprecatedLanguageCodes() {
    static const QHash<QString, QString> codes{
        {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
        {QStringLiteral("aam"), QStringLiteral("aas")},
        {QStringLiteral("adp"), QStringLiteral("dz")},
        {QStringLiteral("aue"), QStringLiteral("ktz")},
        {QStringLiteral("ayx"), QStringLiteral("nun")},
        {QStringLiteral("bgm"), QStringLiteral("bcg")},
        {QStringLiteral("bjd"), QStringLiteral("drl")},
        {QStringLiteral("ccq"), QStringLiteral("rki")},
        {QStringLiteral("cjr"), QStringLiteral("mom")},
        {QStringLiteral("cka"), QStringLiteral("cmr")},
        {QStringLiteral("cmk"), QStringLiteral("xch")},
        {QStringLiteral("coy"), QStringLiteral("pij")},
        {QStringLiteral("cqu"), QStringLiteral("quh")},
        {QStringLiteral("drh"), QStringLiteral("khk")},
        {QStringLiteral("drw"), QStringLiteral("prs")},
        {QStringLiteral("gav"), QStringLiteral("dev")},
        {QStringLiteral("gfx"), QStringLiteral("vaj")},
        {QStringLiteral("ggn"), QStringLiteral("gvr")},
        {QStringLiteral("gti"), QStringLiteral("nyc")},
        {QStringLiteral("guv"), QStringLiteral("duz")},
        {QStringLiteral("hrr"), QStringLiteral("jal")},
        {QStringLiteral("ibi"), QStringLiteral("opa")},
        {QStringLiteral("ilw"), QStringLiteral("gal")},
        {QStringLiteral("jeg"), QStringLiteral("oyb")},
        {QStringLiteral("kgc"), QStringLiteral("tdf")},
        {QStringLiteral("kgh"), QStringLiteral("kml")},
        {QStringLiteral("koj"), QStringLiteral("kwv")},
        {QStringLiteral("krm"), QStringLiteral("bmf")},
        {QStringLiteral("ktr"), QStringLiteral("dtp")},
        {QStringLiteral("kvs"), QStringLiteral("gdj")},
        {QStringLiteral("kwq"), QStringLiteral("yam")},
        {QStringLiteral("kxe"), QStringLiteral("tvd")},
        {QStringLiteral("kzj"), QStringLiteral("dtp")},
        {QStringLiteral("kzt"), QStringLiteral("dtp")},
        {QStringLiteral("lii"), QStringLiteral("raq")},
        {QStringLiteral("lmm"), QStringLiteral("rmx")},
        {QStringLiteral("meg"), QStringLiteral("cir")},
        {QStringLiteral("mst"), QStringLiteral("mry")},
        {QStringLiteral("mwj"), QStringLiteral("vaj")},
        {QStringLiteral("myt"), QStringLiteral("mry")},
        {QStringLiteral("nad"), QStringLiteral("xny")},
        {QStringLiteral("ncp"), QStringLiteral("kdz")},
        {QStringLiteral("nnx"), QStringLiteral("ngv")},
        {QStringLiteral("nts"), QStringLiteral("pij")},
        {QStringLiteral("oun"), QStringLiteral("vaj")},
        {QStringLiteral("pcr"), QStringLiteral("adx")},
        {QStringLiteral("pmc"), QStringLiteral("huw")},
        {QStringLiteral("pmu"), QStringLiteral("phr")},
        {QStringLiteral("ppa"), QStringLiteral("bfy")},
        {QStringLiteral("ppr"), QStringLiteral("lcq")},
        {QStringLiteral("pry"), QStringLiteral("prt")},
        {QStringLiteral("puz"), QStringLiteral("pub")},
        {QStringLiteral("sca"), QStringLiteral("hle")},
        {QStringLiteral("skk"), QStringLiteral("oyb")},
        {QStringLiteral("tdu"), QStringLiteral("dtp")},
        {QStringLiteral("thc"), QStringLiteral("tpo")},
        {QStringLiteral("thx"), QStringLiteral("oyb")},
        {QStringLiteral("tie"), QStringLiteral("ras")},
        {QStringLiteral("tkk"), QStringLiteral("twm")},
        {QStringLiteral("tlw"), QStringLiteral("weo")},
        {QStringLiteral("tmp"), QStringLiteral("tyj")},
        {QStringLiteral("tne"), QStringLiteral("kak")},
        {QStringLiteral("tnf"), QStringLiteral("prs")},
        {QStringLiteral("tsf"), QStringLiteral("taj")},
        {QStringLiteral("uok"), QStringLiteral("ema")},
        {QStringLiteral("xba"), QStringLiteral("cax")},
        {QStringLiteral("xia"), QStringLiteral("acn")},
        {QStringLiteral("xkh"), QStringLiteral("waw")},
        {QStringLiteral("xsj"), QStringLiteral("suj")},
        {QStringLiteral("ybd"), QStringLiteral("rki")},
        {QStringLiteral("yma"), QStringLiteral("lrr")},
        {QStringLiteral("ymt"), QStringLiteral("mtm")},
        {QStringLiteral("yos"), QStringLiteral("zom")},
        {QStringLiteral("yuu"), QStringLiteral("yug")},
    };
    return codes;
}

// One step is enough, since no replacement in the table is itself a deprecated key. A code the
// table doesn't hold comes back unchanged: "uk" stays "uk".
QString currentLanguageCode(const QString& code) {
    return deprecatedLanguageCodes().value(code, code);
}

} // namespace

// Splits at the first separator only and keeps the case: "uk_UA" gives "uk" and "UA", while
// "zh_Hant_TW" gives "zh" and "Hant_TW", so the second part may hold more than a country.
AppLocale AppLocale::fromName(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] == u'-' || name[i] == u'_')
            return {name.left(i), name.mid(i + 1)};
    return {name, std::nullopt};
}

// territoryToCode gives an empty string for AnyTerritory, so the country code is then set but
// empty; toString treats that like no country.
AppLocale AppLocale::fromQLocale(const QLocale& locale) {
    return {QLocale::languageToCode(locale.language()),
            QLocale::territoryToCode(locale.territory())};
}

QString AppLocale::toString() const {
    if (!countryCode || countryCode->isEmpty())
        return languageCode;
    return languageCode + u'_' + *countryCode;
}

QString AppLocalizations::canonicalizedLocale(const QString& name) {
    // Names of up to four characters pass unchanged. The check also keeps the reads of positions 2
    // and 3 below within the name.
    if (name.size() <= 4)
        return name;
    qsizetype separator = -1;
    for (qsizetype i : {2, 3}) {
        if (name[i] == u'-' || name[i] == u'_') {
            separator = i;
            break;
        }
    }
    if (separator < 0)
        return name;
    QString rest = name.mid(separator + 1);
    // A rest shorter than four characters is put in capitals, so "uk-ua" becomes "uk_UA"; a longer
    // one keeps its case, so "zh-Hans" becomes "zh_Hans".
    if (rest.size() < 4)
        rest = rest.toUpper();
    return name.left(separator) + u'_' + rest;
}

// A locale without a catalogue is accepted too: "en_US" becomes the current name and, as nothing
// registered fits it, the accessors give Ukrainian.
AppLocalizations AppLocalizations::loadNow(const AppLocale& locale) {
    auto& s = state();
    const QString name = canonicalizedLocale(locale.toString());
    // Compared in canonical form, so loading "uk-UA" while "uk_UA" is current is no change and
    // tells no listener.
    bool changed = s.currentName != name;

    const auto matched = firstCandidate(locale.toString(), [](const QString& candidate) {
        return catalogueNamed(candidate) != nullptr;
    });
    if (matched) {
        const Catalogue* catalogue = catalogueNamed(*matched);
        // Just "uk" and "ru" can match, and each is its own canonical form, so the second pass
        // finds the key taken and adds nothing. A first load of "ru_RU" registers "ru" alone.
        for (const QString& key : {*matched, canonicalizedLocale(*matched)}) {
            if (s.registered.emplace(key, catalogue).second) {
                // A name looked up before may find this catalogue now.
                s.lastName.reset();
                s.lastCatalogue = nullptr;
                changed = true;
            }
        }
    }
    // Stored before the listeners are told, because a listener that reads its texts again gets
    // them through this name.
    s.currentName = name;

    if (changed)
        s.listeners.notify();
    return AppLocalizations();
}

// A QCoro::Task starts at once and this body never waits, so the language has already switched
// when the caller receives the task.
QCoro::Task<AppLocalizations> AppLocalizations::load(AppLocale locale) {
    co_return loadNow(locale);
}

QCoro::Task<AppLocalizations> AppLocalizations::load(QString localeName) {
    co_return loadNow(AppLocale::fromName(localeName));
}

QCoro::Task<AppLocalizations> AppLocalizations::load(QLocale locale) {
    co_return loadNow(AppLocale::fromQLocale(locale));
}

// Gives a null string before the first load, although lookup works with "en_US" until then.
QString AppLocalizations::currentLocaleName() {
    return state().currentName.value_or(QString());
}

const QList<AppLocale>& AppLocalizations::supportedLocales() {
    static const QList<AppLocale> locales{{kUkrainian, std::nullopt}, {kRussian, std::nullopt}};
    return locales;
}

// Stays Ukrainian whatever is loaded, matching the default text that each accessor hands to
// lookup.
AppLocale AppLocalizations::textsLocale() {
    return {kUkrainian, std::nullopt};
}

QString AppLocalizations::lookup(const QString& key, const QString& defaultText) {
    auto& s = state();
    const QString name = s.currentName.value_or(QStringLiteral("en_US"));
    if (s.lastName != name) {
        s.lastCatalogue = registeredCatalogue(name);
        s.lastName = name;
    }
    if (!s.lastCatalogue)
        return defaultText;
    const auto it = s.lastCatalogue->constFind(key);
    return it == s.lastCatalogue->constEnd() ? defaultText : it.value();
}

int AppLocalizations::addChangeListener(std::function<void()> listener) {
    return state().listeners.add(std::move(listener));
}

void AppLocalizations::removeChangeListener(int id) {
    state().listeners.remove(id);
}

// Defines one member function per text, named after its key. The Russian column goes unused here,
// since Russian texts are reached through the catalogue alone.
#define VELMORA_TEXT_ACCESSOR(key, ukrainian, russian)                                             \
    QString AppLocalizations::key() const {                                                        \
        return lookup(QStringLiteral(#key), QStringLiteral(ukrainian));                            \
    }
VELMORA_TEXTS(VELMORA_TEXT_ACCESSOR)
#undef VELMORA_TEXT_ACCESSOR

bool AppLocalizationDelegate::isSupported(const AppLocale& locale) const {
    // Both sides are mapped, so a deprecated and a current code of one language compare equal. The
    // country plays no part, so "uk_PL" is supported like "uk"; the case of the code does count.
    const QString language = currentLanguageCode(locale.languageCode);
    for (const AppLocale& supported : supportedLocales())
        if (currentLanguageCode(supported.languageCode) == language)
            return true;
    return false;
}

bool AppLocalizationDelegate::isSupported(const QLocale& locale) const {
    return isSupported(AppLocale::fromQLocale(locale));
}

// Changes the same shared state as AppLocalizations::load. isSupported isn't consulted, so a
// locale it would refuse can still become the current one.
QCoro::Task<AppLocalizations> AppLocalizationDelegate::load(AppLocale locale) const {
    co_return AppLocalizations::loadNow(locale);
}
