// The main window's price helpers: the tick group of a stock code, a price
// stepped by one tick in an edit, the tick list of a code, and the price
// pop-up next to a stock. The tick tables are the jump points the start-up
// read; they are only read here, on the UI thread.

#include <algorithm>
#include <cwchar>
#include <initializer_list>

#include "mainwnd/DialogPrice.h"
#include "mainwnd/PluginHost.h"
#include "mainwnd/QXMainDlg.h"
#include "platform/window/Metrics.h"
#include "startup/JumpPoint.h"
#include "ui/controls/DuiEdit.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiHandler.h"
#include "ui/toolkit/DuiPanel.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// A tick that no range gives.
constexpr int kDefaultTick = 100;

// Compares the whole text, case included, so a kind such as L"0H" has to match exactly.
bool IsOneOf(const CString& value, std::initializer_list<const wchar_t*> choices) {
    return std::any_of(choices.begin(), choices.end(),
                       [&](const wchar_t* choice) { return value == choice; });
}

// The tick list of a market: futures, options, else the securities.
const std::vector<JumpPointTable>& TickListOfMarket(const CString& market) {
    if (market == L"03") {
        return g_vMarket03JumpPoints;
    }
    if (market == L"04") {
        return g_vMarket04JumpPoints;
    }
    return g_vSecuritiesJumpPoints;
}

// Returns a pointer into the caller's list, not a copy, so it holds only while that list is
// unchanged. The first entry with the key wins, and a missing key gives null, which callers must
// test.
const JumpPointTable* FindTickEntry(const std::vector<JumpPointTable>& list, const CString& group) {
    for (const JumpPointTable& entry : list) {
        if (entry.key == group) {
            return &entry;
        }
    }
    return nullptr;
}

CString WithoutStars(const CString& code) {
    CString bare = code;
    bare.Remove(L'*');
    return bare;
}

}  // namespace

// Builds the key that FindTickEntry looks up. The first two characters of the market type choose
// the branch and the last two are the kind within it. Without the quote plug-in, or for a market
// with no branch, the key is empty.
CString CQXMainDlg::GetTickGroup(const CString& code) const {
    const QuotePluginApi* quote = CurrentServices().quote;
    if (quote == nullptr || quote->QXDlg_GetStockMarketType == nullptr) {
        return CString();
    }
    const CString type = quote->QXDlg_GetStockMarketType(code);
    const CString market = type.Left(2);
    const CString kind = type.Right(2);
    if (market == L"06") {
        return code.Left(2) == L"AU" ? CString(L"06GD") : CString(L"06");
    }
    if (market == L"01") {
        // A listed kind keeps the full type as its key, so it can have its own ticks; any other
        // kind shares the entry of the whole market.
        return IsOneOf(kind, {L"0H", L"0B", L"0C", L"0I", L"0J", L"0K", L"0L", L"0F", L"0G", L"0P"}) ? type
                                                                                                     : L"01";
    }
    if (market == L"02") {
        // Same list as market 01 except for L"0G", which falls back to the market key here.
        return IsOneOf(kind, {L"0H", L"0B", L"0C", L"0I", L"0J", L"0K", L"0L", L"0F", L"0P"}) ? type : L"02";
    }
    if (market == L"07") {
        return IsOneOf(kind, {L"02", L"03", L"04", L"06", L"07"}) ? type : L"07";
    }
    if (market == L"08") {
        return IsOneOf(kind, {L"02", L"03"}) ? type : L"08";
    }
    if (market == L"09") {
        return L"09";
    }
    if (market == L"03") {
        const CString bare = WithoutStars(code);
        // Two characters identify a future, except that MTX needs all three; cut to two it would
        // be looked up as MT.
        const CString prefix = bare.Left(bare.Left(3) == L"MTX" ? 3 : 2);
        const CString group =
            FindTickEntry(g_vMarket03JumpPoints, prefix) != nullptr ? prefix : CString(L"Stock");
        // Kind 07 overrides whatever the prefix lookup found.
        return kind == L"07" ? CString(L"ETF") : group;
    }
    if (market == L"04") {
        CString prefix = WithoutStars(code).Left(3);
        // Every prefix starting with TX shares one entry: TX1 and TX2 both become TXO before the
        // lookup.
        if (prefix.Left(2) == L"TX") {
            prefix = L"TXO";
        }
        return FindTickEntry(g_vMarket04JumpPoints, prefix) != nullptr ? prefix : CString(L"Stock");
    }
    return CString();
}

// Works in units of 0.0001, so a tick of 500 means 0.05. From 10.05 (value 100500) up gives 101000
// and down gives 100000. A price off the grid moves to the neighbouring tick: 10.07 goes up to
// 10.10 or down to 10.05.
int CQXMainDlg::NextPriceByTick(double price, int tick, bool up) {
    // A tick of 0 from a damaged table would divide by zero.
    if (tick <= 0) {
        tick = kDefaultTick;
    }
    const auto scaled = static_cast<long long>(price * 100000);
    // One extra digit is scaled in and nudged away from zero before it is cut off. A product such
    // as 1004999.99 would otherwise truncate to 100499 instead of 100500.
    const long long value = (price < 0 ? scaled - 1 : scaled + 1) / 10;
    long long next = 0;
    if (up) {
        next = (value / tick + 1) * tick;
    } else {
        next = (value / tick) * tick;
        // A price already on a tick would otherwise stay where it is when stepping down.
        if (next == value) {
            next -= tick;
        }
    }
    return static_cast<int>(std::clamp<long long>(next, INT32_MIN, INT32_MAX));
}

