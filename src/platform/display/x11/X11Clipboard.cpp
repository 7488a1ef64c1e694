/*
 * Shares text with other X11 clients through the CLIPBOARD selection, using one small window that
 * is never mapped. As owner, SetText claims the selection and HandleEvent answers requests,
 * sending large texts in pieces paced by the requestor's property deletions. As reader, Text
 * returns its own text while it owns the selection; otherwise it asks the owner to write to a
 * property of the window and waits in NextReaderEvent. The event loop must pass events to
 * HandleEvent, which also leaves answers meant for a waiting reader in an inbox. A mutex guards
 * the text, ownership, transfers and inbox, which threads share.
 */
#include "platform/display/x11/X11Clipboard.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>

#include "platform/string/Encoding.h"

// Xlib last: its macros would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {
namespace {

// How long the owner may take to answer, and then to send each piece.
constexpr auto kAnswerWait = std::chrono::milliseconds(1000);
// How long a whole read may hold the calling thread.
constexpr auto kReadLimit = std::chrono::milliseconds(5000);
// How long a requestor may leave a piece unread before we give up on it.
constexpr auto kTransferIdleLimit = std::chrono::seconds(10);
// The largest piece of a transfer: small enough that other clients'
// requests are not held up behind ours.
constexpr std::size_t kMaxPieceBytes = 256 * 1024;
// Notices about our window kept for a read.
constexpr std::size_t kInboxLimit = 64;

// Carries the window id through the single pointer argument that XCheckIfEvent passes to its
// predicate.
struct ReaderMatch {
    ::Window window;
};

// Xlib calls this while searching its queue, so it must not call Xlib itself. Events it rejects
// stay queued for the normal event loop.
Bool IsReaderEvent(::Display*, XEvent* event, XPointer argument) {
    const auto* match = reinterpret_cast<const ReaderMatch*>(argument);
    return (event->type == SelectionNotify || event->type == PropertyNotify) && event->xany.window == match->window
               ? True
               : False;
}

}  // namespace

X11Clipboard::X11Clipboard(_XDisplay* display, unsigned long root) : m_display(display) {
    XSetWindowAttributes attributes{};
    // Property changes must be selected for reads in pieces, where each new piece is announced
    // only by a PropertyNotify. SelectionNotify needs no mask.
    attributes.event_mask = PropertyChangeMask;
    m_window = XCreateWindow(m_display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                             CWEventMask, &attributes);
}

X11Clipboard::~X11Clipboard() {
    // The display must still be open here. The server gives up the selection along with its owner
    // window.
    XDestroyWindow(m_display, m_window);
}

unsigned long X11Clipboard::Intern(const char* name) const {
    return XInternAtom(m_display, name, False);
}

// Returns true when the event belonged to the clipboard, so the caller can tell it from events
// meant for others.
bool X11Clipboard::HandleEvent(const XEvent& event) {
    if (event.type == SelectionRequest) {
        AnswerSelectionRequest(event);
        return true;
    }
    // Another client has taken the selection. Dropping our text makes the next Text() ask the new
    // owner instead of returning old content.
    if (event.type == SelectionClear && event.xselectionclear.window == m_window) {
        std::lock_guard lock(m_lock);
        m_owned = false;
        m_text.reset();
        return true;
    }
    if ((event.type == SelectionNotify || event.type == PropertyNotify) && event.xany.window == m_window) {
        // An answer to a read that another thread's polling took: the
        // reading thread picks it up.
        std::lock_guard lock(m_lock);
        if (m_inbox.size() >= kInboxLimit) {
            m_inbox.erase(m_inbox.begin());  // nobody reads: old notices go
        }
        m_inbox.push_back(event);
        return true;
    }
    return ContinueTransfer(event);
}

// ---- Owner ---------------------------------------------------------------------

std::size_t X11Clipboard::PieceBytes() const {
    // The extended size is 0 when the server lacks the big-requests extension; the ordinary limit
    // then applies.
    long units = XExtendedMaxRequestSize(m_display);
    if (units <= 0) {
        units = XMaxRequestSize(m_display);
    }
    // Four bytes a unit, less room for the request's own header.
    const std::size_t limit = static_cast<std::size_t>(std::max(units, 1024L)) * 4 - 1024;
    // With 65535 units the limit is 65535 * 4 - 1024 = 261116 bytes, just under the 262144 cap, so
    // 261116 is used. The floor of 1024 units gives 3072 bytes and keeps the subtraction positive.
    return std::min(limit, kMaxPieceBytes);
}

