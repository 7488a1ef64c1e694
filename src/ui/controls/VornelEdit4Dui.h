#pragma once
// CVornelEdit4Dui: the native edit window of a CDuiEdit while it is being
// edited. It filters typed characters and input-method results by the
// owner's EditInputFilter, hands every key to the owner first, and copies
// its text into the owner's title on each change. The owner owns it.
// UI thread only.

#include "platform/mfc/Edit.h"

class CDuiEdit;

class CVornelEdit4Dui : public CEdit {
public:
    explicit CVornelEdit4Dui(CDuiEdit* owner) : m_pOwner(owner) {}
    ~CVornelEdit4Dui() override;

    CDuiEdit* GetOwner() const { return m_pOwner; }

    // The input filter: whether a character may go in at a position of the
    // text (the caret index, -1 while a selection exists).
    bool CheckInput(const CString& text, int position, wchar_t character);

    BOOL PreTranslateMessage(MSG* msg) override;
    virtual LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
    void OnChar(UINT character, UINT repeat, UINT flags) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT code) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnEnChange();

    CDuiEdit* m_pOwner = nullptr;

private:
    // The decimal-point guard of "floatD": Backspace or Delete that would
    // delete the "." of a long number is swallowed.
    bool GuardsDecimalPoint(const MSG& msg);
    // "auto_upper": puts the upper-case character in place of the selection.
    void InsertUpperCase(wchar_t upper);
};
