/*
 * Fills an OPENFILENAME structure from the constructor's arguments, runs the system file dialog on
 * it and reads the chosen path back out of it. The getters are meant for use after DoModal has
 * returned IDOK.
 */
#include "platform/mfc/FileDialog.h"

#include <algorithm>

CFileDialog::CFileDialog(BOOL, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent) {
    if (filter) {
        m_filter = filter;
        // The system wants the filter's parts separated by null characters: "Text|*.txt||" becomes
        // a name, a pattern and a closing empty string.
        std::replace(m_filter.begin(), m_filter.end(), L'|', L'\0');
    }
    if (defaultExtension) {
        m_defaultExtension = defaultExtension;
    }
    if (fileName) {
        const std::wstring name = fileName;
        // Cuts a long name to leave the last place for the terminator.
        std::copy_n(name.begin(), std::min<std::size_t>(name.size(), MAX_PATH - 1), m_path);
    }
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    // The structure points into this object's own strings and buffers, which must stay in place
    // while it is used.
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_path;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_title;
    m_ofn.nMaxFileTitle = MAX_PATH;
    m_ofn.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
    m_ofn.Flags = flags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal() {
    // A failure of the dialog is reported as IDCANCEL too.
    return GetOpenFileNameW(&m_ofn) ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
    return CString(m_ofn.lpstrFileTitle);
}

CString CFileDialog::GetFileExt() const {
    // The offset counts from the start of the path to just after the dot, 5 in "C:\a.txt", and is
    // 0 without an extension.
    return m_ofn.nFileExtension ? CString(m_ofn.lpstrFile + m_ofn.nFileExtension) : CString();
}
