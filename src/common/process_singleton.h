#pragma once

#include <QJSEngine>

class QQmlEngine;

// The one object of `T` in the process: made on first use and never destroyed, since objects of
// the program refer to it until the process ends. A class with a private constructor names the
// helper its friend:
//
//     class FirstPageLatch : public QObject, public ProcessSingleton<FirstPageLatch> {
//         ...
//     private:
//         friend ProcessSingleton<FirstPageLatch>;
//         explicit FirstPageLatch(QObject* parent = nullptr);
//     };
//
// `create` is the factory a QML_SINGLETON type needs: every engine gets that same object, and
// none of them may delete it.
template <typename T>
class ProcessSingleton {
public:
    static T* instance() {
        static T* const object = new T();
        return object;
    }
    static T* create(QQmlEngine*, QJSEngine*) {
        T* object = instance();
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    }

protected:
    ProcessSingleton() = default;
};
