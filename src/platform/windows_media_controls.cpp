#include "platform/windows_media_controls.h"

#if defined(Q_OS_WIN)

#include "common/errors.h"
#include "common/log.h"
#include "platform/winrt_media_abi.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <cwchar>
#include <exception>
#include <roapi.h>
#include <winstring.h>

namespace {

namespace abi = winrt_media;
using Command = MediaControls::Command;

// The two enumerations are spelled twice, as the system numbers them (winrt_media_abi.h) and as
// the player's logic uses them (media_transport.h): they must agree.
static_assert(int(media_transport::PlaybackStatus::Stopped) == abi::MediaPlaybackStatus_Stopped);
static_assert(int(media_transport::PlaybackStatus::Playing) == abi::MediaPlaybackStatus_Playing);
static_assert(int(media_transport::PlaybackStatus::Paused) == abi::MediaPlaybackStatus_Paused);

QString hresultText(HRESULT hr) {
    return QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// Throws Error naming `step` when `hr` reports a failure.
void check(HRESULT hr, const char* step) {
    if (FAILED(hr))
        throw Error(QStringLiteral("%1 failed (%2)").arg(QLatin1String(step), hresultText(hr)));
}

// Holds one reference to a COM object and releases it when it goes.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Where a call that hands over a new reference puts it (the old one is released first).
    T** put() {
        reset();
        return &object_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (object_)
            object_->Release();
        object_ = nullptr;
    }

private:
    T* object_ = nullptr;
};

// A Windows Runtime string made from a QString.
class HString {
public:
    explicit HString(const QString& text) {
        result_ = WindowsCreateString(reinterpret_cast<const wchar_t*>(text.utf16()),
                                      UINT32(text.size()), &value_);
    }
    explicit HString(const wchar_t* text) {
        result_ = WindowsCreateString(text, UINT32(wcslen(text)), &value_);
    }
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    ~HString() {
        if (value_)
            WindowsDeleteString(value_);
    }

    HSTRING get() const { return value_; }
    HRESULT result() const { return result_; }

private:
    HSTRING value_ = nullptr;
    HRESULT result_ = S_OK;
};

// The GUI thread's share of the Windows Runtime: taken when the adapter is made and given back
// after its last object is released. Qt has already made the thread single-threaded for COM, so
// this usually only counts once more (S_FALSE); a thread of the other kind keeps its kind.
class Apartment {
public:
    Apartment() {
        const HRESULT hr = RoInitialize(RO_INIT_SINGLETHREADED);
        joined_ = SUCCEEDED(hr);
        if (FAILED(hr) && hr != RPC_E_CHANGED_MODE)
            check(hr, "RoInitialize");
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    ~Apartment() {
        if (joined_)
            RoUninitialize();
    }

private:
    bool joined_ = false;
};

// The ButtonPressed handler. The system calls Invoke on a thread of its pool, while the adapter
// lives on the GUI thread and may be destroyed at any moment: so the handler only maps the
// button and posts the command to the event loop, and the posted call checks there, on the GUI
// thread, that the adapter still exists. It touches nothing else and takes no lock; its
// reference count is the one shared state, and it is atomic as COM requires.
class ButtonPressedHandler final : public abi::IButtonPressedHandler {
public:
    // Made on the GUI thread, where the weak pointer to `target` can be taken safely.
    explicit ButtonPressedHandler(MediaControls* target)
        : target_(target) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        // Agile: the system may call it from any thread, without marshalling to the GUI thread.
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IAgileObject)) ||
            IsEqualIID(iid, abi::kIidButtonPressedHandler)) {
            *object = static_cast<abi::IButtonPressedHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE
    Invoke(abi::ISystemMediaTransportControls* sender,
           abi::ISystemMediaTransportControlsButtonPressedEventArgs* args) override {
        Q_UNUSED(sender)
        abi::SystemMediaTransportControlsButton button =
            abi::SystemMediaTransportControlsButton_Play;
        if (!args || FAILED(args->get_Button(&button)))
            return S_OK;
        const std::optional<Command> command = media_transport::commandForButton(button);
        QCoreApplication* loop = QCoreApplication::instance();
        if (!command || !loop)
            return S_OK;
        // Copying the weak pointer is safe on any thread; reading it is done on the loop.
        QMetaObject::invokeMethod(
            loop,
            [target = target_, command = *command] {
                if (target)
                    emit target->commandReceived(command);
            },
            Qt::QueuedConnection);
        return S_OK;
    }

private:
    ~ButtonPressedHandler() = default;

    std::atomic<ULONG> references_{1};
    const QPointer<MediaControls> target_;
};

} // namespace

