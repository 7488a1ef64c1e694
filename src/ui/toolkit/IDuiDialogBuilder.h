#pragma once
// The application's maker of dialog objects: it chooses the dialog class for
// a layout (a region dialog, the AI-bot launcher or the application's own
// dialog class). It returns a new object whose window is not created yet.

#include "platform/string/String.h"

class CDlgBase;
class CWnd;

class IDuiDialogBuilder {
public:
    virtual ~IDuiDialogBuilder() = default;
    virtual CDlgBase* CreateDuiDialog(UINT templateId, CWnd* parent, int activate, const CString& xmlFile,
                                      const CString& xmlContent) = 0;
};
