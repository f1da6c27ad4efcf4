target_sources(velmora_core PRIVATE app/app.cpp app/app.h)
qt_target_qml_sources(velmora_core QML_FILES
    app/App.qml
    app/tabbar/CustomTabBar.qml
    app/tabbar/TabBarShadow.qml
)
