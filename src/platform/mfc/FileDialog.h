#pragma once
// MFC's CFileDialog, for opening a file (platform/window/CommDlg.h).

#include "platform/mfc/Wnd.h"
#include "platform/string/String.h"
#include "platform/window/CommDlg.h"

class CFileDialog {
public:
    // `filter` as MFC writes it: "description|pattern|...||".
    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                         CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with the path chosen, IDCANCEL otherwise.
    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;

    OPENFILENAMEW m_ofn;

private:
    std::wstring m_filter;
    std::wstring m_defaultExtension;
    wchar_t m_path[MAX_PATH] = {};
    wchar_t m_title[MAX_PATH] = {};
};
