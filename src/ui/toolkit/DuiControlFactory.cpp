/*
 * Decides which class builds the control for a layout tag, and in which order classes are asked.
 * Claims fill slots in two fixed tables; registration copies the claimed slots, in table order,
 * into heap records that DuiSystem then owns; CreateControlByName asks those records until one
 * returns a control. Because records are copies, a claim must come before its table is registered.
 * FirstFactoryFor remembers where the walk for a tag may begin, and that memory is dropped
 * whenever the record list changes.
 */
#include "ui/toolkit/DuiControlFactory.h"

#include <cwchar>
#include <string_view>

#include "core/log/Log_File.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiLogger.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/toolkit/DuiXmlInclude.h"

namespace {

// A slot whose record has no `create` is unclaimed and yields no record.
struct Slot {
    const wchar_t* tag;
    DuiControlFactory record;
};

std::vector<Slot> MakeSlots(std::initializer_list<const wchar_t*> tags) {
    std::vector<Slot> slots;
    for (const wchar_t* tag : tags) {
        slots.push_back(Slot{tag, DuiControlFactory{}});
    }
    return slots;
}

// The tables are built on the first call, so even a claim made from a static initialiser finds
// them filled. The order of tags here becomes the order of the records. The result is a reference
// because claims write into it.
std::vector<Slot>& Slots(DuiControlTable table) {
    static std::vector<Slot> builtin = MakeSlots(
        {L"div",        L"layout",     L"nativewnd", L"button",   L"imgbtn",     L"tagbtn",   L"txtbkbtn",
         L"chkbtn",     L"radiobtn",   L"hidebtn",   L"linkbtn",  L"textbtn",    L"listctrl", L"gridctrl",
         L"treectrl",   L"area",       L"imgstr",    L"rect",     L"animateimg", L"scrollv",  L"scrollh",
         L"selectbox",  L"img",        L"progress",  L"slider",   L"tabctrl",    L"text",     L"menuitem",
         L"edit",       L"richedit",   L"combobox",  L"activex",  L"webbrowser", L"flash",    L"mediaplayer",
         L"circle",     L"line",       L"star"});
    static std::vector<Slot> application = MakeSlots(
        {L"mfcdatetime", L"myview", L"funcbtn", L"functabctrl", L"datetimectrl", L"htmlviewctrl", L"fhl_edit",
         L"slider_pane", L"stack_panel", L"search_box", L"search_box_linebreak", L"arrow", L"optcombobox",
         L"cycle_panel", L"object_spane", L"scrolledit", L"alert_searchbox", L"stackitem_panel", L"pie_chart",
         L"round_button", L"tag_button", L"option_search_panel", L"page_switch", L"navigation_bar", L"triangle",
         L"window_button", L"split_button", L"addbtn_button", L"add_button", L"arrow_button", L"delete_button",
         L"lock_button", L"openwindow_button", L"setting_button", L"clean_button", L"a_date", L"dates", L"years",
         L"wkeview", L"tradestrategy_buysell_history", L"main_force_5_days_title", L"main_force_5_days_panel",
         L"main_force_invest_prefer_win_rate", L"announcement", L"stkmini", L"flashorder_quotedetail_item",
         L"ai-zodiac", L"richeditctrl"});
    return table == DuiControlTable::Builtin ? builtin : application;
}

}  // namespace

// Compares exactly, with case; a null on either side matches nothing, not even another null.
bool DuiTagMatches(LPCTSTR tag, LPCTSTR classTag) {
    return tag != nullptr && classTag != nullptr && std::wcscmp(tag, classTag) == 0;
}

// Filled on the first request and then kept. That stays correct because claims change a slot's
// record but never its tag.
const std::vector<const wchar_t*>& DuiControlTags(DuiControlTable table) {
    static std::vector<const wchar_t*> lists[2];
    auto& list = lists[table == DuiControlTable::Builtin ? 0 : 1];
    if (list.empty()) {
        for (const Slot& slot : Slots(table)) {
            list.push_back(slot.tag);
        }
    }
    return list;
}

// The table is fixed, so a class whose name is not among its tags gets false and is not added. A
// second claim of the same tag replaces the first, and the position in the table stays the same.
bool DuiClaimControlSlot(DuiControlTable table, DuiClassNameGetter getClassName, DuiControlCreator create,
                         DuiControlCleanup cleanup, bool byClassName) {
    if (getClassName == nullptr || create == nullptr) {
        return false;
    }
    for (Slot& slot : Slots(table)) {
        if (DuiTagMatches(getClassName(), slot.tag)) {
            slot.record = DuiControlFactory{getClassName, create, cleanup, byClassName};
            return true;
        }
    }
    return false;
}