// A reply goes out in every case, because the requestor waits for it. The property field stays 0,
// meaning refusal, unless data was actually stored.
void X11Clipboard::AnswerSelectionRequest(const XEvent& event) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = 0;
    std::optional<std::wstring> text;
    {
        // A copy is taken so that the lock is not held while talking to the server, and a SetText
        // on another thread cannot change the text halfway.
        std::lock_guard lock(m_lock);
        text = m_text;
    }
    // Old clients may leave the property empty; the convention is then to use the target's name as
    // the property.
    const Atom property = request.property ? request.property : request.target;
    if (text && request.target == Intern("TARGETS")) {
        // Xlib takes 32-bit property items as an array of long, which is the size of Atom, so the
        // array is passed as it is. The count of 4 is in items, not bytes, and must match the
        // list.
        const Atom targets[] = {Intern("TARGETS"), Intern("UTF8_STRING"), XA_STRING, Intern("TEXT")};
        XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 4);
        reply.property = property;
    } else if (text && PutText(request.requestor, property, request.target, *text)) {
        reply.property = property;
    }
    XEvent answer{};
    answer.xselection = reply;
    // Sent after the property is written, so the requestor finds the data when the notice arrives.
    // An event mask of 0 delivers it to the client that created the window.
    XSendEvent(m_display, request.requestor, False, 0, &answer);
    XFlush(m_display);
}

// Stores the text on the requestor's window, whole or as the start of a transfer in pieces. False
// means the target is not supported and nothing was written, which the caller turns into a
// refusal.
bool X11Clipboard::PutText(unsigned long requestor, unsigned long property, unsigned long target,
                           const std::wstring& text) {
    const Atom utf8 = Intern("UTF8_STRING");
    if (target != utf8 && target != XA_STRING && target != Intern("TEXT")) {
        return false;
    }
    // TEXT lets the owner choose the encoding, so its answer is labelled UTF8_STRING.
    const Atom type = target == XA_STRING ? XA_STRING : utf8;
    std::string bytes = ToUtf8(text);
    if (bytes.size() <= PieceBytes()) {
        XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        return true;
    }
    // Too large for one request: announce the size with INCR; the pieces
    // follow as the requestor deletes the property (ContinueTransfer).
    DropStaleTransfers();
    XWindowAttributes attributes{};
    // Property changes report when a piece has been deleted, and structure events report the
    // requestor's window being destroyed. XSelectInput replaces this client's whole mask, so
    // events already selected on that window are merged in.
    long mask = PropertyChangeMask | StructureNotifyMask;
    if (XGetWindowAttributes(m_display, requestor, &attributes)) {
        mask |= attributes.your_event_mask;
    }
    // Must come before the INCR announcement, or the requestor's first deletion could go unnoticed
    // and the transfer would never start.
    XSelectInput(m_display, requestor, mask);
    const long size = static_cast<long>(bytes.size());
    {
        // Registered before the announcement, so that a thread handling the first deletion finds
        // the entry. A repeated request for the same window and property starts over from byte 0.
        std::lock_guard lock(m_lock);
        Transfer& transfer = m_transfers[TransferKey{requestor, property}];
        transfer.type = type;
        transfer.bytes = std::move(bytes);
        transfer.sent = 0;
        transfer.lastMove = Clock::now();
    }
    XChangeProperty(m_display, requestor, property, Intern("INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    return true;
}

// Sends one piece for each deletion by the requestor. Returns false for events that belong to no
// transfer, leaving them to other code.
bool X11Clipboard::ContinueTransfer(const XEvent& event) {
    if (event.type == DestroyNotify) {
        std::lock_guard lock(m_lock);
        // The window is gone, so all of its transfers are dropped, whichever property they used.
        const auto gone = std::erase_if(m_transfers, [&](const auto& entry) {
            return entry.first.first == event.xdestroywindow.window;
        });
        return gone > 0;
    }
    if (event.type != PropertyNotify || event.xproperty.state != PropertyDelete) {
        // Our own pieces arriving on the requestor's property are no news.
        if (event.type == PropertyNotify) {
            std::lock_guard lock(m_lock);
            return m_transfers.count(TransferKey{event.xproperty.window, event.xproperty.atom}) != 0;
        }
        return false;
    }
    const TransferKey key{event.xproperty.window, event.xproperty.atom};
    std::string piece;
    Atom type = 0;
    bool last = false;
    {
        std::lock_guard lock(m_lock);
        auto it = m_transfers.find(key);
        if (it == m_transfers.end()) {
            return false;
        }
        Transfer& transfer = it->second;
        // A text of 600000 bytes in pieces of 262144 goes out as 262144, 262144 and 75712 bytes,
        // then a piece of 0. The minimum keeps sent from passing the size, so the subtraction
        // cannot wrap.
        const std::size_t length = std::min(PieceBytes(), transfer.bytes.size() - transfer.sent);
        piece.assign(transfer.bytes, transfer.sent, length);
        transfer.sent += length;
        transfer.lastMove = Clock::now();
        type = transfer.type;
        // The piece of no bytes ends the transfer.
        last = length == 0;
        if (last) {
            // The piece and type were copied out first, because erasing destroys the Transfer they
            // came from.
            m_transfers.erase(it);
        }
    }
    XChangeProperty(m_display, key.first, key.second, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
    if (last) {
        // One window may have transfers running on several properties. Its events are switched off
        // only after the last of them, or the others would stall.
        bool more = false;
        {
            std::lock_guard lock(m_lock);
            more = std::any_of(m_transfers.begin(), m_transfers.end(),
                               [&](const auto& entry) { return entry.first.first == key.first; });
        }
        if (!more) {
            XSelectInput(m_display, key.first, NoEventMask);
        }
    }
    XFlush(m_display);
    return true;
}

// Called only when a new transfer in pieces begins, so an abandoned one may keep its bytes in
// memory until then. The idle time counts from the last piece sent, not from the start.
void X11Clipboard::DropStaleTransfers() {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_lock);
    std::erase_if(m_transfers, [&](const auto& entry) { return now - entry.second.lastMove > kTransferIdleLimit; });
}

void X11Clipboard::SetText(std::optional<std::wstring> text) {
    bool owned = false;
    {
        std::lock_guard lock(m_lock);
        // Stored before the selection is claimed, so a request that arrives right after the claim
        // already finds the text. An empty string still counts as text and claims the selection;
        // only nullopt gives it up.
        m_text = std::move(text);
        m_owned = m_text.has_value();
        owned = m_owned;
    }
    const Atom clipboard = Intern("CLIPBOARD");
    if (owned) {
        XSetSelectionOwner(m_display, clipboard, m_window, CurrentTime);
    } else if (XGetSelectionOwner(m_display, clipboard) == m_window) {
        // Reached only while our window is still the owner; otherwise this would clear the
        // selection of another client.
        XSetSelectionOwner(m_display, clipboard, 0, CurrentTime);
    }
    XFlush(m_display);
}

// ---- Reader --------------------------------------------------------------------

bool X11Clipboard::NextReaderEvent(XEvent* event, Clock::time_point deadline) const {
    ReaderMatch match{m_window};
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            // The inbox goes first, because its events were taken off the connection earlier than
            // those still queued there.
            if (!m_inbox.empty()) {
                *event = m_inbox.front();
                m_inbox.erase(m_inbox.begin());
                return true;
            }
        }
        if (XCheckIfEvent(m_display, event, IsReaderEvent, reinterpret_cast<XPointer>(&match))) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Checked after both sources, so an event that is already there is returned even when the
        // deadline has passed.
        if (left <= 0) {
            return false;
        }
        // Short waits: another thread may take the event off the
        // connection and leave it in the inbox.
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        // The result is not needed: after data, a timeout or an interruption the loop looks at
        // both sources again.
        poll(&connection, 1, static_cast<int>(std::min<long long>(left, 10)));
    }
}

