/*
 * Drives one real toolkit dialog, built from layout text, on the headless screen. SetUp prepares
 * the scratch folder and a toolkit object, OpenDialog makes the dialog and keeps it in m_dialog,
 * and the lookups, control counts, mouse input and pictures work on it. Mouse points are client
 * points that Screen converts before the headless display gets them. Input and pictures need an
 * open dialog, while lookups and control counts answer null or 0 without one.
 */
#include "support/ContainerDialogTest.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace testsupport {

void ContainerDialogTest::SetUp() {
    HeadlessTest::SetUp();
    Display().SetScreen(1024, 768);
    m_folder.MakeFolder("Log");
    WriteIndex("");
}

void ContainerDialogTest::TearDown() {
    if (m_dialog != nullptr && ::IsWindow(m_dialog->GetSafeHwnd())) {
        m_dialog->DestroyWindow();
        // Handles the messages that the destruction leaves behind while the toolkit object still
        // exists.
        Display().RunUntilIdle();
    }
    m_dialog = nullptr;
    DuiSystem::ClearDialogsAndHandlers();
    DuiSystem::Release();
    HeadlessTest::TearDown();
}

void ContainerDialogTest::WriteIndex(const std::string& entries) {
    m_folder.Write("xml/resource.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + entries + "</root>\n");
    // The index must be on disk by now, since the fresh object reads it. The pointer from new is
    // dropped: the object is reached through DuiSystem's static functions, and Release ends it.
    DuiSystem::Release();
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    // The application's own tags too, as the shell registers them.
    DuiRegisterApplicationControls();
}

CDlgBase* ContainerDialogTest::OpenDialog(const std::wstring& layout) {
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test. A declaration after leading white space does not count as one.
    const std::wstring text =
        layout.rfind(L"<?xml", 0) == 0 ? layout : L"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + layout;
    m_dialog = DuiSystem::CreateDuiDialog(CString(text.c_str()), nullptr, L"", FALSE);
    if (m_dialog != nullptr) {
        m_dialog->ShowWindow(SW_SHOW);
        Display().RunUntilIdle();
    }
    return m_dialog;
}

CControlBase* ContainerDialogTest::Find(const wchar_t* name) {
    return m_dialog != nullptr ? DuiSystem::FindControlByName(m_dialog, name) : nullptr;
}

int ContainerDialogTest::CountNamed(const wchar_t* name) {
    return CountBelowBody([name](CControlBase* control) { return control->GetName() == name; });
}

int ContainerDialogTest::CountBelowBody(const std::function<bool(CControlBase*)>& which) const {
    if (m_dialog == nullptr) {
        return 0;
    }
    int count = 0;
    // An explicit stack instead of recursion, so deep nesting does not use up the call stack. With
    // A holding B and C, A is counted and replaced by its two children, which gives 3; the order
    // of visits does not matter for a count.
    std::vector<CControlBase*> pending(m_dialog->GetBodyControls().begin(),
                                       m_dialog->GetBodyControls().end());
    while (!pending.empty()) {
        CControlBase* control = pending.back();
        pending.pop_back();
        // An empty function counts the control without being called, since calling it would throw.
        count += !which || which(control) ? 1 : 0;
        pending.insert(pending.end(), control->GetControls().begin(), control->GetControls().end());
    }
    return count;
}

int ContainerDialogTest::CountInLog(const std::string& text) const {
    const std::string log = m_folder.ReadFile("Log/dui.log");
    int count = 0;
    // Goes on behind the match, so hits do not overlap: "aa" is found twice in "aaaa". The text
    // must not be empty, or the search would stay at one place forever.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

std::string ContainerDialogTest::DepthRefusal() {
    return "Layout element div is nested more than " + std::to_string(DuiSystem::kMaxXmlDepth) + " deep";
}

std::wstring ContainerDialogTest::NestedDivs(const wchar_t* name, int depth, const std::wstring& content) {
    const std::wstring open = std::wstring(L"<div name=\"") + name + L"\" pos=\"0,0,-0,-0\">";
    std::wstring text;
    // The 6 is the length of the closing tag, so this is the exact final length and the appends do
    // not reallocate.
    text.reserve(static_cast<size_t>(depth) * (open.size() + 6) + content.size());
    for (int level = 0; level < depth; ++level) {
        text += open;
    }
    text += content;
    for (int level = 0; level < depth; ++level) {
        text += L"</div>";
    }
    return text;
}

POINT ContainerDialogTest::Screen(int x, int y) const {
    CPoint point(x, y);
    m_dialog->ClientToScreen(&point);
    return POINT{point.x, point.y};
}

void ContainerDialogTest::Move(int x, int y) {
    Display().MoveMouse(Screen(x, y));
}

void ContainerDialogTest::Press(int x, int y) {
    Display().PressButton(Screen(x, y));
}

void ContainerDialogTest::Release(int x, int y) {
    Display().ReleaseButton(Screen(x, y));
}

void ContainerDialogTest::Click(int x, int y) {
    Display().Click(Screen(x, y));
}

void ContainerDialogTest::Drag(int fromX, int fromY, int toX, int toY) {
    // The pointer is at the start before the press and passes the midpoint with the button down,
    // so a drag from 10,10 to 50,30 also moves through 30,20.
    Move(fromX, fromY);
    Press(fromX, fromY);
    Move((fromX + toX) / 2, (fromY + toY) / 2);
    Move(toX, toY);
    Release(toX, toY);
}

platform::Surface ContainerDialogTest::Picture() {
    // Pending messages run first, so the capture shows the effect of what the test has just done.
    Display().RunUntilIdle();
    return Display().Capture(m_dialog->GetSafeHwnd());
}

bool ContainerDialogTest::WritePicture(const std::string& name) {
    // Drops the last path element: /b/app gives /b.
    const std::string dir = std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string();
    return Picture().WritePng(dir + "/" + name + ".png");
}

}  // namespace testsupport
