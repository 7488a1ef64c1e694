#pragma once
// Texts in the layout state document. Member names and string values are
// bytes in the ANSI code page (the process setting, CP950 by default), the
// encoding the plug-ins read and write these documents in. UI thread only.

#include <string>
#include <string_view>
#include <unordered_map>

#include <rapidjson/document.h>

#include "platform/string/Encoding.h"
#include "platform/string/String.h"

// The text in the ANSI code page.
inline std::string StateBytes(const CString& text) {
    return platform::ToAnsi(std::wstring_view(text.GetString()));
}

// A string value of the text in the ANSI code page, copied with the
// document's allocator.
inline rapidjson::Value StateText(const CString& text, rapidjson::Document::AllocatorType& allocator) {
    const std::string bytes = StateBytes(text);
    return rapidjson::Value(bytes.c_str(), static_cast<rapidjson::SizeType>(bytes.size()), allocator);
}

// The text of a string value read back from the ANSI code page.
inline CString StateString(const rapidjson::Value& value) {
    return CString(platform::FromAnsi(std::string_view(value.GetString(), value.GetStringLength())).c_str());
}

// While it lives, the members of one state object are found by name in a
// table made once, so that the n children of a dialog, panel or tab
// control, each finding its own member, take n steps rather than n times the
// members. Lookups nest (the innermost table of an object answers); each
// lives on the stack of the loading call, while the object is not changed.
//
// GCC 12 sees a stack object's address stored in the thread's innermost
// table and warns of a dangling pointer; the destructor restores the outer
// table before the object goes, so the warning is silenced here only.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
class DuiStateLookup {
public:
    explicit DuiStateLookup(const rapidjson::Value& object) : m_object(&object), m_outer(t_innermost) {
        if (object.IsObject()) {
            for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
                m_members.try_emplace(
                    std::string_view(member->name.GetString(), member->name.GetStringLength()), member);
            }
        }
        t_innermost = this;
    }
    ~DuiStateLookup() { t_innermost = m_outer; }
    DuiStateLookup(const DuiStateLookup&) = delete;
    DuiStateLookup& operator=(const DuiStateLookup&) = delete;

    // The table of the object, when one lives; null otherwise.
    static const DuiStateLookup* Of(const rapidjson::Value& object) {
        for (const DuiStateLookup* lookup = t_innermost; lookup != nullptr; lookup = lookup->m_outer) {
            if (lookup->m_object == &object) {
                return lookup;
            }
        }
        return nullptr;
    }
    rapidjson::Value::ConstMemberIterator Find(std::string_view name) const {
        const auto found = m_members.find(name);
        return found != m_members.end() ? found->second : m_object->MemberEnd();
    }

private:
    const rapidjson::Value* m_object;
    const DuiStateLookup* m_outer;
    std::unordered_map<std::string_view, rapidjson::Value::ConstMemberIterator>
        m_members;  // the first of each name
    static inline thread_local const DuiStateLookup* t_innermost = nullptr;
};
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

// The first member of the object named by the text (converted the same
// way); MemberEnd when there is none.
inline rapidjson::Value::ConstMemberIterator FindStateMember(const rapidjson::Value& object,
                                                             const CString& name) {
    const std::string key = StateBytes(name);
    if (const DuiStateLookup* lookup = DuiStateLookup::Of(object)) {
        return lookup->Find(key);
    }
    return object.FindMember(
        rapidjson::Value(rapidjson::StringRef(key.c_str(), static_cast<rapidjson::SizeType>(key.size()))));
}
