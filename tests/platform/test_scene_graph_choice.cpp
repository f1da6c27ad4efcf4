// The scene graph chosen at start from what the renderer probe found, and the probe itself on
// this machine's display (Xvfb draws OpenGL only through Mesa's software rasterisers).
#include "platform/scene_graph_choice.h"

#include <QGuiApplication>
#include <QTest>

// Makes SceneGraph a Qt meta-type, the form in which addColumn and QFETCH carry the expected
// value.
Q_DECLARE_METATYPE(SceneGraph)

class TestSceneGraphChoice : public QObject {
    Q_OBJECT
private slots:
    // The rows pin down which fact outweighs which: the user's choice first, then a missing
    // renderer or the software flag, then the name. For example, "llvmpipe" gives software when
    // the user chose nothing and platformDefault when the user did.
    void decisionTable_data() {
        QTest::addColumn<bool>("userChose");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("softwareFlag");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<SceneGraph>("expected");
        const auto sw = SceneGraph::software;
        const auto gpu = SceneGraph::platformDefault;
        // Software rasterisers, by name.
        QTest::newRow("llvmpipe") << false << true << false << "llvmpipe (LLVM 15.0.6, 256 bits)"
                                  << sw;
        QTest::newRow("softpipe") << false << true << false << "softpipe" << sw;
        QTest::newRow("swrast, upper case") << false << true << false << "Mesa SWRAST" << sw;
        QTest::newRow("Mesa software rasterizer")
            << false << true << false << "Software Rasterizer" << sw;
        QTest::newRow("WARP adapter")
            << false << true << true << "Microsoft Basic Render Driver" << sw;
        // The same name as in the row before but without the flag, so here the name has to be
        // enough.
        QTest::newRow("WARP by name alone")
            << false << true << false << "Microsoft Basic Render Driver" << sw;
        QTest::newRow("basic display adapter")
            << false << true << false << "Microsoft Basic Display Adapter" << sw;
        QTest::newRow("Windows OpenGL 1.1") << false << true << false << "GDI Generic" << sw;
        // The D3D12 prefix decides nothing, since a row further down has it with a GPU; what
        // counts is the adapter named in the parentheses.
        QTest::newRow("WSL on WARP")
            << false << true << false << "D3D12 (Microsoft Basic Render Driver)" << sw;
        // A software flag whatever the name, and no renderer at all.
        QTest::newRow("flagged software adapter") << false << true << true << "Some Adapter" << sw;
        // The empty name is not what leads to software here: with available true, the row "unnamed
        // but available" expects platformDefault.
        QTest::newRow("no renderer") << false << false << false << "" << sw;
        // GPUs, also virtual ones backed by the host's GPU.
        QTest::newRow("Intel") << false << true << false
                               << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << gpu;
        // This name contains "LLVM 15.0.6" just as the llvmpipe row does, so matching on "LLVM"
        // alone would wrongly take this GPU for a software rasteriser.
        QTest::newRow("AMD") << false << true << false
                             << "AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6)"
                             << gpu;
        QTest::newRow("NVIDIA, Direct3D")
            << false << true << false << "NVIDIA GeForce RTX 3060" << gpu;
        QTest::newRow("WSL on a GPU")
            << false << true << false << "D3D12 (NVIDIA GeForce RTX 3060)" << gpu;
        QTest::newRow("virgl") << false << true << false << "virgl" << gpu;
        QTest::newRow("VMware SVGA") << false << true << false << "SVGA3D; build: RELEASE;" << gpu;
        QTest::newRow("unnamed but available") << false << true << false << "" << gpu;
        // The user's own choice through Qt's variables stands, whatever the renderer.
        QTest::newRow("user chose, llvmpipe") << true << true << false << "llvmpipe" << gpu;
        QTest::newRow("user chose, no renderer") << true << false << false << "" << gpu;
    }
    void decisionTable() {
        QFETCH(bool, userChose);
        QFETCH(bool, available);
        QFETCH(bool, softwareFlag);
        QFETCH(QString, renderer);
        QFETCH(SceneGraph, expected);
        // The fields are filled by position, and the first three are all bool, so a swapped pair
        // would still compile.
        const RendererFacts facts{userChose, available, softwareFlag, renderer};
        QCOMPARE(chooseSceneGraph(facts), expected);
    }

    void theUsersVariablesCountAsAChoice_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("scene graph")
            << QByteArray("QT_QUICK_BACKEND") << QByteArray("software") << true;
        QTest::newRow("graphics API")
            << QByteArray("QSG_RHI_BACKEND") << QByteArray("opengl") << true;
        // Being set is not enough: an empty value must count as no choice.
        QTest::newRow("set but empty") << QByteArray("QT_QUICK_BACKEND") << QByteArray() << false;
    }
    void theUsersVariablesCountAsAChoice() {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, chosen);
        const QByteArray old = qgetenv(variable);
        // Kept apart from the value so that the end of the test can tell a variable that was set
        // to nothing from one that was absent.
        const bool wasSet = qEnvironmentVariableIsSet(variable);
        // Both are cleared whichever one the row uses, because either counts as a choice and an
        // inherited value would fail the check that follows.
        qunsetenv("QT_QUICK_BACKEND");
        qunsetenv("QSG_RHI_BACKEND");
        QVERIFY(!sceneGraphChosenByUser());
        qputenv(variable, value);
        QCOMPARE(sceneGraphChosenByUser(), chosen);
        // The probe has to report the same answer as the direct question, since chooseSceneGraph
        // sees only the facts.
        QCOMPARE(probeRenderer().userChose, chosen);
        if (wasSet)
            qputenv(variable, old);
        else
            qunsetenv(variable);
    }

    // The real probe on the X display of the test desktop, which has no GPU: Xvfb draws OpenGL
    // only through Mesa's software rasterisers.
    void probesTheDisplaysSoftwareRenderer() {
        // Other platform plugins, such as offscreen, say nothing about the X display, so the test
        // is skipped there rather than failed.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display: run inside scripts/with-desktop");
        const RendererFacts facts = probeRenderer();
        // If the environment already names a backend, the choice stays with Qt's default even on a
        // software renderer, so the expected value follows userChose.
        QCOMPARE(chooseSceneGraph(facts),
                 facts.userChose ? SceneGraph::platformDefault : SceneGraph::software);
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
        // Asks for the name directly, so the recognition by name is checked even when the user's
        // choice settled the comparison above.
        const QString name = openGlRendererName();
        QVERIFY2(isSoftwareRendererName(name), qPrintable(name));
#endif
    }
};

// The probe test needs the GUI application this macro creates; with a QCoreApplication alone the
// platform name would be empty and the test would be skipped.
QTEST_MAIN(TestSceneGraphChoice)
#include "test_scene_graph_choice.moc"
