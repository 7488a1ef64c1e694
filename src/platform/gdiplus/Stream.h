#pragma once
// The part of the COM stream interface that image loading reads through,
// and a stream over a copy of a memory block.

#include <cstdint>

#include "platform/base/WinDef.h"

struct IStream {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Reads up to count bytes; *read receives how many were read (0 at the end).
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;

protected:
    virtual ~IStream() = default;
};

// A stream over a copy of the bytes, with one reference held by the caller.
IStream* SHCreateMemStream(const BYTE* data, UINT size);
