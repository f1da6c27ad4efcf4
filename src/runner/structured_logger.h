#pragma once

#include <QList>
#include <QString>
#include <utility>

// The structured logger built by the first start-up step: level-tagged lines with optional
// fields, printed through Qt's debug output (which the log capture region turns into info
// messages). Default settings: every level, no fields of its own.
class StructuredLogger {
public:
    enum class Level { Verbose, Debug, Info, Warning, Error };

    struct Settings {
        Level minimumLevel = Level::Verbose;
    };

    StructuredLogger() = default;
    explicit StructuredLogger(Settings settings)
        : settings_(settings) {}

    const Settings& settings() const { return settings_; }

    // Prints "[LEVEL] message" and the fields as " key=value" pairs.
    void log(Level level, const QString& message,
             const QList<std::pair<QString, QString>>& fields = {}) const;

private:
    Settings settings_;
};
