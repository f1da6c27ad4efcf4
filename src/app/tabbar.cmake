qt_target_qml_sources(velmora_core QML_FILES app/tabbar/CustomTabBar.qml app/tabbar/TabBarShadow.qml)