// Throws away notices left by an earlier read that gave up, which could be mistaken for the answer
// to the next one. It must run before the new request is sent.
void X11Clipboard::DiscardReaderEvents() const {
    ReaderMatch match{m_window};
    XEvent event;
    while (XCheckIfEvent(m_display, &event, IsReaderEvent, reinterpret_cast<XPointer>(&match))) {
    }
    std::lock_guard lock(m_lock);
    m_inbox.clear();
}

// Nullopt means the read failed, the data was over the limit or its format was unusable. Empty
// bytes with type 0 mean there is no property, while empty bytes with a real type are an empty
// value, which ends a transfer in pieces.
std::optional<std::string> X11Clipboard::ReadProperty(unsigned long property, unsigned long* type) const {
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Atom actualType = 0;
    // XGetWindowProperty counts its length in 32-bit units, hence the division by 4. Anything
    // beyond it shows up in after, and the value is then rejected rather than cut short.
    const long longs = static_cast<long>(kMaxReadBytes / 4);
    const bool read = XGetWindowProperty(m_display, m_window, property, 0, longs, False, AnyPropertyType, &actualType,
                                         &format, &count, &after, &data) == Success;
    std::optional<std::string> bytes;
    *type = actualType;
    if (read && actualType == 0) {
        bytes.emplace();  // no such property (any more)
    } else if (read && after == 0 && format == 8) {
        bytes.emplace(data ? reinterpret_cast<const char*>(data) : "", data ? count : 0);
    } else if (read && after == 0 && format == 32 && data && count >= 1) {
        // INCR's size: a long, as Xlib hands out 32-bit items.
        const long size = *reinterpret_cast<const long*>(data);
        bytes.emplace(reinterpret_cast<const char*>(&size), sizeof size);
    }
    if (data) {
        XFree(data);
    }
    if (read && actualType != 0) {
        // Deleted only after the bytes are copied, since the deletion tells an owner sending in
        // pieces to write the next one. Values that could not be used are removed too.
        XDeleteProperty(m_display, m_window, property);
        XFlush(m_display);
    }
    return bytes;
}

