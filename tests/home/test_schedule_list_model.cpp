/*
 * Checks how a list model turns a day's schedule entries into rows. Each test hands a shared,
 * constant list to setEntries() and reads the result back through the model's roles, while a
 * QAbstractItemModelTester watches for broken model rules. The second test also counts resets and
 * count changes with signal spies; its expected totals add up from call to call, so they depend on
 * the order of those calls.
 */
#include "home/schedule_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

TimelineInfo::Entries day(std::initializer_list<Timeline> entries) {
    return std::make_shared<const QList<Timeline>>(entries);
}

Timeline entry(const char* name, const char* time) {
    return Timeline(QString::fromUtf8(name), QString::fromUtf8(time), std::nullopt);
}

// "startTime name" of each row, in list order.
QStringList rows(const ScheduleListModel& model) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        out << model.data(index, ScheduleListModel::StartTimeRole).toString() + QLatin1Char(' ') +
                   model.data(index, ScheduleListModel::NameRole).toString();
    }
    return out;
}

} // namespace

class TestScheduleListModel : public QObject {
    Q_OBJECT
private slots:
    void latestEntryFirst() {
        ScheduleListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The middle entry has neither name nor time, yet it keeps its row: both roles read as
        // empty text, which rows() shows as a lone space.
        model.setEntries(day({entry("News", "08:00"), Timeline(std::nullopt, std::nullopt, {}),
                              entry("Jazz", "09:30")}));
        QCOMPARE(rows(model), (QStringList{QStringLiteral("09:30 Jazz"), QStringLiteral(" "),
                                           QStringLiteral("08:00 News")}));
        QCOMPARE(model.roleNames().value(ScheduleListModel::NameRole), QByteArray("name"));
        QCOMPARE(model.roleNames().value(ScheduleListModel::StartTimeRole),
                 QByteArray("startTime"));
        QCOMPARE(model.property("count").toInt(), 3);
    }

    // The list resets only when what it shows changes: states copied from one another hand out
    // the same entries, and a day read again holds equal ones.
    void resetsOnlyWhenTheRowsChange() {
        ScheduleListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &ScheduleListModel::countChanged);

        const TimelineInfo::Entries first = day({entry("News", "08:00"), entry("Jazz", "09:30")});
        model.setEntries(first);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(counts.size(), 1);

        model.setEntries(first);
        // A new list object with equal entries: the pointer differs from the one before, so the
        // model has to compare contents to stay quiet here.
        model.setEntries(day({entry("News", "08:00"), entry("Jazz", "09:30")}));
        QCOMPARE(resets.size(), 1);

        model.setEntries(day({entry("News", "08:00"), entry("Blues", "09:30")}));
        QCOMPARE(resets.size(), 2);
        QCOMPARE(counts.size(), 1); // as many rows as before
        QCOMPARE(rows(model).first(), QStringLiteral("09:30 Blues"));

        // Nothing loaded: no rows.
        model.setEntries(TimelineInfo::Entries());
        // Going from two rows to none is both a third reset and a second count change.
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(resets.size(), 3);
        QCOMPARE(counts.size(), 2);
        // A null pointer and an empty list both mean no rows, so going from one to the other
        // resets nothing.
        model.setEntries(day({}));
        QCOMPARE(resets.size(), 3);
    }
};

QTEST_MAIN(TestScheduleListModel)
#include "test_schedule_list_model.moc"
