/*
 * Keeps a day's entries as rows in reverse file order and serves them to QML by role. New entries
 * pass two filters, the same list and then equal rows, before the model resets.
 */
#include "home/schedule_list_model.h"

#include <utility>

ScheduleListModel::ScheduleListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void ScheduleListModel::setEntries(const TimelineInfo::Entries& entries) {
    // States copied from one another hand out the very same list.
    if (entries == shown_ && entries)
        return;
    shown_ = entries;
    QList<Row> rows;
    if (entries) {
        rows.reserve(entries->size());
        for (auto it = entries->crbegin(); it != entries->crend(); ++it)
            rows.append({it->name().value_or(QString()), it->startTime().value_or(QString())});
    }
    show(std::move(rows));
}

void ScheduleListModel::show(QList<Row> rows) {
    if (rows == rows_)
        return;
    // Compared before the move below replaces the old rows. The signal follows the reset, so a
    // listener that reads count gets the new number.
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int ScheduleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ScheduleListModel::data(const QModelIndex& index, int role) const {
    // Refuses a row past the end or an index of another model, which keeps at() within range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_.at(index.row());
    switch (role) {
    case NameRole:
        return row.name;
    case StartTimeRole:
        return row.startTime;
    default:
        return {};
    }
}

QHash<int, QByteArray> ScheduleListModel::roleNames() const {
    return {{NameRole, "name"}, {StartTimeRole, "startTime"}};
}
