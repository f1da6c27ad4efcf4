#pragma once

#include <QString>

// Which scene graph the program's windows use. Qt Quick's default draws through OpenGL or
// Direct3D. Where that renderer is itself a software rasteriser (no GPU driver: a virtual
// machine, remote desktop, a fallback driver), it redraws the whole window at every frame on the
// CPU, and Qt Quick's own software scene graph costs far less: it repaints only what changed.
enum class SceneGraph { platformDefault, software };

// What the start-up probe found out about the platform's renderer.
struct RendererFacts {
    bool userChose = false;    // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set: the user decides
    bool available = true;     // a rendering context or adapter could be created at all
    bool softwareFlag = false; // the system marks the adapter as a software one (DXGI)
    QString renderer;          // its name, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
};

// The decision: the software scene graph wherever the default renderer is software or missing,
// unless the user chose through Qt's own variables.
SceneGraph chooseSceneGraph(const RendererFacts& facts);

// Whether a renderer's or adapter's name is one of the known software rasterisers.
bool isSoftwareRendererName(const QString& renderer);

// Whether the environment already tells Qt which scene graph or graphics API to use.
bool sceneGraphChosenByUser();

// Asks the platform what its default renderer is: on Windows the first Direct3D adapter; on
// Linux none when the machine has no GPU device at all (cheap), else the OpenGL renderer's name.
// Needs the QGuiApplication.
RendererFacts probeRenderer();

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
// The OpenGL renderer's name, from a throw-away context ("" when none can be made). Loading the
// driver for it costs a few hundred ms without a GPU.
QString openGlRendererName();
#endif

// Probes, chooses and applies the choice (before the first window is created), logs it and
// returns it.
SceneGraph applySceneGraphChoice();
