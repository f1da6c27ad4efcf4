#pragma once

#include "generated/l10n.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The interface texts for the views: one read-only property per text, all re-notified when a
// load changes the current locale.
//
//     Text { text: Texts.nowPlaying }
class Texts : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON
    // One read-only property per text of text_table.h, named by its key.
#define VELMORA_TEXT_PROPERTY(key, ukrainian, russian)                                             \
    Q_PROPERTY(QString key READ key NOTIFY changed)
    VELMORA_TEXTS(VELMORA_TEXT_PROPERTY)
#undef VELMORA_TEXT_PROPERTY

public:
    explicit Texts(QObject* parent = nullptr);
    ~Texts() override;

#define VELMORA_TEXT_GETTER(key, ukrainian, russian)                                               \
    QString key() const {                                                                          \
        return texts_.key();                                                                       \
    }
    VELMORA_TEXTS(VELMORA_TEXT_GETTER)
#undef VELMORA_TEXT_GETTER

signals:
    void changed();

private:
    AppLocalizations texts_;
    int listenerId_;
};