// Takes the price in units of 0.0001 and shows just the decimals the tick needs: 5000 gives one,
// 2500 and 500 give two, 250 and 50 give three, and 5 gives four.
CString CQXMainDlg::FormatTickPrice(int price, int tick) {
    CString text;
    if (tick >= 10000) {
        text.Format(L"%d", price / 10000);
        return text;
    }
    const wchar_t* format = L"%.4f";
    if (tick >= 1000) {
        format = tick % 1000 == 0 ? L"%.1f" : L"%.2f";
    } else if (tick >= 100) {
        format = tick % 100 == 0 ? L"%.2f" : L"%.3f";
    } else if (tick >= 10 && tick % 10 == 0) {
        format = L"%.3f";
    }
    text.Format(format, price / 10000.0);
    return text;
}

void CQXMainDlg::StepPriceByTick(CDuiEdit* edit, const CString& code, bool up) {
    if (edit == nullptr) {
        return;
    }
    // Empty or non-numeric text reads as 0, so stepping starts from there.
    const double price = std::wcstod(edit->GetTitle().GetString(), nullptr);
    const CString group = GetTickGroup(code);
    const CString market =
        CurrentServices().quote != nullptr && CurrentServices().quote->QXDlg_GetStockMarketType
            ? CurrentServices().quote->QXDlg_GetStockMarketType(code).Left(2)
            : CString();
    int tick = kDefaultTick;
    if (const JumpPointTable* entry = FindTickEntry(TickListOfMarket(market), group)) {
        for (const JumpPointRange& range : entry->ranges) {
            // On a shared boundary the direction decides the range. With ranges 10 to 50 and 50 to
            // 100, stepping up from 50 skips the first, whose limit is now 49.99, and takes the
            // tick of the second; stepping down still matches the first. This relies on the ranges
            // being in ascending order, as the first match wins.
            const double upper = up ? range.upper - 0.01 : range.upper;
            if (range.lower <= price && price <= upper) {
                tick = range.tick;
                break;
            }
        }
    }
    // NextPriceByTick has the same fallback, but FormatTickPrice must see the same tick: a 0 would
    // show four decimals where the default tick shows two.
    if (tick <= 0) {
        tick = kDefaultTick;
    }
    edit->SetTitle(FormatTickPrice(NextPriceByTick(price, tick, up), tick));
    edit->UpdateControl(TRUE);
}

// Sends nothing when the code has no tick entry, so the handler can't count on a reply.
void CQXMainDlg::SendTickList(const CString& code, CDuiHandler* handler) {
    const QuotePluginApi* quote = CurrentServices().quote;
    if (handler == nullptr || quote == nullptr || quote->QXDlg_GetStockMarketType == nullptr) {
        return;
    }
    const CString market = quote->QXDlg_GetStockMarketType(code).Left(2);
    const JumpPointTable* entry = FindTickEntry(TickListOfMarket(market), GetTickGroup(code));
    if (entry == nullptr) {
        return;
    }
    // The handler receives the address of the shared table's own ranges. The cast only fits them
    // into the message parameter; writing through it would change the ticks for every later
    // lookup.
    handler->OnDuiMessage(0, L"send.Jump.Point.List", 0, 0,
                          reinterpret_cast<LPARAM>(const_cast<std::vector<JumpPointRange>*>(&entry->ranges)));
}

void CQXMainDlg::OpenPriceDialog(const CString& stock, const CString& kind) {
    const bool futures = kind == L"F";
    const CString layout = futures ? L"dlg_fo_quotesdetail" : L"dlg_quotesdetail";
    const int width = futures ? 404 : 800;
    constexpr int kHeight = 420;
    CControlBase* anchor = m_pAnchorControl;
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(layout, anchor, CString(), TRUE);
    if (dialog == nullptr) {
        return;
    }
    CRect rect;
    if (anchor != nullptr) {
        rect = anchor->GetRect();
        // A control in a scrolled panel sits where the scroll moved it.
        for (CDuiObject* parent = anchor->GetParent(); parent != nullptr; parent = parent->GetParent()) {
            // Only the nearest enclosing panel's scroll offset is applied; the walk stops there.
            if (auto* panel = dynamic_cast<CDuiPanel*>(parent)) {
                rect.OffsetRect(-panel->GetScrollOffsetX(), -panel->GetScrollOffsetY());
                break;
            }
        }
        if (auto* owner = dynamic_cast<CDlgBase*>(anchor->GetParentDialog(TRUE));
            owner != nullptr && owner->GetSafeHwnd() != nullptr) {
            // The placement below compares with screen sizes, so the rectangle has to be in screen
            // coordinates first.
            owner->ClientToScreen(&rect);
        }
    }
    CRect placed;
    // Opens towards the roomier side. With a screen height of 1000, an anchor at 300 to 330 gets
    // the pop-up below, from 330; one at 700 gets it above, from 280 to 700. The next line does
    // the same sideways, aligning right edges in the right half.
    placed.top = rect.top < GetSystemMetrics(SM_CYFULLSCREEN) / 2 ? rect.bottom : rect.top - kHeight;
    placed.left = rect.left < GetSystemMetrics(SM_CXFULLSCREEN) / 2 ? rect.left : rect.right - width;
    placed.right = placed.left + width;
    placed.bottom = placed.top + kHeight;
    dialog->SetCreateParam(stock);
    dialog->SetControlValue(L"view_adstkref_stkID", L"title", stock);
    auto* handler = new CDialogPrice(dialog, stock, placed);
    handler->SetDuiObject(dialog);
    // Must come before DoModal, which returns only once the dialog has closed; the removals after
    // it rely on that.
    DuiSystem::RegisterDuiHandler(dialog, handler, CString(), FALSE);
    dialog->DoModal();
    DuiSystem::RemoveDuiDialog(dialog);
    DuiSystem::RemoveDuiHandler(handler);
}
