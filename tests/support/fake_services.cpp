/*
 * Each operation first passes through its class's `record`, which forwards to the shared
 * `recordCall`, and only then changes the fake's public fields. A failing operation therefore
 * leaves its text in `calls` but no other trace. The operations are coroutines, so the `Error`
 * thrown by `recordCall` travels in the returned task and reaches whoever awaits it.
 * `requestClose` and `clickKey` stand for the user's side: they are plain functions, add nothing
 * to `calls` and report through signals.
 */
#include "support/fake_services.h"

#include "common/errors.h"

namespace {

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// `operation` is the bare name looked up in `failing`, while `call` is the text kept, arguments
// included: with "setBool" in `failing`, `setBool("a", true)` still appends "setBool(a, true)" and
// then throws. The append must stay ahead of the check, or failed attempts would vanish from the
// log.
void recordCall(QStringList& calls, const QSet<QString>& failing, const QString& operation,
                const QString& call) {
    calls.append(call);
    if (failing.contains(operation))
        throw Error(QStringLiteral("fake failure of %1").arg(operation));
}

} // namespace

// --- window

void FakeWindowService::record(const QString& operation, const QString& call) {
    recordCall(calls, failing, operation, call);
}

QCoro::Task<void> FakeWindowService::ensureInitialized() {
    record(QStringLiteral("ensureInitialized"), QStringLiteral("ensureInitialized"));
    co_return;
}

QCoro::Task<void> FakeWindowService::showWhenReady(WindowOptions options,
                                                   std::function<void()> ready) {
    record(QStringLiteral("showWhenReady"), QStringLiteral("showWhenReady"));
    // Stored before the callback runs, so `ready` can already read `lastOptions`. An empty `ready`
    // is skipped, since calling an empty std::function throws. `visible` is not touched here; it
    // turns true only if something, such as the callback, calls `show`.
    lastOptions = options;
    if (ready)
        ready();
    co_return;
}

QCoro::Task<void> FakeWindowService::show() {
    record(QStringLiteral("show"), QStringLiteral("show"));
    visible = true;
    co_return;
}

QCoro::Task<void> FakeWindowService::hide() {
    record(QStringLiteral("hide"), QStringLiteral("hide"));
    visible = false;
    co_return;
}

QCoro::Task<void> FakeWindowService::maximize() {
    record(QStringLiteral("maximize"), QStringLiteral("maximize"));
    co_return;
}

QCoro::Task<void> FakeWindowService::destroy() {
    record(QStringLiteral("destroy"), QStringLiteral("destroy"));
    visible = false;
    destroyed = true;
    co_return;
}

QCoro::Task<void> FakeWindowService::setPreventClose(bool value) {
    record(QStringLiteral("setPreventClose"),
           QStringLiteral("setPreventClose(%1)").arg(boolText(value)));
    preventClose = value;
    co_return;
}

QCoro::Task<bool> FakeWindowService::isPreventClose() {
    record(QStringLiteral("isPreventClose"), QStringLiteral("isPreventClose"));
    co_return preventClose;
}

// With the flag off this ends in the same state as `destroy`, but without a "destroy" entry in
// `calls`, so a test can tell the two apart. With it on, `visible` and `destroyed` stay as they
// are and the outcome is left to the signal's receivers.
void FakeWindowService::requestClose() {
    if (preventClose) {
        emit closeRequested();
        return;
    }
    visible = false;
    destroyed = true;
}

// --- tray

void FakeTrayService::record(const QString& operation, const QString& call) {
    recordCall(calls, failing, operation, call);
}

QCoro::Task<void> FakeTrayService::setIcon(QString assetPath) {
    record(QStringLiteral("setIcon"), QStringLiteral("setIcon(%1)").arg(assetPath));
    icon = assetPath;
    co_return;
}

QCoro::Task<void> FakeTrayService::setToolTip(QString text) {
    record(QStringLiteral("setToolTip"), QStringLiteral("setToolTip(%1)").arg(text));
    toolTip = text;
    co_return;
}

QCoro::Task<void> FakeTrayService::setContextMenu(QList<TrayMenuItem> entries) {
    record(QStringLiteral("setContextMenu"), QStringLiteral("setContextMenu"));
    installedMenu = entries;
    // Counts successful installs only, as a failing call has thrown by now.
    ++menuInstallCount;
    co_return;
}

QCoro::Task<void> FakeTrayService::popUpContextMenu() {
    record(QStringLiteral("popUpContextMenu"), QStringLiteral("popUpContextMenu"));
    co_return;
}

void FakeTrayService::clickKey(const QString& key) {
    for (const TrayMenuItem& item : installedMenu) {
        if (item.key == key) {
            emit menuItemClicked(item.id);
            // The first entry with the key wins. Leaving right after the signal also keeps the
            // loop from going on over `installedMenu` when a receiver has installed a new menu.
            return;
        }
    }
    throw Error(QStringLiteral("no installed tray menu entry has the key %1").arg(key));
}

// --- preferences

void FakePreferenceStore::record(const QString& operation, const QString& call) {
    recordCall(calls, failing, operation, call);
}

QCoro::Task<std::optional<bool>> FakePreferenceStore::getBool(QString key) {
    record(QStringLiteral("getBool"), QStringLiteral("getBool(%1)").arg(key));
    // A key never set gives nullopt, which keeps it distinct from a stored false. `getInt` does
    // the same for 0, with its own table, so one key can hold both a bool and an int.
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> FakePreferenceStore::setBool(QString key, bool value) {
    record(QStringLiteral("setBool"), QStringLiteral("setBool(%1, %2)").arg(key, boolText(value)));
    values.insert(key, value);
    co_return;
}

QCoro::Task<std::optional<int>> FakePreferenceStore::getInt(QString key) {
    record(QStringLiteral("getInt"), QStringLiteral("getInt(%1)").arg(key));
    const auto it = numbers.constFind(key);
    if (it == numbers.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> FakePreferenceStore::setInt(QString key, int value) {
    record(QStringLiteral("setInt"), QStringLiteral("setInt(%1, %2)").arg(key).arg(value));
    numbers.insert(key, value);
    co_return;
}
