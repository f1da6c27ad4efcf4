#pragma once

#include "platform/preference_store.h"

#include <QSettings>
#include <memory>

// The preference store over QSettings: the registry on Windows, a file on Linux. A store that
// can't be read, or a value that isn't of the type asked for (a boolean, a whole number), reads
// as missing and is logged at error level; a failed write throws `Error`.
class SettingsPreferenceStore : public PreferenceStore {
public:
    // The program's own settings (organisation and application name of the application object).
    SettingsPreferenceStore();
    // An INI file at `path` (for tests).
    explicit SettingsPreferenceStore(QString path);

    QCoro::Task<std::optional<bool>> getBool(QString key) override;
    QCoro::Task<void> setBool(QString key, bool value) override;
    QCoro::Task<std::optional<int>> getInt(QString key) override;
    QCoro::Task<void> setInt(QString key, int value) override;

private:
    std::unique_ptr<QSettings> open() const;
    // The stored value, or an invalid one when there is none or the store can't be read.
    QVariant read(const QString& key) const;
    void write(const QString& key, const QVariant& value);

    QString path_;
};
