#include "common/errors.h"

#include <QTest>
#include <typeinfo>

// The names of types in the start-up progress lines and failure lines must read the same with
// every compiler. MSVC's std::type_info names put a keyword before every class name, also inside
// template arguments; the stripped name must be what GCC's demangler gives.
class TestTypeNames : public QObject {
    Q_OBJECT
private slots:
    void msvcKeywordsAreStripped_data() {
        QTest::addColumn<QString>("msvc");
        QTest::addColumn<QString>("readable");
        const auto row = [](const char* msvc, const char* readable) {
            QTest::newRow(msvc) << QString::fromLatin1(msvc) << QString::fromLatin1(readable);
        };
        row("class CustomTrayListener", "CustomTrayListener");
        row("class AudioRepositoryWindows", "AudioRepositoryWindows");
        row("struct FailureDescription", "FailureDescription");
        row("enum LogLevel", "LogLevel");
        row("union Frame", "Frame");
        row("class std::runtime_error", "std::runtime_error");
        row("class velmora::TransportError", "velmora::TransportError");
        row("class QList<class QString>", "QList<QString>");
        row("class std::basic_string<char,struct std::char_traits<char>,class "
            "std::allocator<char> >",
            "std::basic_string<char,std::char_traits<char>,std::allocator<char> >");
        row("class std::pair<enum LogLevel,union Frame>", "std::pair<LogLevel,Frame>");
        row("class `anonymous namespace'::Step", "`anonymous namespace'::Step");
        // Already readable names, and keywords that are only part of a name, stay as they are.
        row("CustomTrayListener", "CustomTrayListener");
        row("std::runtime_error", "std::runtime_error");
        row("int", "int");
        row("class Subclass", "Subclass");
        row("classic::Type", "classic::Type");
        row("class Outer::enumerated", "Outer::enumerated");
        row("class Wrap<class Metaclass>", "Wrap<Metaclass>");
    }
    void msvcKeywordsAreStripped() {
        QFETCH(QString, msvc);
        QFETCH(QString, readable);
        QCOMPARE(withoutTypeKeywords(msvc), readable);
    }

    // This compiler's own names come out readable too: demangled, no keywords.
    void thisCompilersNamesAreReadable() {
        QCOMPARE(readableTypeName(typeid(TransportError).name()), QStringLiteral("TransportError"));
        QCOMPARE(readableTypeName(typeid(std::runtime_error).name()),
                 QStringLiteral("std::runtime_error"));
    }
};

QTEST_GUILESS_MAIN(TestTypeNames)
#include "test_type_names.moc"
