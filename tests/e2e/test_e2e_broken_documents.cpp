// The whole program against a station whose documents are broken for a while (a deploy under
// way): a test HTTP server stands on the station's address in place of the demo station and
// serves what each scenario needs.
#include "support/e2e_session.h"
#include "support/http_test_server.h"

#include <QTest>
#include <nlohmann/json.hpp>

namespace {

constexpr int kStartMs = 60000; // a cold start under Xvfb and llvmpipe, generously
// A retry period, the requests and the redraw, on a loaded machine, generously.
constexpr int kRecoverMs = 30000;

// The station's documents; its streams lead nowhere (nothing is played here). Without "send"
// the configuration does not fit its record.
QByteArray config(bool withSend) {
    using Json = nlohmann::json;
    Json doc = {{"sub_path", "sub"},
                {"url_hi", "http://127.0.0.1:9/hi.mp3"},
                {"url_low", "http://127.0.0.1:9/low.mp3"},
                {"programs", "/programs.json"},
                {"meta", "/meta.json"},
                {"social",
                 {{"Telegram", "tg://resolve?domain=velmora"},
                  {"Viber", "viber://chat?number=1"},
                  {"Whatsapp", "https://wa.me/1"}}},
                {"timeline",
                 {{"elements", Json::array({{{"date", "15.12"}, {"url", "day.txt"}}})},
                  {"path", "/days/"}}}};
    if (withSend)
        doc["send"] = "send";
    return QByteArray::fromStdString(doc.dump());
}

} // namespace

class TestE2eBrokenDocuments : public QObject {
    Q_OBJECT

private slots:
    // A configuration of the wrong shape at the first start: the window leaves its white cover
    // for Home with the offline face, and once the configuration is right it recovers by itself,
    // without a restart.
    void brokenConfigurationAtFirstStart() {
        HttpTestServer station;
        QVERIFY(station.listen(VELMORA_E2E_STATION_PORT));
        station.setAnswer("/app-config.php", HttpAnswer::json(config(false)));
        station.setAnswer("/meta.json",
                          HttpAnswer::json("{\"meta\": \"Song A\", \"time\": \"10:00:00\"}"));
        station.setAnswer("/days/day.txt",
                          HttpAnswer::text("{\"meta\": \"News\", \"time\": \"08:00:00\"}\n"));

        E2eSession session;
        QVERIFY(session.startPlayer());
        const auto offlineHome = [&] {
            const QImage shot = session.windowShot();
            return E2eSession::tabSelected(shot, place::kHomeTab) &&
                   E2eSession::face(shot) == Face::Offline;
        };
        E2E_VERIFY_SEEN(eventually(offlineHome, kStartMs), session.windowShot(), "cover",
                        "no offline face on Home: " + session.playerOutput());
        const qint64 process = session.player().processId();

        station.setAnswer("/app-config.php", HttpAnswer::json(config(true)));
        E2E_VERIFY_SEEN(
            eventually([&] { return E2eSession::face(session.windowShot()) == Face::Play; },
                       kRecoverMs),
            session.windowShot(), "recovered", "no play face after the configuration was mended");
        // Online: the schedule opens.
        QVERIFY(session.click(place::kScheduleTab));
        E2E_VERIFY_SEEN(
            eventually(
                [&] { return E2eSession::tabSelected(session.windowShot(), place::kScheduleTab); },
                kRecoverMs),
            session.windowShot(), "schedule", "the Schedule tab did not open");
        QCOMPARE(session.player().state(), QProcess::Running);
        QCOMPARE(session.player().processId(), process);
    }
};

QTEST_MAIN(TestE2eBrokenDocuments)
#include "test_e2e_broken_documents.moc"