// Each call allocates new records and the caller takes them over.
std::vector<DuiControlFactory*> DuiMakeControlRecords(DuiControlTable table) {
    std::vector<DuiControlFactory*> records;
    for (const Slot& slot : Slots(table)) {
        if (slot.record.create != nullptr) {
            records.push_back(new DuiControlFactory(slot.record));
        }
    }
    return records;
}

// Running this twice would append a second set, since AddControlFactory recognises a duplicate by
// its address and not by its class name.
void DuiRegisterApplicationControls() {
    DuiSystem* system = DuiSystem::Instance();
    for (DuiControlFactory* record : DuiMakeControlRecords(DuiControlTable::Application)) {
        system->AddControlFactory(record);
    }
}

void DuiSystem::AddControlFactory(DuiControlFactory* record) {
    if (record == nullptr) {
        return;
    }
    for (DuiControlFactory* present : m_vecControlFactory) {
        // The same pointer listed twice would be deleted twice by ReleaseControlFactories.
        if (present == record) {
            return;
        }
    }
    m_vecControlFactory.push_back(record);
    m_mapFactoryStart.clear();
}

void DuiSystem::RegisterBuiltinControls() {
    for (DuiControlFactory* record : DuiMakeControlRecords(DuiControlTable::Builtin)) {
        AddControlFactory(record);
    }
}

// CDuiXmlLoad::TakeControl is asked before any record, so a refused tag creates nothing. Null
// therefore means a missing system, a refusal, or that no record produced a control.
CControlBase* DuiSystem::CreateControlByName(LPCTSTR tag, HWND hWnd, CDuiObject* parent) {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr || !CDuiXmlLoad::TakeControl(tag, hWnd)) {
        return nullptr;
    }
    for (std::size_t i = system->FirstFactoryFor(tag); i < system->m_vecControlFactory.size(); ++i) {
        DuiControlFactory* record = system->m_vecControlFactory[i];
        if (record == nullptr || record->create == nullptr) {
            continue;
        }
        // A record may decline by returning null, and the next one is then asked. This is why
        // FirstFactoryFor gives a starting point and not the one record to use.
        if (CControlBase* control = record->create(tag, hWnd, parent)) {
            return control;
        }
    }
    return nullptr;
}

std::size_t DuiSystem::FirstFactoryFor(LPCTSTR tag) {
    if (tag == nullptr) {
        // A null tag cannot serve as a key, so the walk starts at the first record.
        return 0;
    }
    const std::wstring_view key(tag);
    if (const auto found = m_mapFactoryStart.find(key); found != m_mapFactoryStart.end()) {
        return found->second;
    }
    std::size_t start = 0;
    for (; start < m_vecControlFactory.size(); ++start) {
        const DuiControlFactory* record = m_vecControlFactory[start];
        if (record == nullptr || record->create == nullptr) {
            continue;
        }
        // Passes over only those records that answer to their class name alone and have another
        // name. With "div" and "layout" by name, then a record that is not by name, then "button",
        // the tag "button" starts at 2 and not 3, because the third record may want it too.
        if (!record->byClassName || record->getClassName == nullptr ||
            DuiTagMatches(tag, record->getClassName())) {
            break;
        }
    }
    // Layouts may name any number of unknown tags: the memory stays small.
    constexpr std::size_t kMaxRememberedTags = 256;
    if (m_mapFactoryStart.size() >= kMaxRememberedTags) {
        m_mapFactoryStart.clear();
    }
    // A tag that nothing can take is remembered as the list's size, so the caller's loop ends at
    // once.
    m_mapFactoryStart.emplace(key, start);
    return start;
}

// Runs each record's cleanup before deleting it. `index` is declared outside the try so that the
// handler knows where the walk stopped.
void DuiSystem::ReleaseControlFactories() {
    std::size_t index = 0;
    try {
        for (; index < m_vecControlFactory.size(); ++index) {
            DuiControlFactory* record = m_vecControlFactory[index];
            if (record == nullptr) {
                continue;
            }
            if (record->cleanup != nullptr) {
                record->cleanup();
            }
            delete record;
            // Cleared at once so that no deleted record stays in the list while later cleanups
            // run.
            m_vecControlFactory[index] = nullptr;
        }
    } catch (...) {
        DuiControlFactory* record = m_vecControlFactory[index];
        const CString className = (record != nullptr && record->getClassName != nullptr)
                                      ? CString(record->getClassName())
                                      : CString();
        CString line;
        line.Format(L"ReleaseDuiControl() failed! DuiObject ClassName = %s", className.GetString());
        WriteLog(line, LogWarning);
        // The walk stops at the failure; the records themselves still go.
        for (; index < m_vecControlFactory.size(); ++index) {
            // Begins with the record that failed: if the cleanup at 3 throws, 0 to 2 are already
            // gone, and 3 onwards are deleted without further cleanups. Deleting a null entry does
            // nothing.
            delete m_vecControlFactory[index];
        }
    }
    m_vecControlFactory.clear();
    m_mapFactoryStart.clear();
}
