#pragma once
// CDuiRichEditCtrl: the rich edit window of an AI-bot text box
// (CAIBotRichEditCtrl), which it knows so that the box can follow the
// height the text asks for. On focus the caret goes to the end of the text
// and no selection shows. UI thread only.

#include "platform/mfc/RichEditCtrl.h"

class CAIBotRichEditCtrl;

class CDuiRichEditCtrl : public CRichEditCtrl {
public:
    explicit CDuiRichEditCtrl(CAIBotRichEditCtrl* owner) : m_pOwner(owner) {}

    // The reflected EN_REQUESTRESIZE: the owner takes the height of the text.
    void OnRequestResize();

protected:
    BOOL OnChildNotify(const NMHDR& header) override;
    void OnSetFocus(CWnd* oldWindow) override;

private:
    CAIBotRichEditCtrl* m_pOwner;  // the control hosting this window; outlives it
};
