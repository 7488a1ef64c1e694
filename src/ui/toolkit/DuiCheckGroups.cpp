/*
 * Keeps two indexes that must agree: m_groups lists the noted members per parent and group name,
 * and m_members holds each one's key, its index in that list and a hint of its place among its
 * siblings. Note and Forget change both together, while VisitNoted walks one group and checks
 * members against the current siblings. Controls and parents are not owned or dereferenced here;
 * their addresses serve as keys.
 */
#include "ui/toolkit/DuiCheckGroups.h"

#include <algorithm>

void CDuiCheckGroups::Note(CControlBase* member, const CDuiObject* parent, const CString& group,
                           bool unsettled) {
    GroupKey key(parent, std::wstring(group.GetString(), static_cast<std::size_t>(group.GetLength())));
    const auto noted = m_members.find(member);
    if (noted != m_members.end()) {
        // Staying in place also keeps the sibling hint.
        if (unsettled && noted->second.key == key) {
            return;
        }
        Forget(member);
    }
    if (!unsettled) {
        return;
    }
    std::vector<CControlBase*>& members = m_groups[key];
    Slot slot;
    slot.key = std::move(key);
    slot.index = members.size();
    members.push_back(member);
    m_members.emplace(member, std::move(slot));
}

void CDuiCheckGroups::Forget(const CControlBase* member) {
    const auto noted = m_members.find(member);
    if (noted == m_members.end()) {
        return;
    }
    const auto group = m_groups.find(noted->second.key);
    std::vector<CControlBase*>& members = group->second;
    const std::size_t index = noted->second.index;
    // The last member takes the place of the one leaving.
    members[index] = members.back();
    // Removing B from A, B, C leaves A, C, and C's index must drop from 2 to 1. If the leaving
    // member is itself last, this touches its own slot, erased below.
    m_members[members[index]].index = index;
    members.pop_back();
    if (members.empty()) {
        m_groups.erase(group);
    }
    m_members.erase(member);
}

bool CDuiCheckGroups::FindAmong(const std::vector<CControlBase*>& siblings, const CControlBase* member,
                                std::size_t& hint) const {
    const std::size_t size = siblings.size();
    if (size == 0) {
        return false;
    }
    // Children are added and taken away around a member more than far from
    // it: look outwards from where it was, or from the end, where they are added.
    const std::size_t start = std::min(hint, size - 1);
    // From 2 among five siblings the order is 2, 1, 3, 0, 4.
    for (std::size_t distance = 0; distance < size; ++distance) {
        const bool below = distance <= start;
        const bool above = start + distance < size;
        if (!below && !above) {
            break;
        }
        if (below && siblings[start - distance] == member) {
            hint = start - distance;
            return true;
        }
        if (above && distance > 0 && siblings[start + distance] == member) {
            hint = start + distance;
            return true;
        }
    }
    return false;
}

void CDuiCheckGroups::VisitNoted(const CControlBase* self, const CDuiObject* parent, const CString& group,
                                 const std::vector<CControlBase*>& siblings,
                                 const std::function<bool(CControlBase*)>& visit) {
    const GroupKey key(parent, std::wstring(group.GetString(), static_cast<std::size_t>(group.GetLength())));
    const auto found = m_groups.find(key);
    if (found == m_groups.end()) {
        return;
    }
    // A copy: visits forget members.
    const std::vector<CControlBase*> members = found->second;
    for (CControlBase* member : members) {
        if (member == self) {
            continue;
        }
        // Looked up afresh, as an earlier visit may have forgotten or regrouped this member. One
        // missing from `siblings` is skipped but stays noted.
        const auto noted = m_members.find(member);
        if (noted == m_members.end() || noted->second.key != key ||
            !FindAmong(siblings, member, noted->second.hint)) {
            continue;
        }
        if (!visit(member)) {
            Forget(member);
        }
    }
}
