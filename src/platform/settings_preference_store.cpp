/*
 * Keeps boolean preferences in QSettings, opening a new QSettings object for each call through
 * `open()`. Reading is lenient: an unreadable store or a value that isn't a boolean is logged and
 * treated as missing. Writing is strict: a failure throws, after an attempt to set a damaged file
 * aside.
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
    return QStringLiteral("unknown error");
}

} // namespace

SettingsPreferenceStore::SettingsPreferenceStore() = default;

SettingsPreferenceStore::SettingsPreferenceStore(QString path)
    : path_(std::move(path)) {}

// Without a path, QSettings picks its location from the application's organisation and name, so
// these must be set before the first call.
std::unique_ptr<QSettings> SettingsPreferenceStore::open() const {
    if (path_.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(path_, QSettings::IniFormat);
}

QCoro::Task<std::optional<bool>> SettingsPreferenceStore::getBool(QString key) {
    const std::unique_ptr<QSettings> settings = open();
    if (settings->status() != QSettings::NoError) {
        Log::error(QStringLiteral("Preferences at %1 unreadable (%2): \"%3\" read as missing")
                       .arg(settings->fileName(), statusText(settings->status()), key));
        co_return std::nullopt;
    }
    const QVariant value = settings->value(key);
    if (!value.isValid())
        co_return std::nullopt;
    // A value may come back as a real boolean or, once read from an INI file, as text; the text is
    // handled below. " TRUE " reads as true, while "1" is logged and read as missing.
    if (value.typeId() == QMetaType::Bool)
        co_return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        co_return true;
    if (text == QLatin1String("false"))
        co_return false;
    Log::error(QStringLiteral("Preference \"%1\" at %2 is not a boolean (%3): read as missing")
                   .arg(key, settings->fileName(), value.toString()));
    co_return std::nullopt;
}

QCoro::Task<void> SettingsPreferenceStore::setBool(QString key, bool value) {
    std::unique_ptr<QSettings> settings = open();
    // Only a format error is repaired here; other failures are left to the check after `sync`.
    if (settings->status() == QSettings::FormatError) {
        // QSettings never writes over a file it couldn't parse: keep the damaged file beside it
        // and start afresh, or the choice could never be stored again.
        const QString damaged = settings->fileName();
        const QString kept = damaged + QStringLiteral(".damaged");
        // Lets go of the file before it is renamed.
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
    // `setValue` changes only the copy in memory. `sync` writes it out and updates the status, so
    // the check must follow it.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw Error(QStringLiteral("Could not store the preference \"%1\" at %2 (%3)")
                        .arg(key, settings->fileName(), statusText(settings->status())));
    co_return;
}
