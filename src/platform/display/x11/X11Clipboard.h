#pragma once
// The CLIPBOARD selection for text: as its owner, answering other programs'
// requests (UTF8_STRING, STRING, TEXT, TARGETS) with the text we copied; as
// a reader, asking the owner for UTF8_STRING and waiting a bounded time for
// its answer. Texts larger than one request travel in pieces (ICCCM INCR)
// both ways. A window of its own owns the selection and receives answers.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace platform {

class X11Clipboard {
public:
    X11Clipboard(_XDisplay* display, unsigned long root);
    ~X11Clipboard();

    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // The clipboard's text: ours when we own it, else the owner's answer;
    // no value when there is none, the owner refuses or does not finish in
    // time. Waits on the calling thread, at most a second without progress.
    std::optional<std::wstring> Text() const;
    // Takes the selection with `text`; no value gives it up.
    void SetText(std::optional<std::wstring> text);
    // Takes the selection requests, the owner's answers to our reads and the
    // progress of our transfers in pieces; false for every other event.
    bool HandleEvent(const _XEvent& event);

    // The largest text read from another program, in bytes.
    static constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;

private:
    using Clock = std::chrono::steady_clock;

    // A text we send in pieces: the next piece goes when the requestor
    // deleted the property holding the last one.
    struct Transfer {
        unsigned long type = 0;  // UTF8_STRING or STRING
        std::string bytes;
        std::size_t sent = 0;
        Clock::time_point lastMove;
    };
    using TransferKey = std::pair<unsigned long, unsigned long>;  // requestor window, property

    void AnswerSelectionRequest(const _XEvent& event);
    // Puts the text on the requestor's property, whole or as the start of
    // a transfer in pieces; false when the target is not one we offer.
    bool PutText(unsigned long requestor, unsigned long property, unsigned long target, const std::wstring& text);
    bool ContinueTransfer(const _XEvent& event);
    void DropStaleTransfers();
    // The bytes one property change may carry.
    std::size_t PieceBytes() const;

    // Reading: the next event about our window (its selection answers and
    // property changes), from the queue or from another thread's polling;
    // false once `deadline` passes.
    bool NextReaderEvent(_XEvent* event, Clock::time_point deadline) const;
    void DiscardReaderEvents() const;
    std::optional<std::string> ReadProperty(unsigned long property, unsigned long* type) const;
    std::optional<std::string> ReadInPieces(unsigned long property) const;
    unsigned long Intern(const char* name) const;

    _XDisplay* m_display;
    unsigned long m_window = 0;  // owns the selection; receives its answers
    mutable std::mutex m_lock;
    std::optional<std::wstring> m_text;  // guarded by m_lock; what we own
    bool m_owned = false;                // guarded by m_lock
    std::map<TransferKey, Transfer> m_transfers;  // guarded by m_lock
    // Events about our window that the polling threads took while a read
    // waits for them.
    mutable std::vector<_XEvent> m_inbox;  // guarded by m_lock
};

}  // namespace platform
