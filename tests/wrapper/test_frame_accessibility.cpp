// Every button of the main frame has a name that a screen reader can say.
#include "common/figma_sizer.h"
#include "generated/assets.h"
#include "generated/l10n.h"
#include "support/frame_view.h"
#include "wrapper/wrapper_state.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The plugin is a static library that no C++ code here calls; the import refers to its symbol so
// that the linker keeps it and the QML engine can find the module's types.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)
Q_IMPORT_QML_PLUGIN(VelmoraTestPlugin)

namespace {
// Walks the visual tree depth first and appends to the caller's list without clearing it. The
// class is matched by name through the meta-object chain, so types derived from
// QQuickAbstractButton count too, without Qt's private headers. isVisible() takes hidden ancestors
// into account, so a button inside a hidden page is left out.
void collectButtons(QQuickItem* item, QList<QQuickItem*>& buttons) {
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
        // A button without an accessible interface adds no entry, so the result can be shorter
        // than the list of buttons; everyButtonHasAName is the test that fails on such a button.
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button))
            names << accessible->text(QAccessible::Name);
    }
    return names;
}
} // namespace

// Loads the fonts and texts once, then checks the frame in two ways: that no visible button is
// nameless, and that particular names are present or absent for a given tab and player state.
class TestFrameAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        Assets::installFonts();
        // The interface's language, as after start-up.
        AppLocalizations::loadNow(AppLocalizations::textsLocale());
    }

    // The tab column holds WrapperState indexes: 0 is Home, 1 is Schedule.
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
        // A new view for each row gives a fresh scene, but WrapperState is one shared object that
        // keeps the tab of the row before, so the tab is set in each row. The view also has to
        // outlive the collected pointers, which it owns.
        QQuickView view;
        QVERIFY(showFrame(view, size));
        WrapperState::instance()->setCurrentIndex(tab);
        // Runs the event loop so that the scene can follow the tab change; collecting at once
        // could still find the buttons of the former tab.
        QTest::qWait(50);

        QList<QQuickItem*> buttons;
        collectButtons(view.rootObject(), buttons);
        // The globe, the two tabs, the play button, and per tab its own buttons.
        QVERIFY2(buttons.size() >= 4, qPrintable(QString::number(buttons.size())));
        // A failed check returns from the function, so a row reports its first faulty button only.
        // Trimming makes a name of nothing but spaces count as no name.
        for (QQuickItem* button : buttons) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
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
        // Both tab names and the quality button are expected in every row, whichever tab is
        // selected; the messengers belong to Home alone.
        const QStringList tabs{QStringLiteral("Головна"), QStringLiteral("Плейлист")};
        const QStringList messengers{QStringLiteral("Telegram"), QStringLiteral("Viber"),
                                     QStringLiteral("WhatsApp")};
        const QString quality = QStringLiteral("Висока якість");
        QTest::newRow("portrait, Home, paused")
            << QSize(532, 768) << 0 << false
            << (tabs + messengers + QStringList{QStringLiteral("Грати"), quality})
            << QStringList{QStringLiteral("Пауза")};
        // The play button is named for what a press will do, not for the present state: while
        // playing it must say "Пауза", and "Грати" must be gone.
        QTest::newRow("landscape, Home, playing")
            << QSize(1280, 800) << 0 << true
            << (tabs + messengers + QStringList{QStringLiteral("Пауза"), quality})
            << QStringList{QStringLiteral("Грати")};
        // The player is paused here as in the first row, so a missing "Грати" cannot come from
        // playback; it and "Telegram" must vanish because Schedule is selected.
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
        // setProperty() returns true only for a declared property that took the value, so a
        // renamed isPlaying fails here instead of quietly becoming a dynamic property.
        QVERIFY(model->setProperty("isPlaying", playing));
        WrapperState::instance()->setCurrentIndex(tab);
        QTest::qWait(50);

        const QStringList names = buttonNames(view.rootObject());
        // The comparison is of whole names, case included: "СЬОГОДНІ" does not match a longer
        // label that contains it.
        for (const QString& name : named)
            QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" not among: ") +
                                                      names.join(QStringLiteral(", "))));
        for (const QString& name : notNamed)
            QVERIFY2(!names.contains(name), qPrintable(name + QStringLiteral(" among: ") +
                                                       names.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestFrameAccessibility)
#include "test_frame_accessibility.moc"
