/*
 * Finds out whether the platform's default renderer runs in software or is missing, and in that
 * case switches Qt Quick to its software scene graph. `applySceneGraphChoice` drives the steps:
 * `probeRenderer` collects the facts, `chooseSceneGraph` decides from them alone, and the result
 * is applied and logged. Keeping the decision apart from the probe means it can be exercised with
 * made-up facts.
 */
#include "platform/scene_graph_choice.h"

#include "common/log.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <array>

#if defined(Q_OS_WIN)
#include <dxgi.h>
#elif !defined(Q_OS_MACOS)
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#endif

bool isSoftwareRendererName(const QString& renderer) {
    // Mesa's rasterisers (also inside Windows' opengl32sw.dll and behind WSL's d3d12 driver on
    // WARP), Windows' WARP adapter and its basic display driver, and Windows' own OpenGL 1.1.
    static constexpr std::array kSoftware{"llvmpipe",
                                          "softpipe",
                                          "swrast",
                                          "software rasterizer",
                                          "microsoft basic render driver",
                                          "microsoft basic display adapter",
                                          "gdi generic"};
    // Matches any part of the name, ignoring case: "llvmpipe (LLVM 15.0.6, 256 bits)" counts as
    // software through "llvmpipe". An empty name matches nothing.
    for (const char* name : kSoftware)
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

SceneGraph chooseSceneGraph(const RendererFacts& facts) {
    // Comes first, so the user's choice holds even when the probe found no renderer.
    if (facts.userChose)
        return SceneGraph::platformDefault;
    if (!facts.available || facts.softwareFlag || isSoftwareRendererName(facts.renderer))
        return SceneGraph::software;
    return SceneGraph::platformDefault;
}

// A variable that is set but empty counts as not set.
bool sceneGraphChosenByUser() {
    return !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
           !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
}

RendererFacts probeRenderer() {
    RendererFacts facts;
    facts.userChose = sceneGraphChosenByUser();
#if defined(Q_OS_WIN)
    // Qt Quick draws through Direct3D 11 on the first adapter.
    IDXGIFactory1* factory = nullptr;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) {
        facts.available = false;
        return facts;
    }
    IDXGIAdapter1* adapter = nullptr;
    if (factory->EnumAdapters1(0, &adapter) == S_OK) {
        DXGI_ADAPTER_DESC1 desc{};
        // If the description can't be read, the name stays empty and the flag false, while
        // `available` stays true: the platform's default is kept.
        if (SUCCEEDED(adapter->GetDesc1(&desc))) {
            facts.renderer = QString::fromWCharArray(desc.Description);
            facts.softwareFlag = (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0;
        }
        // COM objects are reference counted: the adapter and the factory each have to be released
        // once, on every path that obtained them.
        adapter->Release();
    } else {
        facts.available = false;
    }
    factory->Release();
#elif defined(Q_OS_MACOS)
    // Metal, always on a GPU.
    facts.renderer = QStringLiteral("Metal");
#else
#if defined(Q_OS_LINUX)
    // Without a GPU device node there is no GPU driver to find: skip loading the GL driver.
    const bool gpuDevice = QFileInfo::exists(QStringLiteral("/dev/dri")) ||
                           QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
    if (!gpuDevice) {
        facts.available = false;
        return facts;
    }
#endif
    facts.renderer = openGlRendererName();
    // Here an empty name means that no context could be made or the driver gave no name; both lead
    // to the software scene graph.
    facts.available = !facts.renderer.isEmpty();
#endif
    return facts;
}

SceneGraph applySceneGraphChoice() {
    QElapsedTimer took;
    took.start();
    // The probe runs even when the user has chosen, so the log line can still name the renderer.
    const RendererFacts facts = probeRenderer();
    const SceneGraph choice = chooseSceneGraph(facts);
    // Nothing is set for the default, which leaves Qt to follow its environment variables.
    if (choice == SceneGraph::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // `available` is tested first because the name may be empty in that case too, and "unnamed"
    // would hide the missing GPU.
    const QString renderer = !facts.available           ? QStringLiteral("no GPU found")
                             : facts.renderer.isEmpty() ? QStringLiteral("unnamed")
                                                        : facts.renderer;
    Log::info(QStringLiteral("Scene graph: %1 (renderer: %2%3; probed in %4 ms)")
                  .arg(choice == SceneGraph::software ? QStringLiteral("software")
                                                      : QStringLiteral("the platform's default"),
                       renderer,
                       facts.userChose ? QStringLiteral(", chosen by the environment") : QString())
                  .arg(took.elapsed()));
    return choice;
}

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
QString openGlRendererName() {
    QOpenGLContext context;
    QOffscreenSurface surface;
    if (!context.create())
        return {};
    // The surface takes the format the context really got, since the two must be compatible for
    // `makeCurrent` to succeed.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    // Needs the context to be current. The text belongs to the driver, so it is copied into a
    // QString before the context is let go.
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    QString renderer = name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    context.doneCurrent();
    return renderer;
}
#endif
