#pragma once
// MFC's CArray: a growable array of values with integer positions. Elements
// are copied member by member (the records that the server lists hold are
// plain structures), so an array of arrays copies deeply. Positions outside
// the array are a caller's fault; GetAt and operator[] check them in every
// build and end the process rather than read past the storage.

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/base/WinDef.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    void SetSize(INT_PTR newSize) { m_items.resize(newSize < 0 ? 0 : static_cast<std::size_t>(newSize)); }
    void RemoveAll() { m_items.clear(); }

    const TYPE& GetAt(INT_PTR index) const { return m_items[Checked(index)]; }
    TYPE& GetAt(INT_PTR index) { return m_items[Checked(index)]; }
    TYPE& ElementAt(INT_PTR index) { return m_items[Checked(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE element) { m_items[Checked(index)] = element; }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return GetAt(index); }

    // The position of the new element.
    INT_PTR Add(ARG_TYPE element) {
        m_items.push_back(element);
        return GetUpperBound();
    }
    INT_PTR Append(const CArray& other) {
        const INT_PTR first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return first;
    }
    void Copy(const CArray& other) { m_items = other.m_items; }
    void InsertAt(INT_PTR index, ARG_TYPE element) {
        if (index < 0 || index > GetSize())
            std::abort();
        m_items.insert(m_items.begin() + index, element);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (index < 0 || count < 0 || index + count > GetSize())
            std::abort();
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }

    // Range-for over the elements.
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::size_t Checked(INT_PTR index) const {
        if (index < 0 || index >= GetSize())
            std::abort();
        return static_cast<std::size_t>(index);
    }

    std::vector<TYPE> m_items;
};