winrt_media::IButtonPressedHandler* newButtonPressedHandler(MediaControls* target) {
    return new ButtonPressedHandler(target);
}

struct WindowsMediaControls::Transport {
    // Declared first, so that it is given back after every object below is released.
    Apartment apartment;
    Ref<abi::ISystemMediaTransportControls> controls;
    Ref<abi::ISystemMediaTransportControlsDisplayUpdater> display;
    Ref<abi::IMusicDisplayProperties> music;
    // The album title (Windows 10 and later); without it the album is left out.
    Ref<abi::IMusicDisplayProperties2> music2;
    EventRegistrationToken pressed{};
    bool subscribed = false;

    ~Transport() {
        // The registration goes before anything else, so that no new press is posted for an
        // adapter on its way out (one already posted finds it gone on the loop).
        if (subscribed)
            controls->remove_ButtonPressed(pressed);
        if (controls)
            controls->put_IsEnabled(false);
    }

    // Applies what `changes` names of `next`; the steps that failed, with their results.
    QStringList apply(const media_transport::Display& next,
                      const media_transport::Changes& changes);
};

QStringList WindowsMediaControls::Transport::apply(const media_transport::Display& next,
                                                   const media_transport::Changes& changes) {
    QStringList failed;
    const auto note = [&failed](HRESULT hr, const char* step) {
        if (FAILED(hr))
            failed << QStringLiteral("%1 (%2)").arg(QLatin1String(step), hresultText(hr));
    };
    if (changes.status)
        note(controls->put_PlaybackStatus(abi::MediaPlaybackStatus(int(next.status))),
             "PlaybackStatus");
    if (changes.buttons) {
        note(controls->put_IsPlayEnabled(next.playEnabled), "IsPlayEnabled");
        note(controls->put_IsPauseEnabled(next.pauseEnabled), "IsPauseEnabled");
        note(controls->put_IsStopEnabled(next.stopEnabled), "IsStopEnabled");
    }
    if (changes.texts) {
        const HString title(next.title);
        const HString artist(next.artist);
        const HString album(next.albumTitle);
        note(title.result(), "WindowsCreateString");
        note(music->put_Title(title.get()), "Title");
        note(music->put_Artist(artist.get()), "Artist");
        if (music2)
            note(music2->put_AlbumTitle(album.get()), "AlbumTitle");
        note(display->Update(), "Update");
    }
    return failed;
}

WindowsMediaControls::WindowsMediaControls(QWindow& window, QObject* parent)
    : MediaControls(parent)
    , transport_(std::make_unique<Transport>()) {
    Transport& t = *transport_;
    const HString className(abi::kRuntimeClassSystemMediaTransportControls);
    check(className.result(), "WindowsCreateString");
    Ref<abi::ISystemMediaTransportControlsInterop> interop;
    check(RoGetActivationFactory(className.get(), abi::kIidSystemMediaTransportControlsInterop,
                                 interop.putVoid()),
          "RoGetActivationFactory(Windows.Media.SystemMediaTransportControls)");
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    check(interop->GetForWindow(hwnd, abi::kIidSystemMediaTransportControls, t.controls.putVoid()),
          "GetForWindow");
    check(t.controls->get_DisplayUpdater(t.display.put()), "DisplayUpdater");
    check(t.display->put_Type(abi::MediaPlaybackType_Music), "DisplayUpdater.Type");
    check(t.display->get_MusicProperties(t.music.put()), "MusicProperties");
    if (FAILED(t.music->QueryInterface(abi::kIidMusicDisplayProperties2, t.music2.putVoid())))
        t.music2.reset();

    abi::IButtonPressedHandler* handler = newButtonPressedHandler(this);
    const HRESULT added = t.controls->add_ButtonPressed(handler, &t.pressed);
    handler->Release(); // the controls hold their own reference while registered
    check(added, "ButtonPressed");
    t.subscribed = true;

    check(t.controls->put_IsEnabled(true), "IsEnabled");
    check(t.controls->put_IsNextEnabled(false), "IsNextEnabled");
    check(t.controls->put_IsPreviousEnabled(false), "IsPreviousEnabled");
}

