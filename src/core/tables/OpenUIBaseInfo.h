#pragma once
// The window-open descriptors: what a function window is opened with (tab,
// mode, list), built from the function dictionary by function id. This is
// the base; the per-function descriptors derive from it.

#include "platform/string/String.h"

class COpenUIBaseInfo {
public:
    virtual ~COpenUIBaseInfo() = default;

    CString m_strText;
};
