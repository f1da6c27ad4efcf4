// Every control of the main frame as a screen reader gets it, through the accessibility
// interface that feeds AT-SPI on Linux and UI Automation on Windows: a name it can say, the role
// the bridge reads, and an action that does what a click does.
#include "common/figma_sizer.h"
#include "generated/assets.h"
#include "generated/l10n.h"
#include "platform/url_opener.h"
#include "support/frame_view.h"
#include "support/recording_url_opener.h"
#include "wrapper/wrapper_state.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be imported by name to be linked in; the engine finds their types
// only then.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)
Q_IMPORT_QML_PLUGIN(VelmoraTestPlugin)

namespace {
// Follows the visual tree, parents before children. isVisible() is false under a hidden parent
// too, so buttons of a tab that isn't shown don't count.
void collectButtons(QQuickItem* item, QList<QQuickItem*>& buttons) {
    // The class is asked for by its name, as Qt keeps its header private.
    if (item->inherits("QQuickAbstractButton") && item->isVisible())
        buttons << item;
    for (QQuickItem* child : item->childItems())
        collectButtons(child, buttons);
}

// The names a screen reader is given for the visible buttons of the view.
QStringList buttonNames(QQuickItem* root) {
    QList<QQuickItem*> buttons;
    collectButtons(root, buttons);
    QStringList names;
    for (QQuickItem* button : buttons) {
        // A button without an interface is passed over here; everyButtonHasAName() is the case
        // that fails for it.
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button))
            names << accessible->text(QAccessible::Name);
    }
    return names;
}

// The item of that name in the item tree (a repeater's items are not its QObject children).
QQuickItem* named(QQuickItem* item, const QString& name) {
    // The item itself is tested before its children, so of two items with one name the outer or
    // earlier one is returned. Visibility plays no part: a hidden item is found as well, and a
    // case that needs it shown must check that itself.
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = named(child, name))
            return found;
    // Callers check for null before they use the item.
    return nullptr;
}

QQuickItem* named(QQuickView& view, const QString& name) {
    return named(view.rootObject(), name);
}

// Reads the log of the model behind the frame: a list of calls, each one a list of the method's
// name and its argument, if it has one. With no model the list is empty.
QVariantList calls(QQuickView& view) {
    auto* model = view.rootObject()->property("model").value<QObject*>();
    return model ? model->property("calls").toList() : QVariantList();
}
} // namespace

class TestFrameAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first view is made. The Ukrainian names expected below depend on the
    // texts loaded here.
    void initTestCase() {
        Assets::installFonts();
        // The interface's language, as after start-up.
        AppLocalizations::loadNow(AppLocalizations::textsLocale());
    }

    void everyButtonHasAName_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        QTest::newRow("portrait, Home") << QSize(532, 768) << 0;
        QTest::newRow("portrait, Schedule") << QSize(532, 768) << 1;
        QTest::newRow("landscape, Home") << QSize(1280, 800) << 0;
    }

    void everyButtonHasAName() {
        QFETCH(QSize, size);
        QFETCH(int, tab);
        QQuickView view;
        QVERIFY(showFrame(view, size));
        // The tab is chosen only after showFrame() has succeeded, and the buttons are collected
        // only after the frame is drawn with that tab.
        WrapperState::instance()->setCurrentIndex(tab);
        QVERIFY(frameDrawn(view));

        QList<QQuickItem*> buttons;
        collectButtons(view.rootObject(), buttons);
        // The globe, the two tabs, the play button, and per tab its own buttons.
        QVERIFY2(buttons.size() >= 4, qPrintable(QString::number(buttons.size())));
        for (QQuickItem* button : buttons) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            // A null interface would crash the next check, so the case ends here.
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(QStringLiteral("no name: ") + button->objectName() +
                                QStringLiteral(" ") + button->metaObject()->className()));
        }
    }

    // Each button is named for what it does, in the interface's language: the messenger's name,
    // play or pause as the player stands, the day's label, the tab's name.
    void buttonsAreNamedForWhatTheyDo_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QStringList>("notNamed");
        // The tabs and the quality switch are expected in each row, whichever tab is selected; the
        // rows add what is special to them.
        const QStringList tabs{QStringLiteral("Головна"), QStringLiteral("Плейлист")};
        const QStringList messengers{QStringLiteral("Telegram"), QStringLiteral("Viber"),
                                     QStringLiteral("WhatsApp")};
        const QString quality = QStringLiteral("Висока якість");
        // This row and the next are opposites: paused wants "Грати" and no "Пауза", playing wants
        // "Пауза" and no "Грати". A label that didn't follow isPlaying would fail one of them.
        QTest::newRow("portrait, Home, paused")
            << QSize(532, 768) << 0 << false
            << (tabs + messengers + QStringList{QStringLiteral("Грати"), quality})
            << QStringList{QStringLiteral("Пауза")};
        QTest::newRow("landscape, Home, playing")
            << QSize(1280, 800) << 0 << true
            << (tabs + messengers + QStringList{QStringLiteral("Пауза"), quality})
            << QStringList{QStringLiteral("Грати")};
        // "Telegram" and "Грати" must be absent: Home's buttons aren't offered to a screen reader
        // while Schedule is selected.
        QTest::newRow("landscape, Schedule")
            << QSize(1280, 800) << 1 << false
            << (tabs + QStringList{QStringLiteral("СЬОГОДНІ"), QStringLiteral("14.12"), quality})
            << QStringList{QStringLiteral("Грати"), QStringLiteral("Telegram")};
    }

    void buttonsAreNamedForWhatTheyDo() {
        QFETCH(QSize, size);
        QFETCH(int, tab);
        QFETCH(bool, playing);
        QFETCH(QStringList, named);
        QFETCH(QStringList, notNamed);
        QQuickView view;
        QVERIFY(showFrame(view, size));
        auto* model = view.rootObject()->property("model").value<QObject*>();
        QVERIFY(model);
        // setProperty() returns false for a property the model doesn't declare, so a renamed one
        // fails here rather than as a wrong label later.
        QVERIFY(model->setProperty("isPlaying", playing));
        WrapperState::instance()->setCurrentIndex(tab);
        QVERIFY(frameDrawn(view));

        // Taken once, after the frame is drawn, so both loops judge the same moment.
        const QStringList names = buttonNames(view.rootObject());
        for (const QString& name : named)
            QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" not among: ") +
                                                      names.join(QStringLiteral(", "))));
        for (const QString& name : notNamed)
            QVERIFY2(!names.contains(name), qPrintable(name + QStringLiteral(" among: ") +
                                                       names.join(QStringLiteral(", "))));
    }

    // The role the bridge reads is the one each control's interface reports (a role written on
    // a Quick control in QML does not reach it; see docs/DEVELOPING.md, "A control").
    void controlsHaveTheRolesTheyAreHeardAs_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        // The role goes in as an int because QFETCH needs the column's exact type, and `role` is
        // declared as int.
        const auto row = [](const char* tag, int tab, const char* name, QAccessible::Role role) {
            QTest::newRow(tag) << tab << QString::fromLatin1(name) << int(role);
        };
        row("app bar title", 0, "appTitle", QAccessible::Heading);
        row("globe", 0, "globeLink", QAccessible::Link);
        row("title band", 0, "title", QAccessible::StaticText);
        row("play face", 0, "face", QAccessible::Button);
        row("messenger group", 0, "socialTop", QAccessible::Grouping);
        row("messenger", 0, "social_viber", QAccessible::Button);
        row("quality switch", 0, "qualitySwitch", QAccessible::CheckBox);
        row("tab list", 0, "pill", QAccessible::PageTabList);
        row("Home tab", 0, "homeTab", QAccessible::PageTab);
        row("Schedule tab", 0, "scheduleTab", QAccessible::PageTab);
        // The last three are looked up with Schedule selected, hence tab 1.
        row("day group", 1, "dayGroup", QAccessible::Grouping);
        row("day", 1, "day_0", QAccessible::RadioButton);
        row("schedule list", 1, "rows", QAccessible::List);
    }

    void controlsHaveTheRolesTheyAreHeardAs() {
        QFETCH(int, tab);
        QFETCH(QString, name);
        QFETCH(int, role);
        QQuickView view;
        QVERIFY(showFrame(view, QSize(532, 768)));
        WrapperState::instance()->setCurrentIndex(tab);
        QVERIFY(frameDrawn(view));
        // The local `name` is an objectName, not the text a screen reader says; that one is
        // checked in the cases above.
        QQuickItem* item = named(view, name);
        QVERIFY2(item, qPrintable(name));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        QVERIFY(accessible);
        QCOMPARE(int(accessible->role()), role);
    }

    // A screen reader's Press (and a check box's or radio button's Toggle) does what a click
    // does.
    void actionsDoWhatAClickDoes_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantList>("calls");
        QTest::addColumn<int>("tabAfter");
        QTest::addColumn<QStringList>("opened");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        // Builds the whole expected log for a single call: call("selectDay", 0) gives
        // [["selectDay", 0]], and call("togglePlay") gives [["togglePlay"]].
        const auto call = [](const char* name, const QVariant& arg = {}) {
            QVariantList c{QString::fromLatin1(name)};
            // Only a default-made QVariant is invalid. The arguments false and 0 are valid values
            // and are kept.
            if (arg.isValid())
                c << arg;
            // The explicit QVariant makes the call one element of the outer list; a bare list in
            // the braces could be taken as a copy, and the nesting would be lost.
            return QVariantList{QVariant(c)};
        };
        QTest::newRow("play face")
            << 0 << "face" << press << call("togglePlay") << 0 << QStringList();
        // Toggle and Press must lead to the same single call with the same argument, as they must
        // for the day further down.
        QTest::newRow("quality, Toggle")
            << 0 << "qualitySwitch" << toggle << call("toggleQuality", false) << 0 << QStringList();
        QTest::newRow("quality, Press")
            << 0 << "qualitySwitch" << press << call("toggleQuality", false) << 0 << QStringList();
        // Links and tabs don't go through the model: their rows expect an empty log, and an opened
        // address or a changed tab instead.
        QTest::newRow("messenger") << 0 << "social_viber" << press << QVariantList() << 0
                                   << QStringList{QStringLiteral("viber://chat?number=1")};
        QTest::newRow("globe") << 0 << "globeLink" << press << QVariantList() << 0
                               << QStringList{Links::stationSite()};
        QTest::newRow("Schedule tab")
            << 0 << "scheduleTab" << press << QVariantList() << 1 << QStringList();
        // Starts on Schedule, since from Home a press that did nothing would pass too.
        QTest::newRow("Home tab") << 1 << "homeTab" << press << QVariantList() << 0
                                  << QStringList();
        QTest::newRow("day, Press")
            << 1 << "day_0" << press << call("selectDay", 0) << 1 << QStringList();
        QTest::newRow("day, Toggle")
            << 1 << "day_0" << toggle << call("selectDay", 0) << 1 << QStringList();
    }

    void actionsDoWhatAClickDoes() {
        QFETCH(int, tab);
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(QVariantList, calls);
        QFETCH(int, tabAfter);
        QFETCH(QStringList, opened);
        // Installed before the action runs, so that the addresses it opens can be compared with
        // `opened`.
        RecordingUrlOpener opener;
        opener.install();
        QQuickView view;
        QVERIFY(showFrame(view, QSize(532, 768)));
        WrapperState::instance()->setCurrentIndex(tab);
        QVERIFY(frameDrawn(view));
        QQuickItem* item = named(view, name);
        QVERIFY2(item, qPrintable(name));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        // An interface may exist without offering actions, so both are checked, the outer one
        // first.
        QVERIFY(accessible && accessible->actionInterface());
        // doAction() returns nothing, so a name the control doesn't offer would show up only as a
        // missing effect. Checked first, it fails with the list of names offered.
        QVERIFY2(accessible->actionInterface()->actionNames().contains(action),
                 qPrintable(accessible->actionInterface()->actionNames().join(QLatin1Char(' '))));
        accessible->actionInterface()->doAction(action);
        // `::` reaches the helper function, which the fetched local `calls` hides. The comparisons
        // retry because an effect may arrive through the event loop.
        QTRY_COMPARE(::calls(view), calls);
        QTRY_COMPARE(WrapperState::instance()->currentIndex(), tabAfter);
        QTRY_COMPARE(opener.opened(), opened);
        QTest::qWait(50); // negative check: nothing more follows
        // A retrying comparison stops at its first match. A toggle that fired twice could pass
        // above with [["toggleQuality", false]] and be caught here with two entries; likewise an
        // empty expectation passes above at once, before a late call.
        QCOMPARE(::calls(view), calls);
        QCOMPARE(WrapperState::instance()->currentIndex(), tabAfter);
        QCOMPARE(opener.opened(), opened);
    }

    // While a day loads, screen readers hear its list as busy, named for the day, without rows;
    // it is found from the window down, as a reader walks the tree. Loaded, it is gone.
    void aLoadingListIsBusy() {
        QQuickView view;
        QVERIFY(showFrame(view, QSize(532, 768)));
        auto* model = view.rootObject()->property("model").value<QObject*>();
        QVERIFY(model);
        WrapperState::instance()->setCurrentIndex(1);
        // Set before the frame is drawn, so that the list is looked up in its loading state.
        QVERIFY(model->setProperty("isLoadingTimeline", true));
        QVERIFY(frameDrawn(view));
        QQuickItem* item = named(view, QStringLiteral("loadingList"));
        // named() finds hidden items too, so visibility is checked apart.
        QVERIFY(item && item->isVisible());
        QAccessibleInterface* loading = QAccessible::queryAccessibleInterface(item);
        QVERIFY(loading);
        QCOMPARE(loading->role(), QAccessible::List);
        QVERIFY(loading->state().busy);
        QCOMPARE(loading->text(QAccessible::Name), QStringLiteral("СЬОГОДНІ"));
        // No children: a reader isn't led to rows that hold no programme yet.
        QCOMPARE(loading->childCount(), 0);
        QVERIFY(loading->rect().width() > 0);
        QAccessibleInterface* parent = loading->parent();
        QVERIFY(parent);
        // The link must hold both ways. indexOfChild() gives -1 when the parent doesn't list the
        // item, and a reader coming down from the window would then miss it.
        QVERIFY(parent->indexOfChild(loading) >= 0);
        QVERIFY(model->setProperty("isLoadingTimeline", false));
        // Polls the same item, so this case counts on the list being hidden after loading, not
        // destroyed.
        QTRY_VERIFY(!item->isVisible());
        // The interface fetched while loading is asked again, and must now report the hidden state
        // to the reader.
        QVERIFY(loading->state().invisible);
    }
};

QTEST_MAIN(TestFrameAccessibility)
#include "test_frame_accessibility.moc"
