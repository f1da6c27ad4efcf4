// The latch that holds work back until the first page is on screen.
#include "common/first_page_latch.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
QCoro::Task<void> waitForThePage(bool& passed) {
    co_await FirstPageLatch::instance()->opened();
    passed = true;
}
} // namespace

class TestFirstPageLatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestStandardPaths(); }
    void init() { FirstPageLatch::instance()->open(); }
    void cleanup() { FirstPageLatch::instance()->open(); }

    // Open unless closed: nothing waits.
    void openUnlessClosed() {
        bool passed = false;
        auto task = startTask(waitForThePage(passed));
        QTRY_VERIFY(task->done);
        QVERIFY(passed);
    }

    // Closed, waiters wait for the page and all pass when it is drawn; it is logged once.
    void closedUntilThePageIsDrawn() {
        LogRecorder log;
        FirstPageLatch& latch = *FirstPageLatch::instance();
        latch.close(1h);
        bool first = false;
        bool second = false;
        auto a = startTask(waitForThePage(first));
        auto b = startTask(waitForThePage(second));
        QTest::qWait(200); // negative check: neither wakes while the latch is shut
        QVERIFY(!first && !second);
        latch.open();
        latch.open();
        QTRY_VERIFY(a->done && b->done);
        QVERIFY(first && second);
        QCOMPARE(log.count(LogLevel::Info, QStringLiteral("First page on screen")), 1);
    }

    // No page within the fallback: the waiters go on, and the log says why.
    void theFallbackOpensItWithoutAPage() {
        LogRecorder log;
        FirstPageLatch::instance()->close(100ms);
        bool passed = false;
        auto task = startTask(waitForThePage(passed));
        QTRY_VERIFY_WITH_TIMEOUT(task->done, 5000);
        QVERIFY(passed);
        QCOMPARE(log.lines(LogLevel::Info).filter(QStringLiteral("No page on screen yet")).size(),
                 1);
        QCOMPARE(log.count(LogLevel::Info, QStringLiteral("First page on screen")), 0);
    }
};

QTEST_GUILESS_MAIN(TestFirstPageLatch)
#include "test_first_page_latch.moc"
