// The program as a screen reader meets it, against the demo station: its controls read through
// the accessibility bus with the real AT-SPI client (atspi_probe.py, in the system's python3),
// and every control worked through its accessible action alone. The test runs on a private
// session bus (dbus-run-session) and starts the accessibility bus on it itself.
#include "support/e2e_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

namespace {

constexpr int kStartMs = 60000; // a cold start under Xvfb and llvmpipe, generously

// One object as the screen reader hears it.
struct Heard {
    QString role;
    QString name;
    QString description;
    QStringList states;
    QStringList actions;
    QString group; // the name of the nearest named object around it

    bool operator==(const Heard&) const = default;
    QString line() const {
        return QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
            .arg(role, name, description, states.join(QLatin1Char(',')),
                 actions.join(QLatin1Char(',')), group);
    }
};

QString lines(const QList<Heard>& heard) {
    QStringList out;
    for (const Heard& h : heard)
        out << h.line();
    return out.join(QLatin1Char('\n'));
}

QStringList strings(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

// Everything the program shows on the accessibility bus, but the application and its window.
QList<Heard> tree(qint64 pid) {
    const QByteArray out = E2eSession::run(
        QStringLiteral(VELMORA_SYSTEM_PYTHON),
        {QStringLiteral(VELMORA_ATSPI_PROBE), QStringLiteral("tree"), QString::number(pid)}, 30000);
    QList<Heard> heard;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty() || o.value(QLatin1String("depth")).toInt() < 2)
            continue;
        heard << Heard{o.value(QLatin1String("role")).toString(),
                       o.value(QLatin1String("name")).toString(),
                       o.value(QLatin1String("description")).toString(),
                       strings(o.value(QLatin1String("states"))),
                       strings(o.value(QLatin1String("actions"))),
                       o.value(QLatin1String("group")).toString()};
    }
    return heard;
}

// Does a control's accessible action, as a screen reader's command does.
bool act(qint64 pid, const QString& role, const QString& name, const QString& action) {
    const QByteArray out =
        E2eSession::run(QStringLiteral(VELMORA_SYSTEM_PYTHON),
                        {QStringLiteral(VELMORA_ATSPI_PROBE), QStringLiteral("act"),
                         QString::number(pid), role, name, action},
                        30000);
    return out.trimmed() == "done";
}

QList<Heard> withRole(const QList<Heard>& heard, const QString& role) {
    QList<Heard> out;
    for (const Heard& h : heard)
        if (h.role == role)
            out << h;
    return out;
}

Heard find(const QList<Heard>& heard, const QString& role, const QString& name) {
    for (const Heard& h : heard)
        if (h.role == role && h.name == name)
            return h;
    return {};
}

const QStringList kFocusable{QStringLiteral("focusable")};
const QStringList kPress{QStringLiteral("Press"), QStringLiteral("SetFocus")};
const QString kHeading = QStringLiteral("Велмора радіо");
const QString kTitle = QStringLiteral("Ранкова Ріка — Світло над містом");

// The Home tab of the maximized (landscape) window, paused, in reading order.
QList<Heard> homeTable(const QString& face, bool best) {
    const QString group = QStringLiteral("Велмора");
    const QString writeTo = QStringLiteral("Написати в ефір");
    QList<Heard> table{
        {QStringLiteral("heading"), kHeading, {}, {}, {}, group},
        {QStringLiteral("link"), QStringLiteral("Сайт радіо"), QStringLiteral(VELMORA_STATION_SITE),
         kFocusable, kPress, group},
        // The title: one label (the bridge lets a screen reader move its focus to a text).
        {QStringLiteral("label"), kTitle, {}, kFocusable, {QStringLiteral("SetFocus")}, group},
        {QStringLiteral("push button"), face, {}, kFocusable, kPress, group},
        {QStringLiteral("panel"), writeTo, {}, {}, {}, group},
    };
    for (const char* messenger : {"Telegram", "Viber", "WhatsApp"}) {
        const QString name = QString::fromLatin1(messenger);
        table << Heard{QStringLiteral("push button"),
                       name,
                       QStringLiteral("Відкрити ") + name,
                       kFocusable,
                       kPress,
                       writeTo};
    }
    QStringList switchStates = kFocusable;
    if (best)
        switchStates.prepend(QStringLiteral("checked"));
    table << Heard{QStringLiteral("check box"),
                   QStringLiteral("Висока якість"),
                   {},
                   switchStates,
                   {QStringLiteral("Toggle"), QStringLiteral("Press"), QStringLiteral("SetFocus")},
                   group}
          << Heard{QStringLiteral("page tab list"), {}, {}, {}, {}, group}
          << Heard{QStringLiteral("page tab"),
                   QStringLiteral("Головна"),
                   {},
                   {QStringLiteral("focusable"), QStringLiteral("selected")},
                   {QStringLiteral("SetFocus"), QStringLiteral("Press")},
                   group}
          << Heard{QStringLiteral("page tab"),
                   QStringLiteral("Плейлист"),
                   {},
                   kFocusable,
                   {QStringLiteral("SetFocus"), QStringLiteral("Press")},
                   group};
    return table;
}

