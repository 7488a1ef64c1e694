#pragma once
// Global memory blocks, as the clipboard and a few image routines hand them
// around. A handle is the block's address; moveable and fixed blocks behave
// alike (locking returns the same address).

#include <cstddef>

#include "platform/base/WinDef.h"

using HGLOBAL = HANDLE;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// Null when the handle is not a live block.
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Null on success, the handle itself when it was not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
