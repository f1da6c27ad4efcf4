/*
 * Reads and writes single preferences through a QSettings object that lives only for one call.
 * Both getters go through `read()`, which turns an unreadable store into an invalid value, and
 * then accept either a typed value or its text form. Both setters go through `write()`, which
 * throws unless the value has reached the store.
 */
#include "platform/settings_preference_store.h"

#include "common/errors.h"
#include "common/log.h"

#include <QFile>

namespace {

QString statusText(QSettings::Status status) {
    switch (status) {
    case QSettings::NoError:
        return QStringLiteral("no error");
    case QSettings::AccessError:
        return QStringLiteral("access error");
    case QSettings::FormatError:
        return QStringLiteral("format error");
    }
    // Reached only by a value outside the enumerators above.
    return QStringLiteral("unknown error");
}

} // namespace

SettingsPreferenceStore::SettingsPreferenceStore() = default;

SettingsPreferenceStore::SettingsPreferenceStore(QString path)
    : path_(std::move(path)) {}

// The caller owns the returned object. An empty `path_`, as the default constructor leaves it,
// selects the program's own settings.
std::unique_ptr<QSettings> SettingsPreferenceStore::open() const {
    if (path_.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(path_, QSettings::IniFormat);
}

QVariant SettingsPreferenceStore::read(const QString& key) const {
    const std::unique_ptr<QSettings> settings = open();
    // Checked before the lookup, since otherwise a broken store would look just like an absent key
    // and nothing would be logged.
    if (settings->status() != QSettings::NoError) {
        Log::error(QStringLiteral("Preferences at %1 unreadable (%2): \"%3\" read as missing")
                       .arg(settings->fileName(), statusText(settings->status()), key));
        return {};
    }
    return settings->value(key);
}

QCoro::Task<std::optional<bool>> SettingsPreferenceStore::getBool(QString key) {
    const QVariant value = read(key);
    if (!value.isValid())
        co_return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        co_return value.toBool();
    // An INI file gives text back, so " TRUE " counts as true, while "1" or "yes" is logged and
    // read as missing.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        co_return true;
    if (text == QLatin1String("false"))
        co_return false;
    // The object `read()` used is already gone, so another is opened just for its file name.
    Log::error(QStringLiteral("Preference \"%1\" at %2 is not a boolean (%3): read as missing")
                   .arg(key, open()->fileName(), value.toString()));
    co_return std::nullopt;
}

QCoro::Task<std::optional<int>> SettingsPreferenceStore::getInt(QString key) {
    const QVariant value = read(key);
    if (!value.isValid())
        co_return std::nullopt;
    // The registry keeps a number as a number, an INI file as text.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
        value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong) {
        bool fits = false;
        const int number = value.toInt(&fits);
        if (fits)
            co_return number;
    } else {
        bool isNumber = false;
        // Text outside the range of int fails here too: "2147483647" is accepted, "2147483648" is
        // not.
        const int number = value.toString().trimmed().toInt(&isNumber);
        if (isNumber)
            co_return number;
    }
    Log::error(QStringLiteral("Preference \"%1\" at %2 is not a whole number (%3): read as missing")
                   .arg(key, open()->fileName(), value.toString()));
    co_return std::nullopt;
}

QCoro::Task<void> SettingsPreferenceStore::setBool(QString key, bool value) {
    write(key, value);
    // Makes this a coroutine, so an `Error` from `write()` is kept in the task and rethrown to
    // whoever awaits it.
    co_return;
}

QCoro::Task<void> SettingsPreferenceStore::setInt(QString key, int value) {
    write(key, value);
    co_return;
}

void SettingsPreferenceStore::write(const QString& key, const QVariant& value) {
    std::unique_ptr<QSettings> settings = open();
    if (settings->status() == QSettings::FormatError) {
        // QSettings never writes over a file it couldn't parse: keep the damaged file beside it
        // and start afresh, or the choice could never be stored again.
        const QString damaged = settings->fileName();
        const QString kept = damaged + QStringLiteral(".damaged");
        settings.reset();
        // QFile::rename doesn't overwrite, so an earlier damaged copy has to go first; only the
        // latest one is kept.
        QFile::remove(kept);
        if (!QFile::rename(damaged, kept))
            throw Error(
                QStringLiteral("Could not move the damaged preferences %1 aside").arg(damaged));
        Log::error(QStringLiteral("Damaged preferences moved to %1").arg(kept));
        settings = open();
    }
    settings->setValue(key, value);
    // `setValue()` alone may leave the change in memory. Syncing writes it out now, so that the
    // status below reflects a failed write.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw Error(QStringLiteral("Could not store the preference \"%1\" at %2 (%3)")
                        .arg(key, settings->fileName(), statusText(settings->status())));
}
