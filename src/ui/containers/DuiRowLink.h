#pragma once
// The link actions of the row controls (the list, the tree and the grid): a
// link pressed in a row reports a button down with the row and the link, and
// the control then queues the link's action. UI thread only.

#include "platform/base/WinDef.h"
#include "platform/string/String.h"

class CControlBase;

// Queues `action` (nothing when empty) on the toolkit's action queue as a
// click of `control` with the row and link of the press, so that it runs
// with the same checks as an action written in a layout.
void QueueRowLinkAction(CControlBase& control, WPARAM wParam, LPARAM lParam, const CString& action);
