#pragma once
// The item table of the quote windows' context menu, shared with the quote
// plug-in, which builds the menu from it and sets the item pointers.

#include <unordered_map>

#include "platform/string/String.h"

class CRightClickMenuCenter {
public:
    // Enters the eighteen item names and a null pointer for each id; an id
    // already present keeps what it has.
    CRightClickMenuCenter();

    std::unordered_map<int, CString> m_mapItemName;
    // The plug-in's item object for each id; the shell never follows it.
    std::unordered_map<int, void*> m_mapItem;
};
