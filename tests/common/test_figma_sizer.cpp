#include "common/figma_sizer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>
#include <limits>
#include <memory>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class TestFigmaSizer : public QObject {
    Q_OBJECT
private slots:
    void init() { FigmaSizer::instance()->reset(); }

    void layoutPass_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<qreal>("baseOffset");
        QTest::addColumn<bool>("tall");
        QTest::newRow("design page") << 532.0 << 768.0 << 1.0 << false << 10.0 << false;
        QTest::newRow("minimum window") << 360.0 << 480.0 << 0.625 << false << 6.25 << false;
        QTest::newRow("maximized")
            << 1920.0 << 1040.0 << 1040.0 / 768 << true << 30 * 1040.0 / 768 << false;
        QTest::newRow("narrow: width bound")
            << 400.0 << 1000.0 << 400.0 / 532 << false << 10 * 400.0 / 532 << true;
        QTest::newRow("square is portrait")
            << 600.0 << 600.0 << 600.0 / 768 << false << 10 * 600.0 / 768 << false;
        QTest::newRow("exactly 1.8 is not tall")
            << 500.0 << 900.0 << 500.0 / 532 << false << 10 * 500.0 / 532 << false;
        QTest::newRow("large design multiple") << 1064.0 << 1536.0 << 2.0 << false << 20.0 << false;
    }

    void layoutPass() {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, scale);
        QFETCH(bool, landscape);
        QFETCH(qreal, baseOffset);
        QFETCH(bool, tall);
        FigmaSizer* sizer = FigmaSizer::instance();
        sizer->layoutPass(width, height, 0);
        QVERIFY(sizer->ready());
        QCOMPARE(sizer->width(), width);
        QCOMPARE(sizer->height(), height);
        QCOMPARE(sizer->scale(), scale);
        QCOMPARE(sizer->isLandscape(), landscape);
        QCOMPARE(sizer->orientation(), landscape ? FigmaSizer::Landscape : FigmaSizer::Portrait);
        QCOMPARE(sizer->baseOffset(), baseOffset);
        QCOMPARE(sizer->isTallWindow(), tall);
        QCOMPARE(sizer->tallFactor(), tall ? 1.8 : 1.0);
        QCOMPARE(sizer->playlistItemListWidth2(), width);
    }

    void maximizedWindowValuesToThreeDigits() {
        FigmaSizer* sizer = FigmaSizer::instance();
        sizer->layoutPass(1920, 1040, 0);
        QCOMPARE(std::round(sizer->scale() * 1000) / 1000, 1.354);
        QCOMPARE(std::round(sizer->baseOffset() * 10) / 10, 40.6);
    }

    void notANumberKeepsTheHeightRatio() {
        FigmaSizer* sizer = FigmaSizer::instance();
        sizer->layoutPass(std::numeric_limits<qreal>::quiet_NaN(), 384, 0);
        QCOMPARE(sizer->scale(), 0.5);
    }

    void topInsetIsKept() {
        FigmaSizer* sizer = FigmaSizer::instance();
        sizer->layoutPass(532, 768, 24);
        QCOMPARE(sizer->paddingTop(), 24.0);
    }

    void panelWidthLastsUntilTheNextPass() {
        FigmaSizer* sizer = FigmaSizer::instance();
        sizer->layoutPass(1280, 800, 0);
        sizer->setPlaylistItemListWidth2(900);
        QCOMPARE(sizer->playlistItemListWidth2(), 900.0);
        sizer->layoutPass(1280, 800, 0);
        QCOMPARE(sizer->playlistItemListWidth2(), 1280.0);
    }

    // The wrapper runs its pass before the page sees the new size: a child that reads the values
    // while it is being resized already reads those of the new size.
    void builderUpdatesBeforeThePageIsLaidOut() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Velmora
            Item {
                width: 360; height: 480
                property alias page: page
                FigmaSizerBuilder {
                    anchors.fill: parent
                    Item {
                        id: page
                        anchors.fill: parent
                        property real widthSeen: -1
                        property real scaleSeen: -1
                        property real designWidth: 532 * FigmaSizer.scale
                        onWidthChanged: { widthSeen = FigmaSizer.width; scaleSeen = FigmaSizer.scale }
                    }
                }
            })",
                          QUrl(QStringLiteral("qrc:/test/builder.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        FigmaSizer* sizer = FigmaSizer::instance();
        QVERIFY(sizer->ready());
        QCOMPARE(sizer->scale(), 0.625);
        QCOMPARE(sizer->baseOffset(), 6.25);

        auto* item = qobject_cast<QQuickItem*>(root.get());
        item->setSize(QSizeF(1920, 1040));
        auto* page = root->property("page").value<QQuickItem*>();
        QCOMPARE(page->property("widthSeen").toReal(), 1920.0);
        QCOMPARE(page->property("scaleSeen").toReal(), 1040.0 / 768);
        QCOMPARE(page->property("designWidth").toReal(), 532 * 1040.0 / 768);
        QVERIFY(sizer->isLandscape());
    }
};

QTEST_MAIN(TestFigmaSizer)
#include "test_figma_sizer.moc"
