#pragma once
// What ActiveX hosting needs of COM, in its smallest honest form. There is no
// COM here: class identifiers and ProgIDs resolve against one table of the
// components this system can provide, and "creating an instance" makes one
// of them. The WebBrowser control is a page on the process's web engine,
// the media player that engine's media playback (GStreamer); every other
// class, Flash included, is not installed. Nothing is ever loaded from a module
// a caller names. UI thread only.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/base/Guid.h"
#include "platform/base/WinDef.h"
#include "platform/string/String.h"
#include "platform/window/WinUser.h"

inline constexpr GUID GUID_NULL{};

constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

// Misc-status bits of an object.
constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
constexpr DWORD OLEMISC_NOUIACTIVATE = 0x4000;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" to a class identifier.
HRESULT CLSIDFromString(LPCWSTR text, CLSID* clsid);
// A ProgID of the component table to its class identifier.
HRESULT CLSIDFromProgID(LPCWSTR progId, CLSID* clsid);
// The braced, upper-case text of a class identifier.
CString StringFromCLSID(const CLSID& clsid);

// The well-known classes of the table.
extern const CLSID CLSID_WebBrowser;          // {8856F961-340A-11D0-A96B-00C04FD705A2}
extern const CLSID CLSID_ShockwaveFlash;      // {D27CDB6E-AE6D-11CF-96B8-444553540000}
extern const CLSID CLSID_WindowsMediaPlayer;  // {6BF52A52-394A-11D3-B153-00C04F79FAA6}

// Events a web browser object reports, by their dispatch ids.
enum WebBrowserEvent : int {
    DISPID_STATUSTEXTCHANGE = 102,
    DISPID_DOWNLOADCOMPLETE = 104,
    DISPID_COMMANDSTATECHANGE = 105,
    DISPID_DOWNLOADBEGIN = 106,
    DISPID_PROGRESSCHANGE = 108,
    DISPID_PROPERTYCHANGE = 112,
    DISPID_TITLECHANGE = 113,
    DISPID_BEFORENAVIGATE2 = 250,
    DISPID_NEWWINDOW2 = 251,
    DISPID_NAVIGATECOMPLETE2 = 252,
    DISPID_ONQUIT = 253,
    DISPID_DOCUMENTCOMPLETE = 259,
    DISPID_FILEDOWNLOAD = 270,
    DISPID_NAVIGATEERROR = 271,
    DISPID_NEWWINDOW3 = 273,
};

// The commands of a command-state change.
constexpr long CSC_NAVIGATEFORWARD = 1;
constexpr long CSC_NAVIGATEBACK = 2;

// The arguments of one event: the address, title or status text it is
// about, the cancel flag of the events that have one (null otherwise), and
// the numbers of progress and command-state changes.
struct WebBrowserEventArgs {
    CString text;
    BOOL* cancel = nullptr;
    long progress = 0;  // progress changes: progress of the load and its maximum
    long progressMax = 0;
    long command = 0;  // command-state changes: CSC_NAVIGATEFORWARD or CSC_NAVIGATEBACK
    BOOL enable = FALSE;
    CString context;  // a new window: the address of the page that asks for it
};

class IWebBrowserEvents {
public:
    virtual ~IWebBrowserEvents() = default;
    virtual HRESULT Invoke(int dispatchId, WebBrowserEventArgs* args) = 0;
};

// An object of the component table, activated in place inside a host window.
class IActiveXObject {
public:
    virtual ~IActiveXObject() = default;
    virtual DWORD GetMiscStatus() const = 0;
    // Shows the object in `host` (client coordinates `rect` of the host's
    // parent are the host's own place; the object fills the host).
    virtual HRESULT InPlaceActivate(HWND host) = 0;
    // The host changed size.
    virtual void SetObjectRects(int width, int height) = 0;
    virtual void Close() = 0;
};

class IWebBrowser2 : public IActiveXObject {
public:
    virtual HRESULT Navigate(const CString& url) = 0;
    virtual CString GetLocationURL() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    // The events' receiver (null: none).
    virtual void Advise(IWebBrowserEvents* sink) = 0;
    // Values the host keeps with the browser by name; setting one reports
    // a property change with its name. An unknown name reads as empty.
    virtual void PutProperty(const CString& name, const CString& value) = 0;
    virtual CString GetProperty(const CString& name) const = 0;
    // Host preferences: whether the page may show its engine's context menu
    // and scroll bars (from the next page loaded on, as a document takes
    // them when it is made).
    virtual void SetHostFlags(bool showContextMenu, bool showScroll) = 0;
};

// The media player: plays a media address (a file of the program folder or
// an http(s) address) through the web engine's own media playback, which
// GStreamer carries.
class IMediaPlayer : public IActiveXObject {
public:
    // Stops playing and lets go of the media.
    virtual HRESULT CloseMedia() = 0;
    virtual HRESULT SetURL(const CString& url) = 0;
    virtual CString GetURL() const = 0;
    // "full" and "none" show the player, "invisible" hides it.
    virtual HRESULT SetUiMode(const CString& mode) = 0;
    virtual bool IsPlayerVisible() const = 0;
};

// Makes an object of the class; REGDB_E_CLASSNOTREG when the class is not
// installed. `engineFolder` is the folder of the web-view library.
HRESULT CoCreateInstance(const CLSID& clsid, const CString& engineFolder,
                         std::unique_ptr<IActiveXObject>& object);
