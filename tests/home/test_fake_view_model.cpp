// The QML tests' FakeViewModel (tests/support/FakeViewModel.qml) stands in for HomeViewModel: it
// must have the same properties, of the same types, and the same invokables, so that a view
// tested against it binds the same names against the real one.
#include "home/home_view_model.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(VelmoraTestPlugin)

namespace {

// What the fake has beyond the real one, for the tests: the calls it recorded and the helpers
// that make schedules.
const QStringList kFakeOnlyProperties{QStringLiteral("calls")};
const QStringList kFakeOnlyMethods{QStringLiteral("week"), QStringLiteral("entries")};

// "name: type" of each property declared by the object's own class (not by QObject).
QStringList properties(const QMetaObject& meta) {
    QStringList out;
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i)
        out << QStringLiteral("%1: %2").arg(QLatin1String(meta.property(i).name()),
                                            QLatin1String(meta.property(i).metaType().name()));
    out.sort();
    return out;
}

// "name/parameter count" of each method that can be called (no signals, nothing of QObject).
QStringList invokables(const QMetaObject& meta) {
    QStringList out;
    for (int i = QObject::staticMetaObject.methodCount(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() == QMetaMethod::Signal || m.access() != QMetaMethod::Public)
            continue;
        out << QStringLiteral("%1/%2").arg(QLatin1String(m.name())).arg(m.parameterCount());
    }
    out.sort();
    return out;
}

// What the real one has that the fake lacks, and what the fake has beyond it.
QByteArray drift(const QStringList& fake, const QStringList& real) {
    QStringList lacking, beyond;
    for (const QString& r : real)
        if (!fake.contains(r))
            lacking << r;
    for (const QString& f : fake)
        if (!real.contains(f))
            beyond << f;
    if (lacking.isEmpty() && beyond.isEmpty())
        return {};
    return QStringLiteral("the fake lacks [%1] and has beyond the real one [%2]")
        .arg(lacking.join(QStringLiteral(", ")), beyond.join(QStringLiteral(", ")))
        .toUtf8();
}

} // namespace

class TestFakeViewModel : public QObject {
    Q_OBJECT
private slots:
    void fakeMatchesTheRealViewModel() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import VelmoraTest\nFakeViewModel {}", QUrl());
        std::unique_ptr<QObject> fake(component.create());
        QVERIFY2(fake, qPrintable(component.errorString()));

        // A QML `var` property holds the real one's lists.
        QStringList expected;
        for (QString p : properties(HomeViewModel::staticMetaObject))
            expected << p.replace(QStringLiteral(": QVariantList"), QStringLiteral(": QVariant"))
                            .replace(QStringLiteral(": QStringList"), QStringLiteral(": QVariant"));
        QStringList fakeProperties;
        for (const QString& p : properties(*fake->metaObject())) {
            if (!kFakeOnlyProperties.contains(p.section(QLatin1Char(':'), 0, 0)))
                fakeProperties << p;
        }
        QVERIFY2(drift(fakeProperties, expected).isEmpty(),
                 drift(fakeProperties, expected).constData());

        QStringList fakeMethods;
        for (const QString& m : invokables(*fake->metaObject())) {
            if (!kFakeOnlyMethods.contains(m.section(QLatin1Char('/'), 0, 0)))
                fakeMethods << m;
        }
        const QStringList realMethods = invokables(HomeViewModel::staticMetaObject);
        QVERIFY2(drift(fakeMethods, realMethods).isEmpty(),
                 drift(fakeMethods, realMethods).constData());
    }
};

QTEST_MAIN(TestFakeViewModel)
#include "test_fake_view_model.moc"
