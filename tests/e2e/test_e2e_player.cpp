// Scenarios of a listener's session, judged by what the station is asked: start-up reads the
// configuration and polls the title, the server going away and coming back, a configuration
// that is not JSON.
#include "support/e2e_session.h"

#include <QTest>

namespace {

QList<qint64> gaps(const QList<StationRequest>& requests) {
    QList<qint64> list;
    for (qsizetype i = 1; i < requests.size(); ++i)
        list << requests[i].ms - requests[i - 1].ms;
    return list;
}

QString describe(const QList<StationRequest>& requests) {
    QStringList lines;
    for (const StationRequest& r : requests)
        lines << QStringLiteral("%1 ms %2 %3").arg(r.ms).arg(r.target).arg(r.status);
    return lines.join(QLatin1Char('\n'));
}

constexpr int kStartMs = 60000; // a cold start under Xvfb and llvmpipe, generously

} // namespace

class TestE2ePlayer : public QObject {
    Q_OBJECT

private slots:
    // A cold start shows the window, reads the configuration first, then the title every 4 s.
    void coldStartShowsWindowAndPollsTitle() {
        E2eSession session;
        QVERIFY2(session.startStation(), qPrintable(session.station().output()));
        QVERIFY(session.startPlayer());
        QTRY_VERIFY_WITH_TIMEOUT(!session.mainWindow().isEmpty(), kStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(session.requests(QStringLiteral("/meta/now.json")).size() >= 4,
                                 30000);
        const QList<StationRequest> all = session.requests();
        QVERIFY2(!all.isEmpty() && all.first().target == QLatin1String("/app-config.php"),
                 qPrintable(describe(all)));
        const QList<StationRequest> polls = session.requests(QStringLiteral("/meta/now.json"));
        for (qint64 gap : gaps(polls))
            QVERIFY2(gap > 3000 && gap < 5500, qPrintable(describe(polls)));
        // The current day's schedule is read at start.
        QVERIFY(session
                    .requests(QStringLiteral("/schedule/") +
                              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                              QStringLiteral(".txt"))
                    .size() >= 1);
    }

    // A configuration labelled HTML counts as unreachable: the player asks again every 3 s and
    // reads no title, until the station serves it properly.
    void configAsHtmlIsRetried() {
        E2eSession session;
        QVERIFY2(session.startStation({QStringLiteral("--fault"), QStringLiteral("html")}),
                 qPrintable(session.station().output()));
        QVERIFY(session.startPlayer());
        QTRY_VERIFY_WITH_TIMEOUT(session.requests(QStringLiteral("/app-config.php")).size() >= 3,
                                 kStartMs);
        const QList<StationRequest> tries = session.requests(QStringLiteral("/app-config.php"));
        for (qint64 gap : gaps(tries))
            QVERIFY2(gap > 2500 && gap < 4500, qPrintable(describe(tries)));
        QVERIFY(session.requests(QStringLiteral("/meta/now.json")).isEmpty());

        QVERIFY(session.station().control(QStringLiteral("/control/fault/none")));
        QTRY_VERIFY_WITH_TIMEOUT(!session.requests(QStringLiteral("/meta/now.json")).isEmpty(),
                                 10000);
    }

    // The station going down stops the title polls; coming back, the player reads the
    // configuration again by itself and polls the title again, without a restart.
    void recoversWhenStationReturns() {
        E2eSession session;
        QVERIFY2(session.startStation(), qPrintable(session.station().output()));
        QVERIFY(session.startPlayer());
        QTRY_VERIFY_WITH_TIMEOUT(!session.requests(QStringLiteral("/meta/now.json")).isEmpty(),
                                 kStartMs);
        QVERIFY(session.station().control(QStringLiteral("/control/fault/down")));
        QTest::qWait(8000); // the station stays away a while: the player goes offline and retries
        QVERIFY(session.station().control(QStringLiteral("/control/log/clear")));
        QVERIFY(session.station().control(QStringLiteral("/control/fault/none")));
        QTRY_VERIFY_WITH_TIMEOUT(!session.requests(QStringLiteral("/meta/now.json")).isEmpty(),
                                 15000);
        const QList<StationRequest> after = session.requests();
        QVERIFY2(after.first().target == QLatin1String("/app-config.php"),
                 qPrintable(describe(after)));
        QCOMPARE(session.player().state(), QProcess::Running);
    }
};

QTEST_MAIN(TestE2ePlayer)
#include "test_e2e_player.moc"