std::optional<std::string> X11Clipboard::ReadInPieces(unsigned long property) const {
    // Two limits apply: each wait lasts at most 1 second, and the whole read at most 5, so an
    // owner that keeps sending slowly cannot hold the thread longer.
    const Clock::time_point end = Clock::now() + kReadLimit;
    std::string text;
    for (;;) {
        XEvent event;
        if (!NextReaderEvent(&event, std::min(end, Clock::now() + kAnswerWait))) {
            std::fprintf(stderr, "lumora x11: the clipboard owner stopped sending\n");
            return std::nullopt;
        }
        // Our own deletions are also reported as changes to this property; only new values carry a
        // piece.
        if (event.type != PropertyNotify || event.xproperty.atom != property ||
            event.xproperty.state != PropertyNewValue) {
            continue;
        }
        unsigned long type = 0;
        std::optional<std::string> piece = ReadProperty(property, &type);
        if (!piece) {
            return std::nullopt;
        }
        if (type == 0) {
            continue;  // already read: an older notice
        }
        if (piece->empty()) {
            return text;
        }
        // Checked against the bytes really received, because the announced size is only the
        // owner's estimate.
        if (text.size() + piece->size() > kMaxReadBytes) {
            std::fprintf(stderr, "lumora x11: the clipboard text is too large\n");
            return std::nullopt;
        }
        text += *piece;
    }
}

std::optional<std::wstring> X11Clipboard::Text() const {
    {
        std::lock_guard lock(m_lock);
        // Besides saving a round trip, this avoids asking ourselves: the calling thread would wait
        // for an answer it may have to send itself.
        if (m_owned) {
            return m_text;
        }
    }
    const Atom clipboard = Intern("CLIPBOARD");
    if (XGetSelectionOwner(m_display, clipboard) == 0) {
        return std::nullopt;
    }
    const Atom target = Intern("UTF8_STRING");
    const Atom property = Intern("LUMORA_CLIPBOARD");
    // Removes what an abandoned read may have left, so that a value found later comes from this
    // request.
    XDeleteProperty(m_display, m_window, property);
    DiscardReaderEvents();
    XConvertSelection(m_display, clipboard, target, property, m_window, CurrentTime);
    XFlush(m_display);
    // One deadline covers the whole loop, so unrelated property notices that are skipped below do
    // not extend the wait.
    const Clock::time_point deadline = Clock::now() + kAnswerWait;
    XEvent event;
    for (;;) {
        if (!NextReaderEvent(&event, deadline)) {
            std::fprintf(stderr, "lumora x11: the clipboard owner did not answer\n");
            return std::nullopt;
        }
        if (event.type == SelectionNotify) {
            break;
        }
    }
    // The owner refused, for instance because it has no text to offer.
    if (event.xselection.property == 0) {
        return std::nullopt;
    }
    unsigned long type = 0;
    std::optional<std::string> bytes = ReadProperty(property, &type);
    if (type == 0) {
        return std::nullopt;  // the owner put nothing there
    }
    if (bytes && type == Intern("INCR")) {
        // Deleting the announcement (done by ReadProperty) asks for the pieces.
        long announced = 0;
        // If the size has another length, announced stays 0 and the read goes ahead, with
        // ReadInPieces enforcing the limit. A huge announcement is turned down here before any
        // piece is fetched.
        if (bytes->size() == sizeof announced) {
            std::copy(bytes->begin(), bytes->end(), reinterpret_cast<char*>(&announced));
        }
        if (announced < 0 || static_cast<unsigned long>(announced) > kMaxReadBytes) {
            std::fprintf(stderr, "lumora x11: the clipboard text is too large\n");
            return std::nullopt;
        }
        bytes = ReadInPieces(property);
    }
    if (!bytes) {
        return std::nullopt;
    }
    return FromUtf8(*bytes);
}

}  // namespace platform
