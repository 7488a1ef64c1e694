#pragma once
// CDuiSlides: the controls of one window that, while they move a part of
// their picture (a tab control's pages sliding, a dragged entry following
// the pointer), read what the paint drew at one place and show it at
// another. A paint of a part of the window holds nothing beyond that part
// (the paint's bitmap is black there), so a paint that meets such a control
// draws all of it: what it shows then comes from what is current, as in a
// full repaint. A control notes itself for as long as it moves (Note); the
// window grows each paint's area (GrowPaintArea). UI thread only.

#include <memory>
#include <vector>

#include "platform/gdi/Rect.h"

class CControlBase;

class CDuiSlides {
public:
    // A control's note, kept while it moves; it goes with the control, and
    // outlives the window's list harmlessly.
    class Note {
    public:
        Note() = default;
        ~Note() { Stop(); }
        Note(const Note&) = delete;
        Note& operator=(const Note&) = delete;

        // Noted with the dialog the control draws in (not inside a popup,
        // which draws its whole window at every paint); again is nothing.
        void Start(CControlBase& control);
        void Stop();

    private:
        std::weak_ptr<CDuiSlides> m_slides;
        CControlBase* m_control = nullptr;
    };

    // `update` grown, within `client`, by the whole place of every noted
    // control it meets (the top-level control holding it: a control inside
    // a container shows where that container draws it), until it meets no
    // more.
    CRect GrowPaintArea(const CRect& update, const CRect& client) const;
    bool IsEmpty() const { return m_controls.empty(); }
    // Whether a noted control is `control` or lies inside it.
    bool Holds(const CControlBase* control) const;

private:
    void Add(CControlBase* control);
    void Remove(CControlBase* control);
    static CRect PlaceInWindow(CControlBase* control);

    std::vector<CControlBase*> m_controls;
};
