#include "support/ContainerDialogTest.h"

#include <filesystem>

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
    DuiSystem::Release();
    new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    // The application's own tags too, as the shell registers them.
    DuiRegisterApplicationControls();
}

CDlgBase* ContainerDialogTest::OpenDialog(const std::wstring& layout) {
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
    Move(fromX, fromY);
    Press(fromX, fromY);
    Move((fromX + toX) / 2, (fromY + toY) / 2);
    Move(toX, toY);
    Release(toX, toY);
}

platform::Surface ContainerDialogTest::Picture() {
    Display().RunUntilIdle();
    return Display().Capture(m_dialog->GetSafeHwnd());
}

bool ContainerDialogTest::WritePicture(const std::string& name) {
    const std::string dir = std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path().string();
    return Picture().WritePng(dir + "/" + name + ".png");
}

}  // namespace testsupport
