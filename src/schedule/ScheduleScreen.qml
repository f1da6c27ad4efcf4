import QtQuick

// The Schedule tab.
Item {
}
