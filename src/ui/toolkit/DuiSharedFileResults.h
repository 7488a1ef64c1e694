#pragma once
// Results made from a whole file (a parsed layout, a decoded text), kept by
// the version of the file they came from, so that every control naming one
// file has it read and the result made once per version, a file whose bytes
// gave nothing included. A disk file's version is known by its identity
// (place, size and times; ReadFileVersion says when that alone tells it from
// a later one), a package member's by the package's opening; a file that
// changed is read again. Results are only read by their users (a user that
// changes one works on a copy). The table keeps what it holds within a bound
// of bytes, and within what the process holds in all (HeldMemory.h), each
// result charged what its maker says and each entry (a failure's too) a few
// hundred bytes more, the results asked for least recently let go first,
// then their entries; a result that no longer fits (or never did) is still
// found while a user holds it. Any thread: a lock
// guards the table, and makers run outside it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/HeldMemory.h"
#include "platform/base/WinDef.h"
#include "platform/file/BoundedFile.h"
#include "platform/file/Path.h"
#include "platform/string/String.h"
#include "ui/toolkit/DuiImageLoad.h"

template <class Result>
class CDuiSharedFileResults {
public:
    // What a maker made of the bytes: null when they gave nothing, and the
    // bytes the result holds.
    struct Made {
        std::shared_ptr<const Result> result;
        std::size_t bytes = 0;
    };
    using Maker = std::function<Made(const BYTE* data, std::size_t length)>;

    explicit CDuiSharedFileResults(std::size_t maxBytes) : m_maxBytes(maxBytes) {}
    CDuiSharedFileResults(const CDuiSharedFileResults&) = delete;
    CDuiSharedFileResults& operator=(const CDuiSharedFileResults&) = delete;

    // The result of the file at the (Windows) path: null when the file could
    // not be read (read says why) or its bytes gave nothing (read is Read).
    std::shared_ptr<const Result> FromFile(const CString& path, const Maker& make,
                                           platform::FileReadResult& read) {
        const std::wstring source = L"file:" + std::wstring(path.GetString());
        const std::string resolved = platform::ResolvePath(path);
        platform::FileIdentity seen;
        read = platform::StatBoundedFile(resolved, platform::kMaxReadFileBytes, seen);
        if (read != platform::FileReadResult::Read) {
            return nullptr;
        }
        std::shared_ptr<const Result> kept;
        if (Find(source, seen, kept)) {
            return kept;
        }
        std::vector<BYTE> bytes;
        platform::FileIdentity identity;
        bool settled = false;
        read = ReadJudgedFileVersion(resolved, bytes, identity, settled);
        if (read != platform::FileReadResult::Read) {
            return nullptr;
        }
        Made made = make(bytes.data(), bytes.size());
        if (settled) {
            Keep(source, identity, made);
        }
        return made.result;
    }

    // The result of a member of the open package, whose bytes stay as they
    // are while it is open: `package` tells the opening apart (0: an opening
    // not told apart, whose results are not kept).
    std::shared_ptr<const Result> FromPackage(const CString& member, std::uint64_t package, const BYTE* data,
                                              std::size_t length, const Maker& make) {
        const std::wstring source = L"zip:" + std::wstring(member.GetString());
        platform::FileIdentity identity;
        identity.inode = static_cast<ino_t>(package);
        identity.size = length;
        std::shared_ptr<const Result> kept;
        if (package != 0 && Find(source, identity, kept)) {
            return kept;
        }
        Made made = make(data, length);
        if (package != 0) {
            Keep(source, identity, made);
        }
        return made.result;
    }

    // What the kept results and failures are charged, at most the bound.
    std::size_t KeptBytes() const {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_keptBytes;
    }

private:
    // What an entry is charged besides its result and its source's name.
    static constexpr std::size_t kEntryBytes = 256;

    struct Entry {
        platform::FileIdentity identity;
        std::shared_ptr<const Result> kept;  // within the bound
        std::weak_ptr<const Result> held;    // while a user holds it
        bool failed = false;                 // the bytes gave nothing
        std::size_t bytes = 0;
        typename std::list<std::wstring>::iterator recent;
        typename std::list<const std::wstring*>::iterator keptRecent;  // while kept
    };