WindowsMediaControls::~WindowsMediaControls() = default;

void WindowsMediaControls::publish(const MediaControlsState& state) {
    const media_transport::Display next = media_transport::displayOf(state);
    const media_transport::Changes changes = media_transport::changesBetween(shown_, next);
    shown_ = next;
    if (!changes.any())
        return;
    const QStringList failed = transport_->apply(next, changes);
    if (!failed.isEmpty())
        Log::info(QStringLiteral("Desktop media controls: the system refused ") +
                  failed.join(QStringLiteral(", ")));
}

MediaHotKeys::MediaHotKeys(QObject* parent)
    : MediaControls(parent) {
    QStringList refused;
    for (std::size_t i = 0; i < media_transport::kHotKeys.size(); ++i) {
        const int id = int(i) + 1;
        const unsigned key = media_transport::kHotKeys[i].virtualKey;
        // Not for the GUI thread's windows but for the thread itself: the keys keep working
        // whatever becomes of the main window's native handle.
        if (RegisterHotKey(nullptr, id, MOD_NOREPEAT, key)) {
            ids_ << id;
            heldKeys_ << key;
        } else {
            refused << QStringLiteral("key 0x%1: error %2")
                           .arg(key, 2, 16, QLatin1Char('0'))
                           .arg(GetLastError());
        }
    }
    if (ids_.isEmpty())
        throw Error(QStringLiteral("no media key could be registered as a hot key (") +
                    refused.join(QStringLiteral(", ")) + QLatin1Char(')'));
    QCoreApplication::instance()->installNativeEventFilter(this);
}

MediaHotKeys::~MediaHotKeys() {
    for (const int id : std::as_const(ids_))
        UnregisterHotKey(nullptr, id);
}

void MediaHotKeys::publish(const MediaControlsState& state) {
    Q_UNUSED(state)
}

bool MediaHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
    Q_UNUSED(result)
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_HOTKEY || msg->hwnd != nullptr)
        return false;
    const std::optional<Command> command = media_transport::commandForHotKey(qintptr(msg->wParam));
    if (!command || !ids_.contains(int(msg->wParam)))
        return false;
    emit commandReceived(*command);
    return true;
}

std::unique_ptr<MediaControls> createWindowsMediaControls(QWindow* window) {
    QString noTransport = QStringLiteral("no main window");
    if (window) {
        try {
            auto controls = std::make_unique<WindowsMediaControls>(*window);
            Log::info(QStringLiteral("Desktop media controls on the system media transport "
                                     "controls"));
            return controls;
        } catch (const std::exception& failure) {
            noTransport = QString::fromUtf8(failure.what());
        }
    }
    try {
        auto keys = std::make_unique<MediaHotKeys>();
        Log::info(QStringLiteral("Desktop media controls: the media keys as hot keys, no system "
                                 "media transport controls (%1)")
                      .arg(noTransport));
        return keys;
    } catch (const std::exception& failure) {
        Log::info(QStringLiteral("Desktop media controls off: no system media transport "
                                 "controls (%1), %2")
                      .arg(noTransport, QString::fromUtf8(failure.what())));
        return nullptr;
    }
}

#endif
