import QtQuick

// The Home tab.
Item {
}