    bool Find(const std::wstring& source, const platform::FileIdentity& identity,
              std::shared_ptr<const Result>& result) {
        const std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_entries.find(source);
        if (found == m_entries.end() || !(found->second.identity == identity)) {
            return false;
        }
        Entry& entry = found->second;
        result = entry.kept ? entry.kept : entry.held.lock();
        if (!result && !entry.failed) {
            return false;
        }
        m_recent.splice(m_recent.begin(), m_recent, entry.recent);
        if (entry.kept) {
            m_keptRecent.splice(m_keptRecent.begin(), m_keptRecent, entry.keptRecent);
        }
        return true;
    }

    void Keep(const std::wstring& source, const platform::FileIdentity& identity, const Made& made) {
        const std::size_t entryBytes = kEntryBytes + source.size() * sizeof(wchar_t);
        const std::lock_guard<std::mutex> hold(m_lock);
        Forget(source);
        if (entryBytes > m_maxBytes) {
            return;
        }
        m_recent.push_front(source);
        const auto placed = m_entries.try_emplace(source).first;
        Entry& entry = placed->second;
        entry.identity = identity;
        entry.held = made.result;
        entry.failed = made.result == nullptr;
        entry.recent = m_recent.begin();
        entry.bytes = entryBytes;
        if (made.result && made.bytes <= m_maxBytes - entryBytes) {
            entry.kept = made.result;
            entry.bytes += made.bytes;
            m_keptRecent.push_front(&placed->first);
            entry.keptRecent = m_keptRecent.begin();
        }
        m_keptBytes += entry.bytes;
        m_share.Charge(entry.bytes);
        MakeRoom();
    }

    bool Over() const { return m_keptBytes > m_maxBytes || platform::HeldMemoryOver(); }

    // Holding the lock: the entry's result goes (a user may still hold it).
    void LetGoOfResult(const std::wstring& source) {
        Entry& entry = m_entries.find(source)->second;
        const std::size_t resultBytes = entry.bytes - kEntryBytes - source.size() * sizeof(wchar_t);
        entry.kept.reset();
        entry.bytes -= resultBytes;
        m_keptBytes -= resultBytes;
        m_share.Give(resultBytes);
        m_keptRecent.erase(entry.keptRecent);
    }

    // Past the bound, the results asked for least recently are let go (a
    // user may still hold one), then the entries themselves. Only entries
    // holding a result are walked for the first: entries whose result went
    // earlier are never stepped over again.
    void MakeRoom() {
        // The latest asked for keeps its result, within what the process
        // may hold in all.
        while (Over() && !m_keptRecent.empty() && *m_keptRecent.back() != m_recent.front()) {
            LetGoOfResult(*m_keptRecent.back());
        }
        while (Over() && m_recent.size() > 1) {
            const std::wstring oldest = m_recent.back();
            Forget(oldest);
        }
        if (platform::HeldMemoryOver() && !m_keptRecent.empty()) {
            LetGoOfResult(*m_keptRecent.back());
        }
    }

    void Forget(const std::wstring& source) {
        const auto found = m_entries.find(source);
        if (found == m_entries.end()) {
            return;
        }
        m_keptBytes -= found->second.bytes;
        m_share.Give(found->second.bytes);
        m_recent.erase(found->second.recent);
        if (found->second.kept) {
            m_keptRecent.erase(found->second.keptRecent);
        }
        m_entries.erase(found);
    }

    const std::size_t m_maxBytes;
    mutable std::mutex m_lock;
    std::map<std::wstring, Entry> m_entries;  // by source
    std::list<std::wstring> m_recent;         // sources, the latest asked for first
    // The sources whose entries hold a result, in the same order (each
    // points at its key in m_entries).
    std::list<const std::wstring*> m_keptRecent;
    std::size_t m_keptBytes = 0;
    platform::HeldMemoryShare m_share;
};
