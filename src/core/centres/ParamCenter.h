#pragma once
// Typed reads of the operator's parameters ("Param.ini"). Holds nothing of
// its own: every call reads the table, which is loaded on first use. A
// missing table, record or value reads as the empty text, 0 or 0.0.

#include "platform/string/String.h"

class CParamCenter {
public:
    CString GetString(int id) const;
    int GetInt(int id) const;
    float GetFloat(int id) const;
};