// A schedule row as heard: its start time and its name, today's first one marked as playing.
const QRegularExpression kRow(QStringLiteral("^(Зараз грає: )?\\d\\d:\\d\\d \\S.*$"));

QStringList rowNames(const QList<Heard>& heard) {
    QStringList names;
    for (const Heard& h : withRole(heard, QStringLiteral("list item")))
        names << h.name;
    return names;
}

QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestE2eAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "needs a session bus: run it under dbus-run-session");
        // The accessibility bus of this session, as a desktop starts it for its screen reader.
        bus_.start(QStringLiteral(VELMORA_ATSPI_BUS_LAUNCHER),
                   {QStringLiteral("--launch-immediately")});
        QVERIFY(bus_.waitForStarted(5000));
        QVERIFY(eventually(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    QStringLiteral("org.a11y.Bus"));
            },
            10000));
    }

    void cleanupTestCase() {
        bus_.terminate();
        if (!bus_.waitForFinished(5000))
            bus_.kill();
    }

    // The tree a screen reader reads, and each control pressed through its action: play is
    // heard, the quality switch asks for the other stream, the tabs and days show their rows,
    // the links reach the desktop's opener.
    void everyControlWorksThroughItsAction() {
        E2eSession session;
        QVERIFY2(session.startStation({QStringLiteral("--title-period"), QStringLiteral("600")}),
                 qPrintable(session.station().output()));
        QVERIFY(session.station().control(QStringLiteral("/control/title?text=") +
                                          QString::fromUtf8(QUrl::toPercentEncoding(kTitle))));
        // The desktop's opener, standing in for a browser: it notes what it was asked to open.
        const QString opened = session.homePath() + QStringLiteral("/opened.txt");
        const QString bin = session.homePath() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(bin));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(opened).toUtf8());
        opener.close();
        QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
        session.setPlayerVariable(QStringLiteral("PATH"),
                                  bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        session.setPlayerVariable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                                  QStringLiteral("1"));
        QVERIFY(session.startPlayer());
        const qint64 pid = session.player().processId();
        QVERIFY2(eventually([&] { return E2eSession::face(session.windowShot()) == Face::Play; },
                            kStartMs),
                 qPrintable(session.playerOutput()));

        // Home, as heard: each control once, with its role, name, states and actions.
        QList<Heard> heard;
        const QList<Heard> paused = homeTable(QStringLiteral("Грати"), true);
        const bool heardAsExpected =
            eventually([&] { return (heard = tree(pid)) == paused; }, 20000);
        if (!heardAsExpected)
            qInfo().noquote() << "heard:\n" + lines(heard) + "\nexpected:\n" + lines(paused);
        QVERIFY(heardAsExpected);

        // Press play: heard in the sink; the face's name turns to pause.
        QVERIFY(session.startRecording());
        QVERIFY(act(pid, QStringLiteral("push button"), QStringLiteral("Грати"),
                    QStringLiteral("Press")));
        E2E_VERIFY_AUDIBLE(session);
        QVERIFY(eventually(
            [&] {
                return !find(tree(pid), QStringLiteral("push button"), QStringLiteral("Пауза"))
                            .role.isEmpty();
            },
            10000));

        // Toggle the quality: the low stream is asked for and the switch reads as off; Press
        // turns it back on.
        const QString low = QStringLiteral("/stream/low.mp3");
        const QString quality = QStringLiteral("Висока якість");
        QVERIFY(session.requests(low).isEmpty());
        QVERIFY(act(pid, QStringLiteral("check box"), quality, QStringLiteral("Toggle")));
        QVERIFY(eventually([&] { return !session.requests(low).isEmpty(); }, 15000));
        QVERIFY(eventually(
            [&] {
                return find(tree(pid), QStringLiteral("check box"), quality).states == kFocusable;
            },
            10000));
        QVERIFY(act(pid, QStringLiteral("check box"), quality, QStringLiteral("Press")));
        QVERIFY(eventually(
            [&] {
                return find(tree(pid), QStringLiteral("check box"), quality)
                    .states.contains(QStringLiteral("checked"));
            },
            10000));

        // The site and the messengers, each opened through its Press.
        QVERIFY(act(pid, QStringLiteral("link"), QStringLiteral("Сайт радіо"),
                    QStringLiteral("Press")));
        for (const char* messenger : {"Telegram", "Viber", "WhatsApp"})
            QVERIFY(act(pid, QStringLiteral("push button"), QString::fromLatin1(messenger),
                        QStringLiteral("Press")));
        const QStringList addresses{QStringLiteral(VELMORA_STATION_SITE),
                                    QStringLiteral("https://example.org/velmora/telegram"),
                                    QStringLiteral("https://example.org/velmora/viber"),
                                    QStringLiteral("https://example.org/velmora/whatsapp")};
        QVERIFY2(eventually([&] { return linesOf(opened) == addresses; }, 10000),
                 qPrintable(linesOf(opened).join(QLatin1Char(' '))));

        // Press the Schedule tab: it is the selected one, the days are a group of radio buttons
        // with today's checked, and today's rows are in the tree.
        QVERIFY(act(pid, QStringLiteral("page tab"), QStringLiteral("Плейлист"),
                    QStringLiteral("Press")));
        QVERIFY2(eventually(
                     [&] {
                         heard = tree(pid);
                         return find(heard, QStringLiteral("page tab"), QStringLiteral("Плейлист"))
                                    .states.contains(QStringLiteral("selected")) &&
                                !rowNames(heard).isEmpty();
                     },
                     20000),
                 qPrintable(lines(heard)));
        const QList<Heard> days = withRole(heard, QStringLiteral("radio button"));
        QVERIFY2(days.size() >= 2, qPrintable(lines(heard)));
        const Heard today = days.constFirst();
        QCOMPARE(today.name, QStringLiteral("СЬОГОДНІ"));
        QCOMPARE(today.group, QStringLiteral("Дні"));
        QVERIFY(today.states.contains(QStringLiteral("checked")));
        for (const Heard& day : days.mid(1)) {
            QCOMPARE(day.group, QStringLiteral("Дні"));
            QVERIFY2(!day.states.contains(QStringLiteral("checked")), qPrintable(day.line()));
        }
        QCOMPARE(find(heard, QStringLiteral("list"), QStringLiteral("СЬОГОДНІ")).role,
                 QStringLiteral("list"));
        const QStringList todayRows = rowNames(heard);
        QVERIFY2(todayRows.constFirst().startsWith(QStringLiteral("Зараз грає: ")),
                 qPrintable(todayRows.join(QLatin1Char('\n'))));
        for (const QString& row : todayRows)
            QVERIFY2(kRow.match(row).hasMatch(), qPrintable(row));
        // No row is read twice (a row's texts are part of its name).
        QVERIFY2(withRole(heard, QStringLiteral("label")).isEmpty(), qPrintable(lines(heard)));

        // Press the day before: it is checked, today is not, and the list holds its rows.
        const QString yesterday = days.at(1).name;
        QVERIFY(act(pid, QStringLiteral("radio button"), yesterday, QStringLiteral("Press")));
        QVERIFY2(eventually(
                     [&] {
                         heard = tree(pid);
                         return find(heard, QStringLiteral("radio button"), yesterday)
                                    .states.contains(QStringLiteral("checked")) &&
                                !find(heard, QStringLiteral("list"), yesterday).role.isEmpty() &&
                                !rowNames(heard).isEmpty();
                     },
                     20000),
                 qPrintable(lines(heard)));
        QVERIFY(!find(heard, QStringLiteral("radio button"), QStringLiteral("СЬОГОДНІ"))
                     .states.contains(QStringLiteral("checked")));
        const QStringList earlierRows = rowNames(heard);
        QVERIFY(earlierRows != todayRows);
        for (const QString& row : earlierRows) {
            QVERIFY2(kRow.match(row).hasMatch(), qPrintable(row));
            QVERIFY2(!row.startsWith(QStringLiteral("Зараз грає")), qPrintable(row));
        }

        // A day that does not come: its list is heard busy, without rows.
        QVERIFY(session.station().control(QStringLiteral("/control/fault/hang?path=/schedule/")));
        const QString stuck = days.at(2).name;
        QVERIFY(act(pid, QStringLiteral("radio button"), stuck, QStringLiteral("Press")));
        QVERIFY2(eventually(
                     [&] {
                         heard = tree(pid);
                         return find(heard, QStringLiteral("list"), stuck).states ==
                                    QStringList{QStringLiteral("busy")} &&
                                rowNames(heard).isEmpty();
                     },
                     10000),
                 qPrintable(lines(heard)));
        QVERIFY(session.station().control(QStringLiteral("/control/fault/none")));

        // And back Home through its tab.
        QVERIFY(act(pid, QStringLiteral("page tab"), QStringLiteral("Головна"),
                    QStringLiteral("Press")));
        QVERIFY(eventually(
            [&] {
                return find(tree(pid), QStringLiteral("page tab"), QStringLiteral("Головна"))
                    .states.contains(QStringLiteral("selected"));
            },
            10000));
        // Space, with no control focused, pauses as the face would.
        QVERIFY(session.keys({QStringLiteral("space")}));
        QVERIFY(eventually(
            [&] {
                return !find(tree(pid), QStringLiteral("push button"), QStringLiteral("Грати"))
                            .role.isEmpty();
            },
            10000));
        E2E_VERIFY_SILENT(session);
        session.stopPlayer();
    }

private:
    QProcess bus_;
};

QTEST_MAIN(TestE2eAccessibility)
#include "test_e2e_accessibility.moc"
