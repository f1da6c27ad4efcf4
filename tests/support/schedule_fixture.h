#pragma once

#include "home/schedule_list_model.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

// A schedule list for the QML tests, filled the way the view model fills it: `load` takes a day's
// entries as {name, startTime} maps in file order (a missing or null field is an absent text).
class ScheduleFixture : public ScheduleListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScheduleFixture)

public:
    using ScheduleListModel::ScheduleListModel;

    Q_INVOKABLE void load(const QVariantList& entries) {
        const auto text = [](const QVariantMap& entry, const QString& key) {
            const QVariant value = entry.value(key);
            return value.isNull() ? std::optional<QString>() : value.toString();
        };
        auto day = std::make_shared<QList<Timeline>>();
        for (const QVariant& item : entries) {
            const QVariantMap entry = item.toMap();
            day->append(Timeline(text(entry, QStringLiteral("name")),
                                 text(entry, QStringLiteral("startTime")), std::nullopt));
        }
        setEntries(std::move(day));
    }
};
