#pragma once

#include <QtGlobal>

// The few Windows Runtime interfaces of the system media transport controls that the player
// calls, declared by hand: MinGW's headers have none of them and no C++/WinRT. Each is the ABI
// form of the interface as the Windows SDK's metadata publishes it (Windows.Media.idl and
// systemmediatransportcontrolsinterop.h): the same interface id, the same methods in the same
// order, since a caller reaches a method by its place in the table. An interface is declared
// only as far as its last method that the player calls; the methods after it are left out,
// never reordered.
//
// Everything is in a namespace of its own, so that a compiler whose SDK declares the same
// interfaces (MSVC's windows.media.h) never sees two declarations of one name.

#if defined(Q_OS_WIN)

#include <eventtoken.h>
#include <hstring.h>
#include <inspectable.h>
#include <windows.h>

namespace winrt_media {

// Windows.Media.MediaPlaybackStatus
enum MediaPlaybackStatus : int {
    MediaPlaybackStatus_Closed = 0,
    MediaPlaybackStatus_Changing = 1,
    MediaPlaybackStatus_Stopped = 2,
    MediaPlaybackStatus_Playing = 3,
    MediaPlaybackStatus_Paused = 4,
};

// Windows.Media.MediaPlaybackType
enum MediaPlaybackType : int {
    MediaPlaybackType_Unknown = 0,
    MediaPlaybackType_Music = 1,
    MediaPlaybackType_Video = 2,
    MediaPlaybackType_Image = 3,
};

// Windows.Media.SystemMediaTransportControlsButton
enum SystemMediaTransportControlsButton : int {
    SystemMediaTransportControlsButton_Play = 0,
    SystemMediaTransportControlsButton_Pause = 1,
    SystemMediaTransportControlsButton_Stop = 2,
    SystemMediaTransportControlsButton_Record = 3,
    SystemMediaTransportControlsButton_FastForward = 4,
    SystemMediaTransportControlsButton_Rewind = 5,
    SystemMediaTransportControlsButton_Next = 6,
    SystemMediaTransportControlsButton_Previous = 7,
    SystemMediaTransportControlsButton_ChannelUp = 8,
    SystemMediaTransportControlsButton_ChannelDown = 9,
};

// The runtime class whose activation factory gives the interop interface.
inline constexpr wchar_t kRuntimeClassSystemMediaTransportControls[] =
    L"Windows.Media.SystemMediaTransportControls";

// {DDB0472D-C911-4A1F-86D9-DC3D71A95F5A}
inline constexpr IID kIidSystemMediaTransportControlsInterop = {
    0xddb0472d, 0xc911, 0x4a1f, {0x86, 0xd9, 0xdc, 0x3d, 0x71, 0xa9, 0x5f, 0x5a}};
// {99FA3FF4-1742-42A6-902E-087D41F965EC}
inline constexpr IID kIidSystemMediaTransportControls = {
    0x99fa3ff4, 0x1742, 0x42a6, {0x90, 0x2e, 0x08, 0x7d, 0x41, 0xf9, 0x65, 0xec}};
// {8ABBC53E-FA55-4ECF-AD8E-C984E5DD1550}
inline constexpr IID kIidSystemMediaTransportControlsDisplayUpdater = {
    0x8abbc53e, 0xfa55, 0x4ecf, {0xad, 0x8e, 0xc9, 0x84, 0xe5, 0xdd, 0x15, 0x50}};
// {6BBF0C59-D0A0-4D26-92A0-F978E1D18E7B}
inline constexpr IID kIidMusicDisplayProperties = {
    0x6bbf0c59, 0xd0a0, 0x4d26, {0x92, 0xa0, 0xf9, 0x78, 0xe1, 0xd1, 0x8e, 0x7b}};
// {00368462-97D3-44B9-B00F-008AFCEFAF18}
inline constexpr IID kIidMusicDisplayProperties2 = {
    0x00368462, 0x97d3, 0x44b9, {0xb0, 0x0f, 0x00, 0x8a, 0xfc, 0xef, 0xaf, 0x18}};
// {B7F47116-A56F-4DC8-9E11-92031F4A87C2}
inline constexpr IID kIidSystemMediaTransportControlsButtonPressedEventArgs = {
    0xb7f47116, 0xa56f, 0x4dc8, {0x9e, 0x11, 0x92, 0x03, 0x1f, 0x4a, 0x87, 0xc2}};
// TypedEventHandler<SystemMediaTransportControls,
// SystemMediaTransportControlsButtonPressedEventArgs>, a parameterized interface: its id is derived
// from the generic's id and the two arguments' (the derivation is checked by
// tests/platform/test_windows_media_controls.cpp). {0557E996-7B23-5BAE-AA81-EA0D671143A4}
inline constexpr IID kIidButtonPressedHandler = {
    0x0557e996, 0x7b23, 0x5bae, {0xaa, 0x81, 0xea, 0x0d, 0x67, 0x11, 0x43, 0xa4}};
// Windows.Foundation.TypedEventHandler`2, the generic of the handler above.
// {9DE1C534-6AE1-11E0-84E1-18A905BCC53F}
inline constexpr IID kIidTypedEventHandlerGeneric = {
    0x9de1c534, 0x6ae1, 0x11e0, {0x84, 0xe1, 0x18, 0xa9, 0x05, 0xbc, 0xc5, 0x3f}};

struct IMusicDisplayProperties : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Title(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Title(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AlbumArtist(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Artist(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Artist(HSTRING value) = 0;
};

// Reached by QueryInterface on the object that get_MusicProperties gives (Windows 10 and
// later); declared up to put_AlbumTitle (TrackNumber and Genres follow it).
struct IMusicDisplayProperties2 : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_AlbumTitle(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AlbumTitle(HSTRING value) = 0;
};

struct ISystemMediaTransportControlsDisplayUpdater : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Type(MediaPlaybackType* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Type(MediaPlaybackType value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AppMediaId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AppMediaId(HSTRING value) = 0;
    // IRandomAccessStreamReference; not used here
    virtual HRESULT STDMETHODCALLTYPE get_Thumbnail(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Thumbnail(IInspectable* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MusicProperties(IMusicDisplayProperties** value) = 0;
    // IVideoDisplayProperties, IImageDisplayProperties; not used here
    virtual HRESULT STDMETHODCALLTYPE get_VideoProperties(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ImageProperties(IInspectable** value) = 0;
    // (MediaPlaybackType, IStorageFile*, IAsyncOperation<bool>**); not used here
    virtual HRESULT STDMETHODCALLTYPE CopyFromFileAsync(MediaPlaybackType type,
                                                        IInspectable* source,
                                                        IInspectable** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE Update() = 0;
};

struct ISystemMediaTransportControlsButtonPressedEventArgs : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Button(SystemMediaTransportControlsButton* value) = 0;
};

struct ISystemMediaTransportControls;

// The handler of ButtonPressed: a delegate, so an IUnknown (not an IInspectable) with Invoke.
struct IButtonPressedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    Invoke(ISystemMediaTransportControls* sender,
           ISystemMediaTransportControlsButtonPressedEventArgs* args) = 0;
};

// Declared up to remove_ButtonPressed (add_ and remove_PropertyChanged follow it).
struct ISystemMediaTransportControls : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_PlaybackStatus(MediaPlaybackStatus* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PlaybackStatus(MediaPlaybackStatus value) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    get_DisplayUpdater(ISystemMediaTransportControlsDisplayUpdater** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SoundLevel(int* value) = 0; // Windows.Media.SoundLevel
    virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPlayEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPlayEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStopEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStopEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPauseEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPauseEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRecordEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsRecordEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsFastForwardEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsFastForwardEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRewindEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsRewindEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPreviousEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPreviousEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsNextEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsNextEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsChannelUpEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsChannelUpEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsChannelDownEnabled(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsChannelDownEnabled(boolean value) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ButtonPressed(IButtonPressedHandler* handler,
                                                        EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ButtonPressed(EventRegistrationToken token) = 0;
};

// The activation factory's interop side for desktop programs, which have no CoreWindow: the
// controls of a top-level window (systemmediatransportcontrolsinterop.h).
struct ISystemMediaTransportControlsInterop : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetForWindow(HWND appWindow, REFIID riid,
                                                   void** mediaTransportControl) = 0;
};

} // namespace winrt_media

#endif
