// The id -> callback lists behind the logger's subscribers, the state container's, the start-up
// executor's and the texts' change listeners: what a listener may do to the list while it is told.
#include "common/listeners.h"

#include <QStringList>
#include <QTest>
#include <memory>

class TestListeners : public QObject {
    Q_OBJECT

private slots:
    void toldInTheOrderAddedWithTheValue() {
        Listeners<const QString&> listeners;
        QStringList heard;
        listeners.add([&](const QString& v) { heard << "a " + v; });
        const int b = listeners.add([&](const QString& v) { heard << "b " + v; });
        listeners.add([&](const QString& v) { heard << "c " + v; });
        listeners.notify(QStringLiteral("1"));
        listeners.remove(b);
        listeners.notify(QStringLiteral("2"));
        QCOMPARE(heard, (QStringList{"a 1", "b 1", "c 1", "a 2", "c 2"}));
    }

    // A listener that removes itself runs to its end (what it captured is still there) and is
    // not told again; one that an earlier listener removed is not told in that same round; one
    // added while a round runs hears the next round only.
    void changesWhileTold() {
        Listeners<> listeners;
        QStringList heard;
        int self = 0;
        int later = 0;
        auto name = std::make_shared<QString>(QStringLiteral("self"));
        self = listeners.add([&, name] {
            listeners.remove(self);
            heard << *name; // the capture lives on until the call ends
        });
        listeners.add([&] {
            heard << "remover";
            listeners.remove(later);
            listeners.add([&] { heard << "added"; });
        });
        later = listeners.add([&] { heard << "later"; });
        name.reset();
        listeners.notify();
        QCOMPARE(heard, (QStringList{"self", "remover"}));
        heard.clear();
        listeners.notify();
        QCOMPARE(heard, (QStringList{"remover", "added"}));
    }

    // A listener that notifies again starts a round of its own, inside the first.
    void aListenerMayNotifyAgain() {
        Listeners<int> listeners;
        QList<int> heard;
        listeners.add([&](int v) {
            heard << v;
            if (v == 1)
                listeners.notify(2);
        });
        listeners.add([&](int v) { heard << 10 * v; });
        listeners.notify(1);
        QCOMPARE(heard, (QList<int>{1, 2, 20, 10}));
    }
};

QTEST_APPLESS_MAIN(TestListeners)
#include "test_listeners.moc"
