/*
 * Shortens type names for display and words the failed-lookup error.
 */
#include "runner/dependency.h"

QString Dependency::shortTypeName(const std::type_info& type) {
    const QString name = readableTypeName(type.name());
    // In a::B<c::D> the last :: lies inside the arguments; cutting there would leave D>.
    if (name.contains(u'<'))
        return name;
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

MissingElementError::MissingElementError(const QString& typeName)
    : Error(QStringLiteral("No element (no dependency of type %1)").arg(typeName)) {}
