/*
 * Runs the preference store on real ini files, in a new temporary folder for each test and each
 * data row. The store's calls are coroutines: the helpers here start them and turn the event loop
 * until the outcome is in a Read, while the later tests leave that to runTask. Values are read
 * back through a second store on the same path, so they have to come from the file and not from
 * the first object. The tests hold the store to one rule: damaged content reads as missing and is
 * logged, while a write that can't be done throws.
 */
#include "audio/listener_volume.h"
#include "common/errors.h"
#include "common/spawn.h"
#include "platform/settings_preference_store.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The outcome of one call. Until done is set, neither ok() nor failed() holds, so a call that
// timed out passes for neither. An empty value alone doesn't tell a missing key from a failure;
// check ok() first.
struct Read {
    bool done = false;
    std::optional<bool> value;
    std::exception_ptr failure;
    bool ok() const { return done && !failure; }
    bool failed() const { return done && failure; }
};

// The key is taken by value, so the coroutine owns it across suspension; store and read are bare
// pointers and have to outlive the call.
QCoro::Task<void> readInto(PreferenceStore* store, QString key, Read* read) {
    try {
        read->value = co_await store->getBool(key);
    } catch (...) {
        read->failure = std::current_exception();
    }
    // Set last and on both paths, so the waiting loop also ends after an exception and finds the
    // outcome complete.
    read->done = true;
}

