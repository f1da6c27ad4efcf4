import QtQuick

// The application shell, shown by the dependencies scope once start-up has finished.
Item {
    id: app
}
