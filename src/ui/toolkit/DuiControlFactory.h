#pragma once
// Control factory records. Every control of a layout is created from the tag
// of its XML node: DuiSystem keeps an ordered list of records and offers the
// tag to each creator in turn until one builds a control.
//
// The toolkit's own tags and the application's tags each have a fixed table
// and order. A control class claims its tag's slot with a
// DuiControlRegistration object in its source file; only claimed slots become
// records, so the factory never creates a stand-in for a class that does not
// exist yet.

#include <vector>

#include "platform/string/String.h"
#include "platform/window/WinUser.h"

class CControlBase;
class CDuiObject;

using DuiClassNameGetter = LPCTSTR (*)();
using DuiControlCreator = CControlBase* (*)(LPCTSTR tag, HWND hWnd, CDuiObject* parent);
using DuiControlCleanup = void (*)();

struct DuiControlFactory {
    DuiClassNameGetter getClassName = nullptr;
    DuiControlCreator create = nullptr;
    DuiControlCleanup cleanup = nullptr;  // run once when the records are released
    // The creator builds a control for getClassName()'s tag and for no other
    // (DuiCreateByName), so a search for another tag may pass it by.
    bool byClassName = false;
};

// Whole-string, case-sensitive comparison of a tag with a class's tag.
bool DuiTagMatches(LPCTSTR tag, LPCTSTR classTag);

// The creator of a class T with a static GetClassNameStatic() and a
// constructor (HWND, CDuiObject*).
template <typename T>
CControlBase* DuiCreateByName(LPCTSTR tag, HWND hWnd, CDuiObject* parent) {
    if (!DuiTagMatches(tag, T::GetClassNameStatic())) {
        return nullptr;
    }
    return new T(hWnd, parent);
}

enum class DuiControlTable { Builtin, Application };

// The tags of a table, in registration order.
const std::vector<const wchar_t*>& DuiControlTags(DuiControlTable table);

// Claims the slot of `getClassName()`'s tag in a table; a tag that the table
// does not hold is refused (returns false). `byClassName` as in the record.
bool DuiClaimControlSlot(DuiControlTable table, DuiClassNameGetter getClassName, DuiControlCreator create,
                         DuiControlCleanup cleanup = nullptr, bool byClassName = false);

// Heap records of the claimed slots of a table, in table order; the caller
// hands them to DuiSystem::AddControlFactory.
std::vector<DuiControlFactory*> DuiMakeControlRecords(DuiControlTable table);

// Start-up: appends the application's records after the toolkit is configured.
void DuiRegisterApplicationControls();

// Static helper object: `static DuiControlRegistration<CDuiButton> reg(DuiControlTable::Builtin);`
template <typename T>
struct DuiControlRegistration {
    explicit DuiControlRegistration(DuiControlTable table, DuiControlCleanup cleanup = nullptr) {
        DuiClaimControlSlot(table, &T::GetClassNameStatic, &DuiCreateByName<T>, cleanup, true);
    }
};
