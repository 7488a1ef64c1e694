#pragma once
// One font of the toolkit's font table, from a "font" entry of the resource
// index.

#include "platform/string/String.h"

struct DuiFontInfo {
    CString strName;  // the entry's name, also its key
    CString strFont;  // face, already resolved through DuiSystem::GetDefaultFont
    int nSize = 0;    // pixels, already DPI-scaled
    int nStyle = 0;   // 1 bold, 2 italic, 4 underline, 8 strikeout (the GDI+ font styles)
    CString strOS;    // the entry's comma-separated OS list
};
