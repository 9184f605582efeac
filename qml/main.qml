import QtQuick 2.15
import "base"

// The root screen: a signed-in user would go straight to the restored
// state; everyone else starts at the login window.
Item {
    id: app_main_item
    objectName: "app_main_item"

    property var theme: Th

    Loader {
        id: app_loader
        objectName: "app_main_loader"
    }

    Component.onCompleted: {
        if (bridge.checkUserAndLogin())
            AppStateRecover.onAppLoadStart()
        else
            app_loader.source = "app/LoginWindow.qml"
    }

    Component.onDestruction: console.log("[main] destruction")
}
