/*
 * Receives files dragged in from other X programs. HandleEvent sorts the XDND messages: entering
 * records what the source offers, each position is tested for a window that takes files and
 * answered with a status, the drop requests the data, and the selection's answer is turned into
 * paths, delivered and reported as finished. These steps share one drag record under m_lock, and
 * work on a copy of it so that hit tests, deliveries and replies run without the lock. The URI
 * parsing at the top touches neither X nor that record.
 */
#include "platform/display/x11/X11FileDrops.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/string/Encoding.h"
#include "platform/string/HexDigit.h"
#include "platform/string/Numeric.h"
#include "platform/window/DropFiles.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {
namespace {

// The XDND version we speak.
constexpr long kXdndVersion = 5;

// The buffer is zero-filled and one byte is held back from gethostname, so a cut name still ends
// in NUL. An empty result makes LocalPathOf skip its host-name comparison.
std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && _strnicmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The path of one file URI; empty when the line is not a local file URI.
std::string LocalPathOf(std::string_view uri, std::string_view hostName) {
    if (!StartsWithNoCase(uri, "file:")) {
        return {};
    }
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            return {};
        }
        const std::string_view host = rest.substr(0, slash);
        // The length test is needed because StartsWithNoCase compares only a prefix: "localhost2"
        // would pass without it. The machine's own name must match in letter case too.
        const bool local = host.empty() || (host.size() == 9 && StartsWithNoCase(host, "localhost")) ||
                           (!hostName.empty() && host == hostName);
        if (!local) {
            return {};
        }
        // The slash itself stays, as the path must be absolute; "file:a/b" fails the next test.
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/') {
        return {};
    }
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        // Tested before decoding, so a literal '?' refuses the line while "%3F" is accepted as
        // part of a file name.
        if (c == '?' || c == '#') {
            return {};  // a query or fragment names no file
        }
        if (c == '%') {
            // Both digits must exist: "/%4" has size 3 and is refused at i = 1, while "/%41" has
            // size 4 and yields 'A' (4 * 16 + 1 = 65).
            if (i + 2 >= rest.size()) {
                return {};
            }
            const int high = platform::HexDigitValue(static_cast<unsigned char>(rest[i + 1]));
            const int low = platform::HexDigitValue(static_cast<unsigned char>(rest[i + 2]));
            if (high < 0 || low < 0) {
                return {};
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding so that "%00" is caught too; a NUL would end the path early
        // wherever it is used as a C string.
        if (c == '\0') {
            return {};
        }
        path.push_back(c);
    }
    // The check waits for the whole path because one character may be spread over several
    // percent-encoded bytes.
    return IsValidUtf8(path) ? path : std::string();
}

}  // namespace

std::vector<std::wstring> PathsFromUriList(std::string_view list, std::string_view hostName) {
    std::vector<std::wstring> paths;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // The last line may lack its LF. The npos case needs its own branch: npos + 1 wraps to 0,
        // which would leave the list unchanged and the loop endless.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string path = LocalPathOf(line, hostName);
        if (!path.empty()) {
            paths.push_back(FromUtf8(path));
        }
    }
    return paths;
}

X11FileDrops::X11FileDrops(::Display* display) : m_display(display) {}

// False lets the server create a missing atom, so the name need not have been used by another
// client before.
unsigned long X11FileDrops::Intern(const char* name) const {
    return XInternAtom(m_display, name, False);
}

