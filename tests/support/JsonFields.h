#pragma once
// String fields of the JSON that tests read back: empty when absent or of
// another type.

#include <string>

#include <boost/json.hpp>

namespace testsupport {

inline std::string Str(const boost::json::value* value) {
    return value != nullptr && value->is_string() ? std::string(value->as_string()) : std::string();
}

inline std::string Str(const boost::json::object& object, const char* key) {
    return Str(object.if_contains(key));
}

}  // namespace testsupport
