#pragma once
// CScrollEdit: the colour-capable native edit of a scroll edit. It passes
// the wheel and its scroll messages to the owner, which keeps the toolkit's
// scroll bar in step, and takes typed characters unfiltered (Enter dropped).
// UI thread only.

#include "ui/controls/ColorEdit.h"

class CScrollEdit : public CColorEdit {
public:
    using CColorEdit::CColorEdit;

    void OnChar(UINT character, UINT repeat, UINT flags) override;

protected:
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
};
