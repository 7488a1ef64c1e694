#pragma once
// CDuiDamage: the repaint requests a window's controls made since the
// window last painted. A request only joins the list; the paint that serves
// every request made before it walks the window's controls once, in drawing
// order, and finds the controls drawn after a requester over its rectangle.
// Those keep a picture made over the requester's old look (a control renders
// over what lies beneath it), so they are drawn again, and their rectangles
// join the area to paint so that what they render over is painted first.
// UI thread only.

#include <unordered_map>
#include <vector>

#include "platform/gdi/Rect.h"

class CControlBase;

class CDuiDamage {
public:
    // The control's request to repaint the rectangle (window coordinates).
    // The control is only compared, never used: the list holds no control.
    void Add(CControlBase* control, const RECT& rect);
    bool IsEmpty() const { return m_requests.empty() && ::IsRectEmpty(&m_unplaced); }
    // A requester being deleted: its request stays, served as if the control
    // came first (what it covered may be drawn again for nothing), and its
    // address, which a new control may take, no longer names it.
    void Forget(CControlBase* control);
    // Forgets the requests, e.g. when the window's controls are deleted.
    void Clear();

    // The requests, for a window that finds the controls over them itself
    // (by an index of its controls): each requester with the bounds of its
    // rectangles; and the bounds of the requests of controls deleted since.
    template <typename Visit>
    void ForEachRequest(Visit visit) const {
        for (const auto& [control, rect] : m_requests) {
            visit(control, rect);
        }
    }
    const RECT& GetUnplaced() const { return m_unplaced; }

    // The walk of one paint. Begin, then Visit every control of the window
    // in drawing order, then End. Visit answers TRUE for a shown control
    // that lies over the rectangle of a request made by a control drawn
    // before it; its rectangle joins the area that End answers (empty when
    // no control was found). End forgets the requests.
    void Begin();
    BOOL Visit(CControlBase* control);
    CRect End();

private:
    // Over this many requesters passed, the walk tests one rectangle that
    // bounds them: a control between them may be drawn again for nothing,
    // but the walk stays linear in the controls.
    static constexpr std::size_t kMaxPassedRects = 32;

    void Pass(const RECT& rect);
    bool UnderPassed(const RECT& rect) const;

    std::unordered_map<CControlBase*, RECT> m_requests;  // bounds per requester
    RECT m_unplaced{};                                   // requests of controls deleted since
    std::vector<RECT> m_passed;                          // requests of the controls walked so far
    RECT m_passedBounds{};
    CRect m_area;
};
