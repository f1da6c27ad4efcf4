// The Windows media controls on the system the test runs on (Windows, or Wine on the build
// machines): the transport controls of a real window where the system has them, the media keys
// as hot keys where it doesn't, the press handler's way from a thread of the system's pool to
// the event loop, and which of them the factory takes.
#include "platform/windows_media_controls.h"
#include "platform/winrt_media_abi.h"
#include "support/fake_services.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <QWindow>
#include <roapi.h>
#include <thread>
#include <winstring.h>

namespace {

namespace abi = winrt_media;
using Command = MediaControls::Command;
using Status = MediaControlsState::Status;

const QString kStation = QStringLiteral("Радіо Велмора");

QString iidText(const IID& iid) {
    return QUuid(iid).toString(QUuid::WithBraces);
}

// What the system hands the handler for one press.
class PressArgs final : public abi::ISystemMediaTransportControlsButtonPressedEventArgs {
public:
    explicit PressArgs(int button)
        : button_(button) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack, longer than every call made with it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Button(abi::SystemMediaTransportControlsButton* value) override {
        *value = abi::SystemMediaTransportControlsButton(button_);
        return S_OK;
    }

private:
    int button_;
};

// Presses `button` through `handler` the way the system does: from a thread of its own.
void pressFromAnotherThread(abi::IButtonPressedHandler* handler, int button) {
    PressArgs args(button);
    std::thread pool([&] { handler->Invoke(nullptr, &args); });
    pool.join();
}

// Holds a media key the way another program would, for as long as it lives.
struct HeldKey {
    explicit HeldKey(unsigned key, int id = 0x7000)
        : id(id)
        , held(RegisterHotKey(nullptr, id, MOD_NOREPEAT, key)) {}
    ~HeldKey() {
        if (held)
            UnregisterHotKey(nullptr, id);
    }
    int id;
    bool held;
};

// Reads what the system's transport controls of `window` hold, through their own object.
struct SystemView {
    explicit SystemView(QWindow& window) {
        HSTRING name = nullptr;
        WindowsCreateString(abi::kRuntimeClassSystemMediaTransportControls,
                            UINT32(wcslen(abi::kRuntimeClassSystemMediaTransportControls)), &name);
        abi::ISystemMediaTransportControlsInterop* interop = nullptr;
        if (SUCCEEDED(RoGetActivationFactory(name, abi::kIidSystemMediaTransportControlsInterop,
                                             reinterpret_cast<void**>(&interop)))) {
            interop->GetForWindow(reinterpret_cast<HWND>(window.winId()),
                                  abi::kIidSystemMediaTransportControls,
                                  reinterpret_cast<void**>(&controls));
            interop->Release();
        }
        WindowsDeleteString(name);
    }
    ~SystemView() {
        if (controls)
            controls->Release();
    }
    int status() const {
        abi::MediaPlaybackStatus value = abi::MediaPlaybackStatus_Closed;
        controls->get_PlaybackStatus(&value);
        return value;
    }
    using FlagGetter = decltype(&abi::ISystemMediaTransportControls::get_IsEnabled);
    using TextGetter = decltype(&abi::IMusicDisplayProperties::get_Title);

    bool flag(FlagGetter get) const {
        boolean value = 0;
        (controls->*get)(&value);
        return value != 0;
    }
    QString musicText(TextGetter get) const {
        abi::ISystemMediaTransportControlsDisplayUpdater* display = nullptr;
        abi::IMusicDisplayProperties* music = nullptr;
        HSTRING text = nullptr;
        if (SUCCEEDED(controls->get_DisplayUpdater(&display)) &&
            SUCCEEDED(display->get_MusicProperties(&music)))
            (music->*get)(&text);
        UINT32 length = 0;
        const wchar_t* raw = WindowsGetStringRawBuffer(text, &length);
        const QString result = QString::fromWCharArray(raw, int(length));
        WindowsDeleteString(text);
        if (music)
            music->Release();
        if (display)
            display->Release();
        return result;
    }

    abi::ISystemMediaTransportControls* controls = nullptr;
};

} // namespace

class TestWindowsMediaControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestStandardPaths(); }

    // The handler's interface id is the one the system derives from the generic
    // TypedEventHandler's id and its two arguments' (a version 5 UUID over the type signature).
    // The system asks the handler for that id before it calls it: a wrong byte in any of the
    // four ids and no press would ever arrive, with no error anywhere.
    void handlerIdFollowsFromItsArguments() {
        const QUuid winrtNamespace(QStringLiteral("{11f47ad5-7b73-42c0-abae-878b1e16adee}"));
        const QString signature =
            QStringLiteral("pinterface(%1;rc(Windows.Media.SystemMediaTransportControls;%2);"
                           "rc(Windows.Media.SystemMediaTransportControlsButtonPressedEventArgs;"
                           "%3))")
                .arg(iidText(abi::kIidTypedEventHandlerGeneric),
                     iidText(abi::kIidSystemMediaTransportControls),
                     iidText(abi::kIidSystemMediaTransportControlsButtonPressedEventArgs));
        QCOMPARE(QUuid::createUuidV5(winrtNamespace, signature.toUtf8()),
                 QUuid(abi::kIidButtonPressedHandler));
    }

    // A press comes from a thread of the system's pool; the command is emitted on the event
    // loop's thread, after the press returned, never on the pool's thread. Buttons a live stream
    // doesn't offer send nothing.
    void pressesFromThePoolReachTheLoop_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("command");
        QTest::newRow("Play") << 0 << int(Command::Play);
        QTest::newRow("Pause") << 1 << int(Command::Pause);
        QTest::newRow("Stop") << 2 << int(Command::Stop);
        QTest::newRow("Next") << 6 << -1;
    }
    void pressesFromThePoolReachTheLoop() {
        QFETCH(int, button);
        QFETCH(int, command);
        FakeMediaControls target;
        QList<Command> commands;
        QList<QThread*> threads;
        // Direct: the slot runs on the thread that emits.
        connect(
            &target, &MediaControls::commandReceived, this,
            [&](Command c) {
                commands << c;
                threads << QThread::currentThread();
            },
            Qt::DirectConnection);
        abi::IButtonPressedHandler* handler = newButtonPressedHandler(&target);

        pressFromAnotherThread(handler, button);
        QCOMPARE(commands.size(), 0); // posted, not emitted from the pool
        QTRY_COMPARE(commands.size(), command < 0 ? 0 : 1);
        QTest::qWait(50); // negative check: no more
        handler->Release();

        if (command < 0) {
            QCOMPARE(commands.size(), 0);
            return;
        }
        QCOMPARE(commands, QList<Command>{static_cast<Command>(command)});
        QCOMPARE(threads.constFirst(), QThread::currentThread());
    }

    // A press posted for an adapter that is destroyed before the loop turns is dropped there;
    // the handler, which the system may still hold, outlives the adapter and keeps answering.
    void aPressForAGoneAdapterIsDropped() {
        auto target = std::make_unique<FakeMediaControls>();
        int received = 0;
        connect(target.get(), &MediaControls::commandReceived, this, [&] { ++received; });
        abi::IButtonPressedHandler* handler = newButtonPressedHandler(target.get());
        pressFromAnotherThread(handler, 0);
        target.reset();
        QTest::qWait(50);                   // negative check: the posted press reaches no one
        pressFromAnotherThread(handler, 1); // after the adapter went
        QTest::qWait(50);                   // negative check
        QCOMPARE(received, 0);
        ULONG references = handler->AddRef();
        QCOMPARE(references, ULONG(2));
        handler->Release();
        handler->Release();

        // The loop is fine: a new adapter's presses still arrive.
        FakeMediaControls next;
        QSignalSpy spy(&next, &MediaControls::commandReceived);
        abi::IButtonPressedHandler* nextHandler = newButtonPressedHandler(&next);
        pressFromAnotherThread(nextHandler, 1);
        QTRY_COMPARE(spy.size(), 1);
        nextHandler->Release();
    }

    // Where the system has transport controls for a window, they hold what was published, read
    // back through the system's own object for that window. (Wine has none: skipped there.)
    void transportControlsHoldThePublishedState() {
        QWindow window;
        window.create();
        std::unique_ptr<WindowsMediaControls> controls;
        try {
            controls = std::make_unique<WindowsMediaControls>(window);
        } catch (const std::exception& failure) {
            QSKIP(qPrintable(QStringLiteral("no system media transport controls here: ") +
                             QString::fromUtf8(failure.what())));
        }
        SystemView system(window);
        QVERIFY(system.controls);
        using AbiControls = abi::ISystemMediaTransportControls;

        controls->publish({Status::Paused, QStringLiteral("Song A"), kStation, true, true});
        QCOMPARE(system.status(), int(abi::MediaPlaybackStatus_Paused));
        QVERIFY(system.flag(&AbiControls::get_IsEnabled));
        QVERIFY(system.flag(&AbiControls::get_IsPlayEnabled));
        QVERIFY(system.flag(&AbiControls::get_IsPauseEnabled));
        QVERIFY(system.flag(&AbiControls::get_IsStopEnabled));
        QVERIFY(!system.flag(&AbiControls::get_IsNextEnabled));
        QCOMPARE(system.musicText(&abi::IMusicDisplayProperties::get_Title), "Song A");
        QCOMPARE(system.musicText(&abi::IMusicDisplayProperties::get_Artist), kStation);

        controls->publish({Status::Playing, QStringLiteral("Song B"), kStation, true, true});
        QCOMPARE(system.status(), int(abi::MediaPlaybackStatus_Playing));
        QCOMPARE(system.musicText(&abi::IMusicDisplayProperties::get_Title), "Song B");

        controls->publish({Status::Stopped, kStation, kStation, false, false});
        QCOMPARE(system.status(), int(abi::MediaPlaybackStatus_Stopped));
        QVERIFY(!system.flag(&AbiControls::get_IsPlayEnabled));
        QVERIFY(!system.flag(&AbiControls::get_IsPauseEnabled));

        controls.reset();
        QVERIFY(!system.flag(&AbiControls::get_IsEnabled));
    }

    // The hot keys hold both media keys while they live, so that no other program can take
    // them, and let them go when they are destroyed.
    void hotKeysHoldTheMediaKeys() {
        auto keys = std::make_unique<MediaHotKeys>();
        QCOMPARE(keys->heldKeys(), (QList<unsigned>{VK_MEDIA_PLAY_PAUSE, VK_MEDIA_STOP}));
        QVERIFY(!HeldKey(VK_MEDIA_PLAY_PAUSE).held);
        QVERIFY(!HeldKey(VK_MEDIA_STOP).held);
        keys.reset();
        QVERIFY(HeldKey(VK_MEDIA_PLAY_PAUSE).held);
        QVERIFY(HeldKey(VK_MEDIA_STOP).held);
    }

    // A key that another program holds is left to it; the other one is still taken.
    void aKeyHeldElsewhereIsLeftOut() {
        const HeldKey stop(VK_MEDIA_STOP);
        QVERIFY(stop.held);
        MediaHotKeys keys;
        QCOMPARE(keys.heldKeys(), QList<unsigned>{VK_MEDIA_PLAY_PAUSE});
    }

    // WM_HOTKEY, as the system posts it to the thread for a held key, is a command on the event
    // loop; an id that is not one of the hot keys is not.
    void aHotKeyMessageIsACommand_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<unsigned>("key");
        QTest::addColumn<int>("command");
        QTest::newRow("play/pause")
            << 1 << unsigned(VK_MEDIA_PLAY_PAUSE) << int(Command::PlayPause);
        QTest::newRow("stop") << 2 << unsigned(VK_MEDIA_STOP) << int(Command::Stop);
        QTest::newRow("another id") << 9 << unsigned(VK_MEDIA_PLAY_PAUSE) << -1;
    }
    void aHotKeyMessageIsACommand() {
        QFETCH(int, id);
        QFETCH(unsigned, key);
        QFETCH(int, command);
        MediaHotKeys keys;
        QSignalSpy spy(&keys, &MediaControls::commandReceived);
        QVERIFY(PostThreadMessageW(GetCurrentThreadId(), WM_HOTKEY, WPARAM(id),
                                   MAKELPARAM(MOD_NOREPEAT, key)));
        QCOMPARE(spy.size(), 0);
        if (command < 0) {
            QTest::qWait(100); // negative check
            QCOMPARE(spy.size(), 0);
            return;
        }
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<Command>(), static_cast<Command>(command));
    }

    // A press of the play/pause key, injected as keyboard input, comes back from the system as
    // the hot key's message: the whole path that the keyboard takes, with no window of the
    // program shown or focused.
    void anInjectedMediaKeyIsACommand() {
        MediaHotKeys keys;
        QSignalSpy spy(&keys, &MediaControls::commandReceived);
        INPUT press[2] = {};
        press[0].type = INPUT_KEYBOARD;
        press[0].ki.wVk = VK_MEDIA_PLAY_PAUSE;
        press[1] = press[0];
        press[1].ki.dwFlags = KEYEVENTF_KEYUP;
        if (SendInput(2, press, sizeof(INPUT)) != 2)
            QSKIP(qPrintable(QStringLiteral("no keyboard input can be injected here (error %1)")
                                 .arg(GetLastError())));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<Command>(), Command::PlayPause);
        QTest::qWait(100);       // negative check
        QCOMPARE(spy.size(), 1); // one press, one command
    }

    // The factory takes the transport controls of the window where the system has them, else
    // the hot keys; one info line says which.
    void theFactoryTakesTheBestThereIs() {
        QWindow window;
        window.create();
        bool transport = true;
        try {
            WindowsMediaControls probe(window);
        } catch (const std::exception&) {
            transport = false;
        }
        LogRecorder log;
        const std::unique_ptr<MediaControls> controls = createWindowsMediaControls(&window);
        QVERIFY(controls);
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        if (transport) {
            QVERIFY(qobject_cast<WindowsMediaControls*>(controls.get()));
            QCOMPARE(lines.at(0),
                     "I | Desktop media controls on the system media transport controls");
        } else {
            QVERIFY(qobject_cast<MediaHotKeys*>(controls.get()));
            QVERIFY2(lines.at(0).startsWith("I | Desktop media controls: the media keys as hot "
                                            "keys, no system media transport controls ("),
                     qPrintable(lines.at(0)));
        }
    }

    // With neither (no window, and both keys held by another program) there are no controls,
    // and one info line says why; nothing fails.
    void withNeitherThereAreNone() {
        const HeldKey playPause(VK_MEDIA_PLAY_PAUSE);
        const HeldKey stop(VK_MEDIA_STOP, 0x7001);
        QVERIFY(playPause.held && stop.held);
        LogRecorder log;
        const std::unique_ptr<MediaControls> controls = createWindowsMediaControls(nullptr);
        QVERIFY(!controls);
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.at(0).startsWith("I | Desktop media controls off: no system media "
                                        "transport controls (no main window), no media key "
                                        "could be registered"),
                 qPrintable(lines.at(0)));
    }
};

QTEST_MAIN(TestWindowsMediaControls)
#include "test_windows_media_controls.moc"
