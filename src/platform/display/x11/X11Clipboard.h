#pragma once
// The CLIPBOARD selection for text: as its owner, answering other programs'
// requests (UTF8_STRING, STRING, TEXT, TARGETS) with the text we copied; as
// a reader, asking the owner for UTF8_STRING and waiting a bounded time for
// its answer. A window of its own owns the selection and receives answers.

#include <mutex>
#include <optional>
#include <string>

struct _XDisplay;
union _XEvent;

namespace platform {

class X11Clipboard {
public:
    X11Clipboard(_XDisplay* display, unsigned long root);
    ~X11Clipboard();

    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // The clipboard's text: ours when we own it, else the owner's answer.
    std::optional<std::wstring> Text() const;
    // Takes the selection with `text`; no value gives it up.
    void SetText(std::optional<std::wstring> text);
    // Takes the selection requests and clears meant for us; false for every
    // other event.
    bool HandleEvent(const _XEvent& event);

private:
    void AnswerSelectionRequest(const _XEvent& event);
    unsigned long Intern(const char* name) const;

    _XDisplay* m_display;
    unsigned long m_window = 0;  // owns the selection; receives its answers
    mutable std::mutex m_lock;
    std::optional<std::wstring> m_text;  // guarded by m_lock; what we own
    bool m_owned = false;                // guarded by m_lock
};

}  // namespace platform
