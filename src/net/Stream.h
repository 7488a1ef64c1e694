#pragma once
// The value stream that the plug-ins and the telegram functions exchange:
// loosely typed values taken out in the order they were put in.

#include <deque>
#include <utility>

#include <boost/any.hpp>

namespace utility {

class CStream {
public:
    template <typename T>
    void PushBack(T value) {
        m_values.emplace_back(std::move(value));
    }

    // The first value as T, removed. A first value of another type (or an
    // empty stream) throws boost::bad_any_cast and the value stays.
    template <typename T>
    T PopFront() {
        if (m_values.empty())
            throw boost::bad_any_cast();
        T value = boost::any_cast<T>(m_values.front());
        m_values.pop_front();
        return value;
    }

    bool IsEmpty() const { return m_values.empty(); }
    std::size_t GetSize() const { return m_values.size(); }

private:
    std::deque<boost::any> m_values;
};

}  // namespace utility
