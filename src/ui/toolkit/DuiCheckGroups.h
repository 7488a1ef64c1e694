#pragma once
// CDuiCheckGroups: the members of radio groups (radio buttons, grouped menu
// items) that checking another member may have to change. Checking one
// member unchecks the others of its group among its siblings; only those
// that are checked or show another look than the plain one change, so a
// check visits those alone instead of every sibling (n checks among n
// siblings were n * n visits, each asking for a repaint). Per parent and
// group name, a member is noted after each change of its value, its look,
// its enabled state, its group or its parent while it is enabled and not
// plain, and forgotten with its deletion. Child lists change without their
// members knowing, so a visit still finds the member in the list it is
// given, from where it was last found. One set per kind of member. UI
// thread only.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/string/String.h"

class CControlBase;
class CDuiObject;

class CDuiCheckGroups {
public:
    // After a change of `member`: noted with the group of `parent` and
    // `group` while `unsettled`, else forgotten.
    void Note(CControlBase* member, const CDuiObject* parent, const CString& group, bool unsettled);
    // The member is going away.
    void Forget(const CControlBase* member);
    // Calls `visit` on the noted members of the group of `parent` and
    // `group`, other than `self`, that lie among `siblings`; the visit
    // answers whether the member stays unsettled (else it is forgotten).
    void VisitNoted(const CControlBase* self, const CDuiObject* parent, const CString& group,
                    const std::vector<CControlBase*>& siblings,
                    const std::function<bool(CControlBase*)>& visit);

private:
    using GroupKey = std::pair<const CDuiObject*, std::wstring>;
    struct Slot {
        GroupKey key;
        std::size_t index = 0;                            // in the group's list
        std::size_t hint = static_cast<std::size_t>(-1);  // where it was last found among the siblings
    };
    bool FindAmong(const std::vector<CControlBase*>& siblings, const CControlBase* member,
                   std::size_t& hint) const;

    std::map<GroupKey, std::vector<CControlBase*>> m_groups;
    std::unordered_map<const CControlBase*, Slot> m_members;
};
