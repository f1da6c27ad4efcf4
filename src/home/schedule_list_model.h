#pragma once

#include "home/home_state.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The selected day's entries as the schedule list shows them: the latest entry first. Each row
// has the roles `name` and `startTime` (an absent text reads as empty). The model resets only when
// the rows it would show change, so a new state that carries the same entries (the title poll)
// leaves the list, its delegates and its scroll position alone.
class ScheduleListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The view model's schedule.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, StartTimeRole };

    explicit ScheduleListModel(QObject* parent = nullptr);

    // The entries of a day in file order; null (nothing loaded) shows no rows.
    void setEntries(const TimelineInfo::Entries& entries);

    int count() const { return int(rows_.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Row {
        QString name;
        QString startTime;
        friend bool operator==(const Row&, const Row&) = default;
    };
    // `rows` latest first.
    void show(QList<Row> rows);

    QList<Row> rows_;
    TimelineInfo::Entries shown_;
};
