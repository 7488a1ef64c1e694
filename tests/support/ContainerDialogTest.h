#pragma once
// Headless tests of container controls inside a real toolkit dialog: a
// scratch program folder with a resource index, a dialog made from a layout
// text and shown on the headless screen, mouse and key input at dialog
// points, window capture, and PNG pictures written beside the program
// folder for a person to look at.

#include <functional>
#include <string>

#include "platform/display/Surface.h"
#include "support/HeadlessTest.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"

namespace testsupport {

class ContainerDialogTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rewrites xml/resource.xml with the given <res> entries and starts a
    // fresh toolkit object that reads it, with the application's controls.
    void WriteIndex(const std::string& entries);
    // A file below the program folder.
    void WriteFile(const std::string& relative, const std::string& bytes) { m_folder.Write(relative, bytes); }
    // A shown dialog of the layout (a "dlg" document, the XML declaration
    // may be left out); null when the toolkit refuses it.
    CDlgBase* OpenDialog(const std::wstring& layout);
    // Finds a control of the open dialog by name.
    CControlBase* Find(const wchar_t* name);
    // How many controls of the name the open dialog holds, at any depth.
    int CountNamed(const wchar_t* name);
    // The controls below the dialog's body, at any depth, that `which`
    // accepts (every one without it).
    int CountBelowBody(const std::function<bool(CControlBase*)>& which = nullptr) const;
    // How many times the toolkit's log holds the text; the index names the
    // log, large enough to keep every line of a test, with kLogFileEntry.
    int CountInLog(const std::string& text) const;
    // The log line that tells of children left out past the element depth
    // bound.
    static std::string DepthRefusal();
    // Panels of the name nested that deep, the innermost holding the content.
    static std::wstring NestedDivs(const wchar_t* name, int depth,
                                   const std::wstring& content = std::wstring());
    static constexpr const char* kLogFileEntry =
        "<res type=\"cfg\" name=\"logfile\" value=\"Log\\dui.log\"/>\n"
        "<res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/>\n";
    template <typename T>
    T* FindAs(const wchar_t* name) {
        return dynamic_cast<T*>(Find(name));
    }
    // Input at dialog client points.
    POINT Screen(int x, int y) const;
    void Move(int x, int y);
    void Press(int x, int y);
    void Release(int x, int y);
    void Click(int x, int y);
    void Drag(int fromX, int fromY, int toX, int toY);
    // The dialog's client area as shown now.
    platform::Surface Picture();
    // Writes the dialog's picture as <build folder>/<name>.png.
    bool WritePicture(const std::string& name);

    ToolkitProgramFolder m_folder;
    CDlgBase* m_dialog = nullptr;
};

}  // namespace testsupport
