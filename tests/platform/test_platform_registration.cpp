/*
 * Checks that the platform services are registered by the time a test runs, and that a
 * registration that throws does not stop the ones after it. The first test only reads the lists
 * left by start-up, while the second passes in its own registrations, with a temporary file as the
 * output stream, and compares the call order, the returned names and the printed lines.
 */
#include "common/errors.h"
#include "platform/platform_registration.h"

#include <QTest>
#include <cstdio>

class TestPlatformRegistration : public QObject {
    Q_OBJECT
private slots:
    void allFiveRegisterBeforeMain() {
        // Nothing here registers a service, so the names must already be present; the comparison
        // fixes their order too.
        QCOMPARE(registeredPlatformServices(),
                 (QStringList{QStringLiteral("package information"),
                              QStringLiteral("standard file-system locations"),
                              QStringLiteral("sharing"), QStringLiteral("preference store"),
                              QStringLiteral("URL opener")}));
        QVERIFY(unregisteredPlatformServices().isEmpty());
    }

    void aFailingRegistrationPrintsItsLineAndTheNextIsTried() {
        QStringList order;
        const std::vector<PlatformRegistration> registrations = {
            {QStringLiteral("first"), [&order] { order.append(QStringLiteral("first")); }},
            {QStringLiteral("broken"),
             [&order] {
                 order.append(QStringLiteral("broken"));
                 throw Error(QStringLiteral("no backing"));
             }},
            {QStringLiteral("also broken"),
             [&order] {
                 order.append(QStringLiteral("also broken"));
                 // An int is no std::exception and carries no message, so a handler for exception
                 // classes alone would miss it; the printed line says "unknown failure" instead.
                 throw 42;
             }},
            {QStringLiteral("last"), [&order] { order.append(QStringLiteral("last")); }},
        };
        std::FILE* out = std::tmpfile();
        QVERIFY(out != nullptr);
        const QStringList registered = registerPlatformServices(registrations, out);
        // The stream was just written, and C requires repositioning between output and input on
        // the same stream.
        std::rewind(out);
        QByteArray printed(4096, '\0');
        // Cuts the buffer to the bytes really read. The zeros left of the 4096 would otherwise
        // count as a third, non-empty line after the split.
        printed.resize(qsizetype(std::fread(printed.data(), 1, size_t(printed.size()), out)));
        std::fclose(out);

        QCOMPARE(order, (QStringList{QStringLiteral("first"), QStringLiteral("broken"),
                                     QStringLiteral("also broken"), QStringLiteral("last")}));
        QCOMPARE(registered, (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
        const QStringList lines = QString::fromUtf8(printed).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("The platform service \"broken\"")));
        QVERIFY(lines[0].contains(QStringLiteral("no backing")));
        QVERIFY(lines[0].contains(QStringLiteral("may not function as expected")));
        QVERIFY(lines[1].startsWith(QStringLiteral("The platform service \"also broken\"")));
        QVERIFY(lines[1].contains(QStringLiteral("unknown failure")));
    }
};

QTEST_MAIN(TestPlatformRegistration)
#include "test_platform_registration.moc"
