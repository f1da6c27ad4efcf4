// The real window and tray adapters on a real desktop (Xvfb, openbox, a tint2 tray host), driven
// with xdotool and wmctrl like a user would.
#include "common/custom_tray_listener.h"
#include "common/spawn.h"
#include "generated/l10n.h"
#include "platform/qt_tray_service.h"
#include "platform/qt_window_service.h"
#include "support/fake_services.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

bool runTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString windowIdText(const QWindow& window) {
    return QStringLiteral("0x%1").arg(window.winId(), 0, 16);
}

// Runs a task to its end; true when it ended without a failure.
bool finish(QCoro::Task<void> task) {
    return runTask(std::move(task), 10000).succeeded();
}

WindowOptions startOptions() {
    WindowOptions o;
    o.center = true;
    o.minimumSize = QSize(360, 480);
    o.title = QStringLiteral("Велмора");
    return o;
}

// The program's start-up of its window: shown when ready, then exposed on the desktop.
bool startUp(QtWindowService& service, QQuickWindow& window) {
    QtWindowService* s = &service;
    return finish(service.showWhenReady(startOptions(), [s] { spawn(s->show()); })) &&
           QTest::qWaitForWindowExposed(&window);
}

} // namespace

class TestDesktopAdapters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useTestStandardPaths();
        // The tray host may still be starting.
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void windowComesUpCentredWithItsMinimumSize_data() {
        QTest::addColumn<int>("leftIn"); // 0 normal, 1 maximized, 2 full screen, 3 minimized
        QTest::newRow("normal") << 0;
        QTest::newRow("left maximized") << 1;
        QTest::newRow("left full screen") << 2;
        QTest::newRow("left minimized") << 3;
    }
    void windowComesUpCentredWithItsMinimumSize() {
        QFETCH(int, leftIn);
        QQuickWindow window;
        window.resize(300, 200); // smaller than the minimum
        window.setFlag(Qt::Tool, true);
        if (leftIn == 1)
            window.showMaximized();
        else if (leftIn == 2)
            window.showFullScreen();
        else if (leftIn == 3)
            window.showMinimized();
        if (leftIn == 1) // the window manager has put it so
            QTRY_VERIFY(window.isExposed() && window.width() > 1000);
        else if (leftIn == 2)
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        else if (leftIn == 3)
            QTest::qWait(300); // the window manager iconifies it; nothing here tells when
        QtWindowService service(&window);
        QVERIFY(startUp(service, window));
        QTRY_COMPARE(window.windowStates(), Qt::WindowStates(Qt::WindowNoState));

        QCOMPARE(window.title(), QStringLiteral("Велмора"));
        QCOMPARE(window.minimumSize(), QSize(360, 480));
        // A window of the normal type (a taskbar button), with its title bar. The window types
        // share bits: a window whose tool type was cleared bit by bit has no type at all, which
        // the window manager of Windows draws without frame or title bar.
        QCOMPARE(window.flags() & Qt::WindowType_Mask, Qt::WindowFlags(Qt::Window));
        QVERIFY(window.flags() & Qt::WindowTitleHint);
        QVERIFY(!(window.flags() & Qt::FramelessWindowHint));
        if (leftIn == 0 || leftIn == 3) // grown to the minimum from its own size
            QTRY_COMPARE(window.size(), QSize(360, 480));
        else // keeps the size it had, no smaller than the minimum
            QVERIFY(window.width() >= 360 && window.height() >= 480);
        const QRect area = window.screen()->availableGeometry();
        // Centred in the free area (the window manager's frame may shift it a little).
        QTRY_VERIFY2(std::abs(window.geometry().center().x() - area.center().x()) <= 20 &&
                         std::abs(window.geometry().center().y() - area.center().y()) <= 40,
                     qPrintable(QStringLiteral("window at %1,%2 %3x%4, free area %5x%6")
                                    .arg(window.x())
                                    .arg(window.y())
                                    .arg(window.width())
                                    .arg(window.height())
                                    .arg(area.width())
                                    .arg(area.height())));
    }

    void windowMaximizesAndCannotShrinkBelowTheMinimum() {
        QQuickWindow window;
        window.resize(640, 600);
        QtWindowService service(&window);
        QVERIFY(startUp(service, window));
        QVERIFY(finish(service.maximize()));
        const QRect area = window.screen()->availableGeometry();
        QTRY_VERIFY(window.windowStates() & Qt::WindowMaximized);
        QTRY_VERIFY(window.width() >= area.width() - 10 && window.height() >= area.height() - 60);

        // The user restores it and drags it small: the window manager keeps the minimum.
        QVERIFY(runTool(QStringLiteral("wmctrl"),
                        {QStringLiteral("-i"), QStringLiteral("-r"), windowIdText(window),
                         QStringLiteral("-b"),
                         QStringLiteral("remove,maximized_vert,maximized_horz")}));
        QTRY_VERIFY(!(window.windowStates() & Qt::WindowMaximized));
        QVERIFY(
            runTool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), windowIdText(window),
                                                QStringLiteral("100"), QStringLiteral("100")}));
        QTest::qWait(500); // negative check: the window does not shrink below its minimum
        QVERIFY2(window.width() >= 360 && window.height() >= 480,
                 qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    }

    // Showing the window (the tray icon's left press, "Показати вікно") brings it back as the
    // listener left it: a maximized window stays maximized, whether it was visible or hidden in
    // the tray.
    void showKeepsAMaximizedWindowMaximized() {
        QQuickWindow window;
        window.resize(400, 500);
        QtWindowService service(&window);
        QVERIFY(startUp(service, window));
        QVERIFY(finish(service.maximize()));
        QTRY_VERIFY(window.windowStates() & Qt::WindowMaximized);
        const QSize maximized = window.size();
        QTRY_VERIFY(window.width() > 1000);

        QVERIFY(finish(service.show()));
        QTest::qWait(500); // negative check: showing it again does not undo the maximized state
        QVERIFY(window.windowStates() & Qt::WindowMaximized);
        QCOMPARE(window.size(), window.size().expandedTo(maximized));

        QVERIFY(finish(service.hide()));
        QTRY_VERIFY(!window.isVisible());
        // A listener brings it back later; by then the window manager has forgotten the hidden
        // window's state.
        QTest::qWait(500); // a while hidden
        QVERIFY(finish(service.show()));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.windowStates() & Qt::WindowMaximized);
        QTRY_VERIFY2(window.width() > 1000,
                     qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    }

    void closeRequestKeepsTheWindowWhilePrevented() {
        QQuickWindow window;
        window.resize(400, 500);
        QtWindowService service(&window);
        QVERIFY(startUp(service, window));
        QVERIFY(finish(service.setPreventClose(true)));
        QSignalSpy requests(&service, &WindowService::closeRequested);
        // A real close request, as the title bar's close button sends it.
        QVERIFY(runTool(QStringLiteral("wmctrl"),
                        {QStringLiteral("-i"), QStringLiteral("-c"), windowIdText(window)}));
        QTRY_COMPARE(requests.size(), 1);
        QVERIFY(window.isVisible());

        QVERIFY(finish(service.hide()));
        QTRY_VERIFY(!window.isVisible());
        window.showMinimized();
        QTRY_VERIFY(window.windowStates() & Qt::WindowMinimized);
        QVERIFY(finish(service.show()));
        QTRY_VERIFY(window.isVisible() && !(window.windowStates() & Qt::WindowMinimized));
    }

    // The desktop shows the tooltip on one line, with nothing hidden in it.
    void trayToolTipIsCleaned() {
        QtTrayService tray;
        QVERIFY(finish(tray.setToolTip(QString::fromUtf16(u"\u202EРадіо\u202C\r\nВелмора\u200B"))));
        QSystemTrayIcon* icon = tray.findChild<QSystemTrayIcon*>();
        QVERIFY(icon != nullptr);
        QCOMPARE(icon->toolTip(), QStringLiteral("Радіо Велмора"));
    }

    void trayIconMenuAndPresses() {
        QQuickWindow window;
        window.resize(400, 500);
        QtWindowService windowService(&window);
        QtTrayService tray;
        FakePreferenceStore preferences;
        QVERIFY(finish(windowService.ensureInitialized()));
        QVERIFY(finish(tray.setIcon(QStringLiteral("assets/images/app_icon.ico"))));
        QVERIFY(finish(tray.setToolTip(QStringLiteral("Радіо Велмора"))));
        const auto texts = AppLocalizations::loadNow(AppLocalizations::textsLocale());
        CustomTrayListener listener(texts, false, windowService, tray, preferences);
        QStringList keys;
        listener.listen([&keys](const QString& key) { keys.append(key); });

        // The tray host embeds the icon.
        QSystemTrayIcon* icon = tray.findChild<QSystemTrayIcon*>();
        QVERIFY(icon != nullptr);
        QTRY_VERIFY(icon->geometry().isValid() && icon->geometry().width() > 0);
        QCOMPARE(icon->toolTip(), QStringLiteral("Радіо Велмора"));
        // The icon's own window, embedded in the tray host; presses go to its middle.
        QWidget* iconWindow = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (QLatin1String(widget->metaObject()->className()) ==
                QLatin1String("QSystemTrayIconSys"))
                iconWindow = widget;
        }
        QVERIFY(iconWindow != nullptr);
        const QStringList onIcon = {QStringLiteral("mousemove"),
                                    QStringLiteral("--window"),
                                    QString::number(iconWindow->winId()),
                                    QString::number(icon->geometry().width() / 2),
                                    QString::number(icon->geometry().height() / 2),
                                    QStringLiteral("click")};

        // A right press opens the six-entry menu and leaves the window hidden.
        QVERIFY(runTool(QStringLiteral("xdotool"), onIcon + QStringList{QStringLiteral("3")}));
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList labels;
        for (QAction* action : menu->actions())
            labels.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        QCOMPARE(labels,
                 (QStringList{QStringLiteral("Показати вікно"), QStringLiteral("Грати"),
                              QStringLiteral("Низька якість"), QStringLiteral("Згортати в трей"),
                              QStringLiteral("---"), QStringLiteral("Вийти")}));
        QVERIFY(!window.isVisible());

        // Choosing "Грати" passes its key on.
        const QRect entry = menu->actionGeometry(menu->actions()[1]);
        const QPoint entryAt = menu->mapToGlobal(entry.center());
        QVERIFY(
            runTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(entryAt.x()),
                     QString::number(entryAt.y()), QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE(keys, QStringList{QStringLiteral("toggle_play")});
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QVERIFY(!window.isVisible());

        // The wheel over the icon (X11 buttons 4 up, 5 down) is passed on in notches, and
        // neither shows the window nor opens the menu.
        QList<int> turns;
        connect(&listener, &CustomTrayListener::iconWheelTurned, this,
                [&turns](int notches) { turns.append(notches); });
        QVERIFY(runTool(QStringLiteral("xdotool"), onIcon + QStringList{QStringLiteral("4")}));
        QTRY_COMPARE(turns, QList<int>{1});
        QVERIFY(runTool(QStringLiteral("xdotool"),
                        onIcon + QStringList{QStringLiteral("--repeat"), QStringLiteral("2"),
                                             QStringLiteral("5")}));
        QTRY_COMPARE(turns, (QList<int>{1, -1, -1}));
        QVERIFY(!window.isVisible());
        QVERIFY(QApplication::activePopupWidget() == nullptr);

        // A left press shows the hidden window.
        QVERIFY(runTool(QStringLiteral("xdotool"), onIcon + QStringList{QStringLiteral("1")}));
        QTRY_VERIFY(window.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

QTEST_MAIN(TestDesktopAdapters)
#include "test_desktop_adapters.moc"
