// A failure's stack trace as the platform gives it (DbgHelp on Windows, the C library's
// backtrace on Linux): one numbered line per frame, each naming its module and address, with the
// frames of the failure's own construction left out, so that the program's code comes first.
#include "common/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {
// Not inlined: the place that raises the failure is a frame of the test program.
[[gnu::noinline]] void raiseFormatError() {
    throw FormatError(std::string("broken document"));
}
} // namespace

class TestStackTrace : public QObject {
    Q_OBJECT
private slots:
    void framesNameTheirModuleAndAddress() {
        QString trace;
        try {
            raiseFormatError();
        } catch (const Error& e) {
            trace = e.stackTrace().toString();
        }
        const QStringList lines = trace.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 3, qPrintable(trace));
        // Every frame has a return address; a null one ends the chain and is none.
        static const QRegularExpression frame(
            QStringLiteral("^#(\\d+) (\\S+.*) \\[0x[1-9a-f][0-9a-f]*\\]"));
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = frame.match(lines[i]);
            QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
            QCOMPARE(match.captured(1).toInt(), i);
        }
        // The innermost frame is the test program's own code, not the logger's or the C++
        // library's.
        const QString program =
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        QVERIFY2(lines.first().contains(program), qPrintable(trace));
    }
};

QTEST_GUILESS_MAIN(TestStackTrace)
#include "test_stack_trace.moc"