// Xlib takes format-32 property data as an array of C longs, whatever their size, hence the type
// of `version`.
void X11FileDrops::Advertise(unsigned long xid) {
    const long version = kXdndVersion;
    XChangeProperty(m_display, xid, Intern("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

// An XDND message counts as taken even when it belongs to no current drag; the handlers then drop
// it without a change.
bool X11FileDrops::HandleEvent(XEvent& event) {
    if (event.type == SelectionNotify) {
        if (event.xselection.selection != Intern("XdndSelection")) {
            return false;
        }
        ReadDropped(event);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.format != 32) {
        return false;
    }
    const Atom type = event.xclient.message_type;
    if (type == Intern("XdndEnter")) {
        Enter(event);
    } else if (type == Intern("XdndPosition")) {
        Position(event);
    } else if (type == Intern("XdndLeave")) {
        // A leave that arrives while the selection is awaited is ignored, because ReadDropped
        // still needs the record.
        std::lock_guard lock(m_lock);
        if (m_drag.source == static_cast<::Window>(event.xclient.data.l[0]) && !m_drag.dropping) {
            m_drag = Drag{};
        }
    } else if (type == Intern("XdndDrop")) {
        Drop(event);
    } else {
        return false;
    }
    return true;
}

// Builds a fresh record and replaces the old one whole, so acceptance or a pending drop from an
// earlier drag does not carry over.
void X11FileDrops::Enter(const XEvent& event) {
    Drag drag;
    drag.source = static_cast<::Window>(event.xclient.data.l[0]);
    drag.target = event.xclient.window;
    const Atom uriList = Intern("text/uri-list");
    std::vector<Atom> types;
    if (event.xclient.data.l[1] & 1) {
        // More than three types: the source lists them on its window.
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, drag.source, Intern("XdndTypeList"), 0, 256, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 32) {
            // Xlib hands format-32 data back as longs, the size of an Atom, so the block can be
            // read as atoms. The request's 256 units allow at most 256 types.
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            types.assign(atoms, atoms + count);
        }
        if (data) {
            XFree(data);
        }
    } else {
        for (int i = 2; i <= 4; ++i) {
            types.push_back(static_cast<Atom>(event.xclient.data.l[i]));
        }
    }
    drag.offersUris = std::find(types.begin(), types.end(), uriList) != types.end();
    std::lock_guard lock(m_lock);
    m_drag = drag;
}

void X11FileDrops::Position(const XEvent& event) {
    Drag drag;
    {
        std::lock_guard lock(m_lock);
        if (m_drag.source != static_cast<::Window>(event.xclient.data.l[0]) || m_drag.dropping) {
            return;
        }
        m_drag.target = event.xclient.window;
        // One word packs both coordinates: 0x01F400C8 gives x = 0x1F4 = 500 and y = 0xC8 = 200.
        m_drag.at = POINT{static_cast<LONG>((event.xclient.data.l[2] >> 16) & 0xFFFF),
                          static_cast<LONG>(event.xclient.data.l[2] & 0xFFFF)};
        drag = m_drag;
    }
    // Asked outside our lock: the hit test talks to the windows.
    drag.accepted = drag.offersUris && FileDropTargetAt(drag.at) != nullptr;
    {
        std::lock_guard lock(m_lock);
        // The lock was released for the hit test, so the record may have been cleared or taken
        // over by another source; its answer must not land there.
        if (m_drag.source == drag.source) {
            m_drag.accepted = drag.accepted;
        }
    }
    // A refusal is sent as well, since the source expects a status for its position message.
    SendStatus(drag);
}

void X11FileDrops::Drop(const XEvent& event) {
    Drag drag;
    {
        std::lock_guard lock(m_lock);
        if (m_drag.source != static_cast<::Window>(event.xclient.data.l[0])) {
            return;
        }
        // Uses the verdict of the last position instead of testing again. The flag is set before
        // the request goes out, so that ReadDropped recognises the answer. A refused drop clears
        // the record and is finished at once.
        m_drag.dropping = m_drag.accepted;
        drag = m_drag;
        if (!drag.accepted) {
            m_drag = Drag{};
        }
    }
    if (!drag.accepted) {
        SendFinished(drag, false);
        return;
    }
    const Time time = static_cast<Time>(event.xclient.data.l[2]);
    // The source writes the list to the LUMORA_XDND property of the target and the server's
    // SelectionNotify leads HandleEvent to ReadDropped. The drop's own timestamp goes with the
    // request.
    XConvertSelection(m_display, Intern("XdndSelection"), Intern("text/uri-list"), Intern("LUMORA_XDND"),
                      drag.target, time);
    XFlush(m_display);
}

void X11FileDrops::ReadDropped(const XEvent& event) {
    Drag drag;
    {
        std::lock_guard lock(m_lock);
        if (!m_drag.dropping || m_drag.target != event.xselection.requestor) {
            return;
        }
        drag = m_drag;
        // Cleared before the delivery, so a new drag can be recorded while the files are handed
        // over.
        m_drag = Drag{};
    }
    std::string list;
    // Property 0 means the source could not convert the data; the list stays empty and the drag is
    // finished as failed.
    if (event.xselection.property != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units: 1048576 / 4 = 262144 units are 1 MiB. True removes the
        // property once it has been read to its end.
        if (XGetWindowProperty(m_display, drag.target, event.xselection.property, 0, kMaxListBytes / 4, True,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data && format == 8) {
            list.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data) {
            XFree(data);
        }
    }
    static const std::string hostName = HostName();
    const std::vector<std::wstring> paths = PathsFromUriList(list, hostName);
    const bool dropped = !paths.empty() && DropFilesAt(drag.at, paths);
    SendFinished(drag, dropped);
}

// The event's window is the receiver, so our own window travels in the first data word for the
// source to match.
XEvent X11FileDrops::ReplyTo(const Drag& drag, const char* type) const {
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.window = drag.source;
    reply.xclient.message_type = Intern(type);
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(drag.target);
    return reply;
}

// The flags are 3 when accepted and 2 when refused. The rectangle words keep their zeros from
// ReplyTo, so no area is named in which moves could be left out.
void X11FileDrops::SendStatus(const Drag& drag) {
    XEvent reply = ReplyTo(drag, "XdndStatus");
    // Bit 0: the drop would be taken; bit 1: send every move (the answer
    // changes from window to window inside ours).
    reply.xclient.data.l[1] = (drag.accepted ? 1 : 0) | 2;
    reply.xclient.data.l[4] = drag.accepted ? static_cast<long>(Intern("XdndActionCopy")) : 0;
    XSendEvent(m_display, drag.source, False, NoEventMask, &reply);
    XFlush(m_display);
}

// Sent on failure too, because the source keeps its data until it hears that the drop is over.
void X11FileDrops::SendFinished(const Drag& drag, bool success) {
    XEvent reply = ReplyTo(drag, "XdndFinished");
    reply.xclient.data.l[1] = success ? 1 : 0;
    reply.xclient.data.l[2] = success ? static_cast<long>(Intern("XdndActionCopy")) : 0;
    XSendEvent(m_display, drag.source, False, NoEventMask, &reply);
    XFlush(m_display);
}

}  // namespace platform
