/*
 * Formats one line per message and drops those below the minimum level.
 */
#include "runner/structured_logger.h"

#include <QDebug>
#include <QList>

namespace {

const char* levelName(StructuredLogger::Level level) {
    switch (level) {
    case StructuredLogger::Level::Verbose:
        return "VERBOSE";
    case StructuredLogger::Level::Debug:
        return "DEBUG";
    case StructuredLogger::Level::Info:
        return "INFO";
    case StructuredLogger::Level::Warning:
        return "WARNING";
    case StructuredLogger::Level::Error:
        return "ERROR";
    }
    return "?";
}

} // namespace

void StructuredLogger::log(Level level, const QString& message,
                           const QList<std::pair<QString, QString>>& fields) const {
    // Compares by the enumerators' order: a minimum of Warning drops Info and keeps Error.
    if (level < settings_.minimumLevel)
        return;
    // Both arguments are filled in one pass, so a "%1" inside the message stays as it is.
    QString line = QStringLiteral("[%1] %2").arg(QLatin1String(levelName(level)), message);
    for (const auto& [key, value] : fields)
        line += QStringLiteral(" %1=%2").arg(key, value);
    // Without noquote the line would be printed in quotes with its special characters escaped.
    qDebug().noquote() << line;
}
