/*
 * Relays locale changes to QML as one signal until destruction unregisters the callback.
 */
#include "generated/texts.h"

Texts::Texts(QObject* parent)
    : QObject(parent)
    , listenerId_(AppLocalizations::addChangeListener([this] { emit changed(); })) {}

Texts::~Texts() {
    AppLocalizations::removeChangeListener(listenerId_);
}
