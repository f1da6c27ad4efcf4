// The main frame looks the same on the OpenGL scene graph (Mesa llvmpipe here) and on Qt Quick's
// software one, which draws no shader effects: each case is rendered by a child process of this
// test under each backend, and the two pictures are compared block by block.
#include "generated/assets.h"
#include "generated/l10n.h"
#include "support/frame_view.h"
#include "wrapper/wrapper_state.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)
Q_IMPORT_QML_PLUGIN(VelmoraTestPlugin)

namespace {

// Blocks of this many pixels square, one every half block across and down, are compared by
// their mean colour: the two backends rasterise text differently (distance fields or the font
// engine, a glyph's edge may move by a pixel) and draw hairlines a little differently, which
// hardly moves a block's mean, while a missing shadow, marker or icon moves it a lot.
constexpr int kBlock = 16;
// The largest difference allowed between two blocks' means, in any channel (0-255).
constexpr double kTolerance = 20.0;

struct BlockDifference {
    double worst = 0;
    QPoint at;
};

BlockDifference compareBlocks(const QImage& a, const QImage& b) {
    BlockDifference result;
    for (int by = 0; by + kBlock <= a.height(); by += kBlock / 2) {
        for (int bx = 0; bx + kBlock <= a.width(); bx += kBlock / 2) {
            double sum[2][3] = {};
            for (int y = by; y < by + kBlock; ++y) {
                for (int x = bx; x < bx + kBlock; ++x) {
                    const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
                    sum[0][0] += qRed(pa), sum[0][1] += qGreen(pa), sum[0][2] += qBlue(pa);
                    sum[1][0] += qRed(pb), sum[1][1] += qGreen(pb), sum[1][2] += qBlue(pb);
                }
            }
            for (int c = 0; c < 3; ++c) {
                const double difference = std::abs(sum[0][c] - sum[1][c]) / (kBlock * kBlock);
                if (difference > result.worst)
                    result = {difference, QPoint(bx, by)};
            }
        }
    }
    return result;
}

// Child mode: renders the frame at WIDTH x HEIGHT with tab TAB selected into OUT (PNG), and
// prints the scene graph's graphics API ("opengl", "software" or "other").
int renderFrame(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Assets::installFonts();
    AppLocalizations::loadNow(AppLocale::fromName(QStringLiteral("uk")));
    QQuickView view;
    // Without a frame: Windows holds a window with its frame within the screen, and the largest
    // size here (1920 x 1029) fills a 1920 x 1080 screen with no room for a frame.
    view.setFlags(view.flags() | Qt::FramelessWindowHint);
    const QSize size(QString::fromLocal8Bit(argv[2]).toInt(),
                     QString::fromLocal8Bit(argv[3]).toInt());
    if (!showFrame(view, size))
        return 2;
    if (view.size() != size) {
        qWarning() << "the window is" << view.size() << "instead of" << size;
        return 4;
    }
    WrapperState::instance()->setCurrentIndex(QString::fromLocal8Bit(argv[4]).toInt());
    // Let the tab change and the pictures settle (nothing in the frame tells when they have).
    QTest::qWait(500);
    const QImage frame = view.grabWindow();
    if (frame.isNull() || !frame.save(QString::fromLocal8Bit(argv[5])))
        return 3;
    const QSGRendererInterface::GraphicsApi api = view.rendererInterface()->graphicsApi();
    QTextStream(stdout) << (api == QSGRendererInterface::OpenGL     ? "opengl"
                            : api == QSGRendererInterface::Software ? "software"
                                                                    : "other")
                        << Qt::endl;
    return 0;
}

} // namespace

class TestFrameBackends : public QObject {
    Q_OBJECT

    // Renders one case under the backend chosen by `variable=value`; returns the picture.
    QImage render(const QString& variable, const QString& value, const QString& expectedApi,
                  QSize size, int tab, const QString& out) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("QSG_RHI_BACKEND"));
        env.insert(variable, value);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--render"), QString::number(size.width()),
                     QString::number(size.height()), QString::number(tab), out});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            qWarning() << "the" << value << "render ended with" << child.exitCode();
            return {};
        }
        const QString api = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        if (api != expectedApi) {
            qWarning() << "asked for" << value << "and got" << api;
            return {};
        }
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void sameFrameOnBothSceneGraphs_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        QTest::newRow("portrait, Home") << QSize(532, 768) << 0;
        QTest::newRow("portrait, Schedule") << QSize(532, 768) << 1;
        QTest::newRow("landscape, Home") << QSize(1280, 800) << 0;
        QTest::newRow("maximized, Schedule") << QSize(1920, 1029) << 1;
    }

    void sameFrameOnBothSceneGraphs() {
        QFETCH(QSize, size);
        QFETCH(int, tab);
        // The pictures stay in the test's folder for a look when it fails.
        const QString stem = QDir::current().filePath(
            QStringLiteral("frame_%1x%2_%3_").arg(size.width()).arg(size.height()).arg(tab));
        const QImage gl = render(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"),
                                 QStringLiteral("opengl"), size, tab, stem + "opengl.png");
        const QImage software =
            render(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"),
                   QStringLiteral("software"), size, tab, stem + "software.png");
        QVERIFY(!gl.isNull());
        QVERIFY(!software.isNull());
        QCOMPARE(software.size(), gl.size());
        const BlockDifference difference = compareBlocks(gl, software);
        qInfo("the largest block difference: %.1f at (%d, %d)", difference.worst, difference.at.x(),
              difference.at.y());
        QVERIFY2(difference.worst <= kTolerance,
                 qPrintable(QStringLiteral("the block at (%1, %2) differs by %3 (%4*)")
                                .arg(difference.at.x())
                                .arg(difference.at.y())
                                .arg(difference.worst, 0, 'f', 1)
                                .arg(stem)));
    }

    // The comparison itself: a missing icon or marker is seen wherever it stands, a line of
    // text moved by a pixel is not.
    void blocksSeeShapesNotPixels() {
        QImage pill(96, 96, QImage::Format_RGB32);
        pill.fill(QColor(0xF5, 0xCF, 0xA5));
        // A small white icon (10 x 10) across the corner of four blocks.
        QImage icon = pill;
        for (int y = 19; y < 29; ++y)
            for (int x = 19; x < 29; ++x)
                icon.setPixel(x, y, qRgb(255, 255, 255));
        QVERIFY(compareBlocks(pill, icon).worst > kTolerance);
        // The marker's cream over the pill.
        QImage marker = pill;
        for (int y = 30; y < 90; ++y)
            for (int x = 10; x < 90; ++x)
                marker.setPixel(x, y, qRgb(0xFF, 0xF1, 0xDC));
        QVERIFY(compareBlocks(pill, marker).worst > kTolerance);
        // Dark strokes 2 pixels thick, the one picture a pixel lower than the other.
        QImage text = pill, lower = pill;
        for (int x = 8; x < 88; x += 4) {
            for (int y = 40; y < 52; ++y) {
                text.setPixel(x, y, qRgb(0x67, 0x49, 0x21));
                text.setPixel(x + 1, y, qRgb(0x67, 0x49, 0x21));
                lower.setPixel(x, y + 1, qRgb(0x67, 0x49, 0x21));
                lower.setPixel(x + 1, y + 1, qRgb(0x67, 0x49, 0x21));
            }
        }
        QVERIFY(compareBlocks(text, lower).worst <= kTolerance);
    }
};

int main(int argc, char** argv) {
    if (argc == 6 && qstrcmp(argv[1], "--render") == 0)
        return renderFrame(argc, argv);
    QGuiApplication app(argc, argv);
    TestFrameBackends test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_frame_backends.moc"