// As readInto, but value stays empty: a write reports only whether it finished and whether it
// threw.
QCoro::Task<void> writeInto(PreferenceStore* store, QString key, bool value, Read* outcome) {
    try {
        co_await store->setBool(key, value);
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
}

Read read(PreferenceStore& store) {
    Read r;
    spawn(readInto(&store, QStringLiteral("hide_in_tray"), &r));
    (void)QTest::qWaitFor([&r] { return r.done; });
    return r;
}

// Uses the same fixed key as read, the one that the boolean ini texts below contain.
Read write(PreferenceStore& store, bool value) {
    Read r;
    spawn(writeInto(&store, QStringLiteral("hide_in_tray"), value, &r));
    (void)QTest::qWaitFor([&r] { return r.done; });
    return r;
}

// Replaces what was there. The file is closed when f goes out of scope, so the content is in place
// before a store opens the path.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestSettingsPreferenceStore : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Qt Test calls init before each test function and each data row. Replacing the pointer
        // also deletes the previous folder, so file names can be reused between tests.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void missingReadsAsNone() {
        LogRecorder log;
        SettingsPreferenceStore store(dir_->filePath(QStringLiteral("missing.ini")));
        const Read r = read(store);
        QVERIFY(r.ok());
        QCOMPARE(r.value, std::nullopt);
        // A file that doesn't exist yet is an ordinary first start, not damage, so no error line
        // is written.
        QVERIFY(log.lines(LogLevel::Error).isEmpty());
    }

    void writtenValueSurvivesANewStore_data() {
        QTest::addColumn<bool>("value");
        QTest::newRow("true") << true;
        QTest::newRow("false") << false;
    }
    void writtenValueSurvivesANewStore() {
        QFETCH(bool, value);
        const QString path = dir_->filePath(QStringLiteral("kept.ini"));
        {
            SettingsPreferenceStore store(path);
            // The opposite value goes in first, so the second write has to replace an existing
            // entry and a store that keeps the first one fails.
            QVERIFY(write(store, !value).ok());
            QVERIFY(write(store, value).ok());
        }
        SettingsPreferenceStore again(path);
        const Read r = read(again);
        QVERIFY(r.ok());
        QCOMPARE(r.value, std::optional<bool>(value));
    }

    void damagedStoreReadsAsMissingAndIsLogged_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("isFolder");
        QTest::newRow("not a boolean") << QByteArray("[General]\nhide_in_tray=banana\n") << false;
        QTest::newRow("broken section") << QByteArray("[General\nhide_in_tray=true\n") << false;
        // A folder stands where the file should be, which can't be read as a file whatever the
        // user's rights.
        QTest::newRow("unreadable: a folder") << QByteArray() << true;
    }
    void damagedStoreReadsAsMissingAndIsLogged() {
        QFETCH(QByteArray, content);
        QFETCH(bool, isFolder);
        const QString path = dir_->filePath(QStringLiteral("damaged.ini"));
        if (isFolder)
            QVERIFY(QDir().mkpath(path));
        else
            writeFile(path, content);
        LogRecorder log;
        SettingsPreferenceStore store(path);
        const Read r = read(store);
        // Damage isn't passed on as an exception: the read succeeds with no value, and only the
        // log tells.
        QVERIFY(r.ok());
        QCOMPARE(r.value, std::nullopt);
        QCOMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(log.lines(LogLevel::Error).first().contains(QStringLiteral("hide_in_tray")));
    }

    void writeAfterADamagedFileStoresTheValue() {
        const QString path = dir_->filePath(QStringLiteral("broken.ini"));
        writeFile(path, QByteArray("[General\nhide_in_tray=true\n"));
        LogRecorder log;
        SettingsPreferenceStore store(path);
        QVERIFY(write(store, false).ok());
        const Read r = read(store);
        QCOMPARE(r.value, std::optional<bool>(false));
        // The damaged file isn't simply overwritten: after the write a broken.ini.damaged has to
        // stand beside the new file.
        QVERIFY(QFile::exists(path + QStringLiteral(".damaged")));
    }

    void failedWriteThrows() {
        // A plain file takes the place of a parent folder, so the folder below it can't be created
        // and the write has to fail, even for a privileged user.
        const QString blocker = dir_->filePath(QStringLiteral("file"));
        writeFile(blocker, QByteArray("x"));
        SettingsPreferenceStore store(blocker + QStringLiteral("/below/prefs.ini"));
        const Read r = write(store, true);
        QVERIFY(r.failed());
        // Rethrown to check the type: callers get the program's own Error.
        QVERIFY_THROWS_EXCEPTION(Error, std::rethrow_exception(r.failure));
    }

    // Whole numbers (the listener's volume): kept as written, and anything else in their place
    // reads as missing with one error line naming the key.
    void wholeNumbersSurviveANewStore() {
        const QString path = dir_->filePath(QStringLiteral("numbers.ini"));
        {
            SettingsPreferenceStore store(path);
            QVERIFY(runTask(store.setInt(QStringLiteral("volume"), 35)).done);
            QVERIFY(runTask(store.setBool(QStringLiteral("hide_in_tray"), true)).done);
        }
        SettingsPreferenceStore again(path);
        QCOMPARE(runTask(again.getInt(QStringLiteral("volume"))).get(), std::optional<int>(35));
        QCOMPARE(runTask(again.getInt(QStringLiteral("absent"))).get(), std::nullopt);
        // Beside each other: writing one keeps the other.
        QCOMPARE(runTask(again.getBool(QStringLiteral("hide_in_tray"))).get(),
                 std::optional<bool>(true));
    }

    void damagedNumbersReadAsMissing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a word") << QByteArray("[General]\nvolume=loud\n");
        // Not cut down to 35: a fraction counts as damage.
        QTest::newRow("a fraction") << QByteArray("[General]\nvolume=35.5\n");
        // Well formed, but beyond the 2147483647 that a 32-bit int can hold.
        QTest::newRow("too large") << QByteArray("[General]\nvolume=99999999999\n");
        // The key is there with nothing after it, which is damage with an error line, unlike a key
        // that is absent.
        QTest::newRow("empty") << QByteArray("[General]\nvolume=\n");
    }
    void damagedNumbersReadAsMissing() {
        QFETCH(QByteArray, content);
        const QString path = dir_->filePath(QStringLiteral("damaged.ini"));
        writeFile(path, content);
        LogRecorder log;
        SettingsPreferenceStore store(path);
        QCOMPARE(runTask(store.getInt(QStringLiteral("volume"))).get(), std::nullopt);
        QCOMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(log.lines(LogLevel::Error).first().contains(QStringLiteral("volume")));
    }

    // The listener's volume as the program reads it at start: each of the two values on its
    // own falls back to its default (100 %, not muted) when missing or damaged.
    void theListenerVolumeReadsItsDefaultsForBadValues_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("muted");
        // Empty content means that no file is written at all, see the check in the test.
        QTest::newRow("nothing stored") << QByteArray() << 100 << false;
        QTest::newRow("both kept")
            << QByteArray("[General]\nvolume=35\nmuted=true\n") << 35 << true;
        // The damaged level gives 100, while the mute beside it is still read as true.
        QTest::newRow("level damaged")
            << QByteArray("[General]\nvolume=x\nmuted=true\n") << 100 << true;
        // The first value above the range: it falls back to the default and isn't clamped. The
        // next row shows it better, as clamping -1 would give 0, not 100.
        QTest::newRow("level out of range")
            << QByteArray("[General]\nvolume=101\nmuted=false\n") << 100 << false;
        QTest::newRow("level negative") << QByteArray("[General]\nvolume=-1\n") << 100 << false;
        QTest::newRow("mute damaged")
            << QByteArray("[General]\nvolume=20\nmuted=perhaps\n") << 20 << false;
        // The level itself is good, but the broken section header spoils the file, so 20 must not
        // come through.
        QTest::newRow("whole file damaged") << QByteArray("[General\nvolume=20\n") << 100 << false;
    }
    void theListenerVolumeReadsItsDefaultsForBadValues() {
        QFETCH(QByteArray, content);
        QFETCH(int, percent);
        QFETCH(bool, muted);
        const QString path = dir_->filePath(QStringLiteral("volume.ini"));
        if (!content.isEmpty())
            writeFile(path, content);
        SettingsPreferenceStore store(path);
        const ListenerVolume volume = runTask(readStoredListenerVolume(store)).get();
        QCOMPARE(volume.percent, percent);
        QCOMPARE(volume.muted, muted);
    }

    void theListenerVolumeIsStoredAndReadBack() {
        const QString path = dir_->filePath(QStringLiteral("volume.ini"));
        {
            SettingsPreferenceStore store(path);
            // Both values differ from the defaults of 100 and not muted, so a read that fell back
            // to them couldn't pass.
            QVERIFY(!runTask(storeListenerVolume(store, ListenerVolume{45, true})).failure);
        }
        SettingsPreferenceStore again(path);
        QCOMPARE(runTask(readStoredListenerVolume(again)).get(), (ListenerVolume{45, true}));
    }

private:
    // Owns the current test's folder; destroying it removes the folder with its files.
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(TestSettingsPreferenceStore)
#include "test_settings_preference_store.moc"
