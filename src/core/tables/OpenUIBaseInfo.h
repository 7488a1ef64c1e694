#pragma once
// The window-open descriptors: what a function window is opened with (tab,
// mode, list), built from the function dictionary by function id. This is
// the base; the per-function descriptors derive from it.

#include <memory>

#include "platform/string/String.h"

class COpenUIBaseInfo {
public:
    virtual ~COpenUIBaseInfo() = default;

    CString m_strText;
};

// Builds the descriptor of a function id from its parameter text. The
// per-function descriptors live above this floor, so the application hands
// their builder to the function dictionary at start-up; until then, and
// when the builder gives nothing, every function gets the plain base.
using OpenUIInfoBuilder = std::shared_ptr<COpenUIBaseInfo> (*)(int functionId, const CString& parameterText);
void SetOpenUIInfoBuilder(OpenUIInfoBuilder builder);
