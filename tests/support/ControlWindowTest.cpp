/*
 * Puts a dialog double behind a headless window, so that input sent to the window reaches the
 * controls as direct calls. The handler set in SetUp gives mouse and key messages to the top-level
 * controls and typed text to the focus control. What the controls report is recorded in m_handler,
 * which MessagesOf and EventsOf filter. WriteIndex comes before the Load that needs its entries,
 * and ClearLayout makes room for another layout. Paint goes past the window and draws straight
 * into a canvas.
 */
#include "support/ControlWindowTest.h"

#include "platform/gdi/DC.h"
#include "platform/window/Imm.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "ui/toolkit/DuiSystem.h"

namespace testsupport {

void ControlWindowTest::SetUp() {
    HeadlessTest::SetUp();
    m_folder.MakeFolder("Log");
    m_window.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        // The handler is set before the window is created and outlives the dialog, so messages can
        // arrive when there is no dialog to take them.
        if (m_dialog == nullptr) {
            return std::nullopt;
        }
        if (message == WM_CHAR || message == WM_IME_STARTCOMPOSITION || message == WM_IME_COMPOSITION ||
            message == WM_IME_ENDCOMPOSITION) {
            // Typed and composed text go to the focus control, as the dialog does.
            if (m_dialog->focus != nullptr && m_dialog->focus->OnControlTextInput(message, wParam, lParam)) {
                return 0;
            }
            return std::nullopt;
        }
        const CPoint point(lParam);
        const UINT flags = static_cast<UINT>(wParam);
        // The controls get the message wherever the point lies, so they also learn of moves and
        // releases outside them and must test the point themselves. The loop walks the live list:
        // an event must not add or delete top-level controls.
        for (CControlBase* control : m_dialog->Controls()) {
            switch (message) {
                case WM_MOUSEMOVE:
                    control->OnMouseMove(flags, point);
                    break;
                case WM_LBUTTONDOWN:
                    control->OnLButtonDown(flags, point);
                    break;
                case WM_LBUTTONUP:
                    control->OnLButtonUp(flags, point);
                    break;
                case WM_LBUTTONDBLCLK:
                    control->OnLButtonDblClk(flags, point);
                    break;
                case WM_KEYDOWN:
                    control->OnKeyDown(static_cast<UINT>(wParam), 1, DuiModifierWordFromKeyState());
                    break;
                default:
                    return std::nullopt;
            }
        }
        return 0;
    });
    // A popup without a border has a client area as large as its window, so dialog point 5,5 is
    // screen point 105,105, as Screen computes. The size must match the SetRect below.
    m_hwnd = m_window.Create(WS_POPUP | WS_VISIBLE, 0, RECT{kLeft, kTop, kLeft + 400, kTop + 300});
    ASSERT_NE(m_hwnd, nullptr);
    m_dialog = std::make_unique<TestDialog>(m_hwnd);
    m_dialog->SetRect(0, 0, 400, 300);
    m_dialog->SetDuiHandler(&m_handler);
}

void ControlWindowTest::TearDown() {
    // The reset empties the pointer before it deletes the dialog, so the window handler ignores
    // messages that arrive meanwhile. The controls go before the toolkit object does.
    m_dialog.reset();
    DuiSystem::Release();
    HeadlessTest::TearDown();
}

void ControlWindowTest::WriteIndex(const std::string& entries) {
    m_folder.Write("xml/resource.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + entries + "</root>\n");
    DuiSystem::Release();  // the next use loads the new index
}

CControlBase* ControlWindowTest::Load(const wchar_t* xml, const wchar_t* name) {
    m_dialog->LoadLayout(xml);
    return m_dialog->Find(name);
}

void ControlWindowTest::ClearLayout() {
    std::vector<CControlBase*>& controls = m_dialog->Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        delete *it;
    }
    // The list holds bare pointers, so without this the dialog's destructor would delete the
    // controls again. The focus may point to one of them and is dropped too.
    controls.clear();
    m_dialog->focus = nullptr;
}

void ControlWindowTest::Paint(CControlBase* control, test::PixelCanvas& canvas) {
    CDC dc;
    dc.Attach(canvas.Dc());
    control->Draw(dc, CRect(0, 0, canvas.Width(), canvas.Height()));
    // The device context belongs to the canvas; still attached, it would be deleted with the
    // wrapper.
    dc.Detach();
}

std::vector<UINT> ControlWindowTest::MessagesOf(const std::wstring& name) const {
    std::vector<UINT> messages;
    for (const RecordedEvent& event : m_handler.events) {
        // 1 is a press and 2 a click: a button pressed and released inside gives 1, 2, and one
        // released outside gives just 1. EventsOf finds the other messages.
        if (event.name == name && (event.message == 1 || event.message == 2)) {
            messages.push_back(event.message);
        }
    }
    return messages;
}

std::vector<RecordedEvent> ControlWindowTest::EventsOf(UINT message, const wchar_t* name) const {
    std::vector<RecordedEvent> list;
    for (const auto& e : m_handler.events) {
        if (e.message == message && (name == nullptr || e.name == name)) {
            list.push_back(e);
        }
    }
    return list;
}

CDrawingBudget::Grant ControlWindowTest::TakeAllKept(HWND owner) const {
    CRect client(0, 0, 0, 0);
    ::GetClientRect(m_hwnd, &client);
    // The area is that of the test window even when another owner is charged: 400 by 300 gives
    // 120000 pixels. The caller must keep the returned grant for as long as the budget is to stay
    // taken.
    const std::int64_t shown = std::int64_t{client.Width()} * client.Height();
    return CDrawingBudget::Take(CDrawingBudget::ForWindow(owner), CDrawingBudget::GetLimit(shown), shown);
}

}  // namespace testsupport
