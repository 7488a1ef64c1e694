#pragma once
// CDuiDamage: the repaint requests a window's controls made since the
// window last painted. A request only joins the list; the paint that serves
// every request made before it walks the window's controls once, in drawing
// order, and finds the controls drawn after a requester over its rectangle.
// Those keep a picture made over the requester's old look (a control renders
// over what lies beneath it), so they are drawn again, and their rectangles
// join the area to paint so that what they render over is painted first.
// A request keeps its rectangle in window coordinates from the moment it is
// made, so it is served whatever becomes of its requester before the paint:
// one the walk does not reach (taken out of the lists, moved into a panel)
// is served by a second walk as if the requester came first.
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
        for (const auto& [control, request] : m_requests) {
            visit(control, request.rect);
        }
    }
    const RECT& GetUnplaced() const { return m_unplaced; }

    // The walk of one paint. Begin, then Visit every control of the window
    // in drawing order; then, when BeginUnreached answers true, Visit every
    // control again; then End. Visit answers TRUE for a shown control that
    // lies over the rectangle of a request made by a control drawn before it,
    // or, in the second walk, of a request whose requester the first walk did
    // not reach; its rectangle joins the area that End answers (empty when no
    // control was found). A control that shows what lies beneath it moved
    // (CControlBase::MovesWhatLiesBeneath), found so or asking itself, asks
    // over its whole place as well. End forgets the requests.
    void Begin();
    BOOL Visit(CControlBase* control);
    // As Visit, with the control at `place` where the requests' rectangles
    // lie (a scrolled panel's children lie in its content, shown elsewhere).
    BOOL Visit(CControlBase* control, const RECT& place);
    bool BeginUnreached();
    CRect End();

    // The whole walk over `forEachControl(visit)` (which calls visit for
    // every control in drawing order), calling mark(control) for each
    // control Visit answers TRUE; answers the area of End.
    template <typename ForEachControl, typename Mark>
    CRect Walk(ForEachControl forEachControl, Mark mark) {
        return Walk(forEachControl, mark, [](auto* control) { return control->GetRect(); });
    }
    // As Walk, with each control at place(control) (see Visit).
    template <typename ForEachControl, typename Mark, typename Place>
    CRect Walk(ForEachControl forEachControl, Mark mark, Place place) {
        const auto visit = [&](CControlBase* control) {
            // The place only once a request is passed, or for a requester
            // (see Visit): asking for it may cost.
            const bool placed = !m_passed.empty() || m_requests.count(control) != 0;
            if (Visit(control, placed ? RECT(place(control)) : RECT{})) {
                mark(control);
            }
        };
        Begin();
        forEachControl(visit);
        if (BeginUnreached()) {
            forEachControl(visit);
        }
        return End();
    }

private:
    // Over this many requesters passed, the walk tests one rectangle that
    // bounds them: a control between them may be drawn again for nothing,
    // but the walk stays linear in the controls.
    static constexpr std::size_t kMaxPassedRects = 32;

    struct Request {
        RECT rect{};           // bounds of the requester's rectangles
        bool reached = false;  // by the walk under way
    };

    void Pass(const RECT& rect);
    bool UnderPassed(const RECT& rect) const;

    std::unordered_map<CControlBase*, Request> m_requests;
    std::size_t m_reached = 0;   // requesters the walk reached
    RECT m_unplaced{};           // requests of controls deleted since
    std::vector<RECT> m_passed;  // requests of the controls walked so far
    RECT m_passedBounds{};
    CRect m_area;
};

// While one lives, the repaint requests made on this thread join their
// window's damage and mark the kept pictures they touch, but ask the window
// for no paint: a change that shows only when something else paints (a
// control hidden or shown by its flag) leaves no stale picture for that
// paint. UI thread only.
class CDuiQuietRequest {
public:
    CDuiQuietRequest() { ++t_depth; }
    ~CDuiQuietRequest() { --t_depth; }
    CDuiQuietRequest(const CDuiQuietRequest&) = delete;
    CDuiQuietRequest& operator=(const CDuiQuietRequest&) = delete;
    static bool Active() { return t_depth > 0; }

private:
    static inline thread_local int t_depth = 0;
};
