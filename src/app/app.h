#pragma once

#include "home/home_view_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class CustomTrayListener;

// The C++ part of the application shell (App.qml): sets the locale and the fonts when the shell
// is built, and makes the player's state machine for the views below.
//
// The state machine is made lazily, the first time a view asks for `homeViewModel` (the main
// frame, when it is first built): from the data repository, the audio repository and the tray
// listener of the dependency list, in that order, and sent `init` once. The shell keeps it for
// the rest of the run, and connects it to the desktop's media controls where the platform has
// them (MediaSession). Beside it, the listener's volume (VolumeControl), which the view model, the
// media controls and the tray icon's wheel share.
class App : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppShell)
    Q_PROPERTY(HomeViewModel* homeViewModel READ homeViewModel CONSTANT)
    Q_PROPERTY(QString localeName READ localeName CONSTANT)

public:
    explicit App(QObject* parent = nullptr);
    ~App() override;

    // Null when the state machine could not be made (no dependency list, or a service missing
    // from it): that failure is logged at error level with its stack trace, and the frame stays
    // white. The next request tries again.
    HomeViewModel* homeViewModel();
    VolumeControl* volumeControl() const { return volume_; }
    QString localeName() const { return localeName_; }

private:
    void connectMediaControls(CustomTrayListener& trayListener);

    QString localeName_;
    QPointer<HomeBloc> bloc_;
    QPointer<VolumeControl> volume_;
    QPointer<HomeViewModel> viewModel_;
};
