// Every button of the main frame has a name that a screen reader can say.
#include "common/figma_sizer.h"
#include "generated/assets.h"
#include "wrapper/wrapper_state.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML module is a static plugin; this import links it in, so that the engine can find its
// types.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {
// Follows childItems(), the visual tree, so items made by a repeater are found too. isVisible()
// also takes the parents into account: a button on a hidden page is left out.
void collectButtons(QQuickItem* item, QList<QQuickItem*>& buttons) {
    if (item->inherits("QQuickAbstractButton") && item->isVisible())
        buttons << item;
    for (QQuickItem* child : item->childItems())
        collectButtons(child, buttons);
}
} // namespace

class TestFrameAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Assets::installFonts(); }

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
        // The state is one object for the whole process; without the reset a row would start with
        // the tab and flag the row before it left.
        WrapperState::instance()->reset();
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(Qt::white);
        view.resize(size);
        view.setSource(QUrl(QStringLiteral("qrc:/test/accessibility/Frame.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The end of start-up selects Home itself, so a tab chosen earlier would be overwritten
        // and the Schedule row would look at Home.
        QTRY_VERIFY(!WrapperState::instance()->startingUp());
        WrapperState::instance()->setCurrentIndex(tab);
        // Lets the bindings and the redraw follow the tab change before the buttons are collected.
        QTest::qWait(50);

        QList<QQuickItem*> buttons;
        collectButtons(view.rootObject(), buttons);
        // The globe, the two tabs, the play button, and per tab its own buttons.
        QVERIFY2(buttons.size() >= 4, qPrintable(QString::number(buttons.size())));
        for (QQuickItem* button : buttons) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible);
            // Trimmed, so a name of blanks counts as none.
            QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(QStringLiteral("no name: ") + button->objectName() +
                                QStringLiteral(" ") + button->metaObject()->className()));
        }
    }
};

QTEST_MAIN(TestFrameAccessibility)
#include "test_frame_accessibility.moc"
