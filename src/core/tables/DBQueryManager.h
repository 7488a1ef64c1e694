#pragma once
// The one owner of the seven settings tables, shared with the plug-ins
// through the registry of shared service objects. A table is read and
// decrypted the first time it is asked for and served from memory after.
// Used on the UI thread (and by the first caller of a table) without locks.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/tables/QueryBase.h"
#include "core/tables/SettingsTableReader.h"
#include "core/text/StringUtil.h"
#include "platform/string/String.h"

namespace dbquery {

class CDBQueryManager {
public:
    // Registers the seven tables; reads nothing.
    CDBQueryManager();

    // Enters a table of type TQuery for the file; a second registration of
    // the same type is discarded.
    template <typename TQuery>
    void Register(std::string fileName);

    // The table, loaded on first use; empty when TQuery is not registered.
    template <typename TQuery>
    std::shared_ptr<TQuery> GetQuery();

    // Drops the table's records and reads its file again.
    template <typename TQuery>
    void ReloadQuery();

    // The value of record id of "Param.ini"; null when there is none. Valid
    // while the manager holds the table.
    const CString* GetParam(unsigned int id);

private:
    template <typename TQuery>
    std::shared_ptr<TQuery> FindQuery() const;
    template <typename TQuery>
    void LoadQuery(const std::shared_ptr<TQuery>& query);
    // What reading a file reuses from line to line.
    struct LineBuffers {
        FieldQueue fields;
        std::vector<std::string_view> pieces;
        std::string unescaped;
    };
    // Reads the first line of text; gives its length (without the LF).
    template <typename TQuery>
    std::size_t ParseQueryLine(TQuery& query, std::string_view text, int lineNumber, LineBuffers& buffers);

    // Tables by the decorated name of their class, so that a plug-in built
    // with the same declarations meets the same table.
    std::map<std::string, std::shared_ptr<IQuery>> m_mapQueries;
};

// Full path of a table file under the program folder's SYS\UPDATE.
std::string MakeTablePath(const std::string& fileName);

// The line checks before a record is read. A line that fails one is skipped:
// an empty line silently, a short one with a warning naming the file and
// line. Bytes that are not UTF-8 skip nothing: a text field holding them
// reads them as U+FFFD.
enum class TableLineCheck { Usable, Empty, TooFewFields };
TableLineCheck CheckTableLine(std::string_view line, std::size_t fieldCount, std::size_t neededFields);
void LogSkippedTableLine(const std::string& fileName, int lineNumber, TableLineCheck reason);

template <typename TQuery>
void CDBQueryManager::Register(std::string fileName) {
    m_mapQueries.try_emplace(typeid(TQuery).name(), std::make_shared<TQuery>(std::move(fileName)));
}

template <typename TQuery>
std::shared_ptr<TQuery> CDBQueryManager::FindQuery() const {
    const auto found = m_mapQueries.find(typeid(TQuery).name());
    if (found == m_mapQueries.end()) {
        return nullptr;
    }
    return std::static_pointer_cast<TQuery>(found->second);
}

template <typename TQuery>
std::shared_ptr<TQuery> CDBQueryManager::GetQuery() {
    std::shared_ptr<TQuery> query = FindQuery<TQuery>();
    if (query && !query->m_bLoaded) {
        LoadQuery(query);
    }
    return query;
}

template <typename TQuery>
void CDBQueryManager::ReloadQuery() {
    const std::shared_ptr<TQuery> query = FindQuery<TQuery>();
    if (query) {
        query->clear();
        LoadQuery(query);
    }
}

template <typename TQuery>
void CDBQueryManager::LoadQuery(const std::shared_ptr<TQuery>& query) {
    const std::string text = ReadEncryptedFile(MakeTablePath(query->m_strFileName));
    const std::string_view rest(text);
    if constexpr (requires(TQuery & table) { table.BeginLoad(); }) {
        query->BeginLoad();
    }
    LineBuffers buffers;
    int lineNumber = 0;
    // Lines end at LF; a last line without one counts, a final LF adds none.
    std::size_t start = 0;
    while (start < rest.size()) {
        start += ParseQueryLine(*query, rest.substr(start), ++lineNumber, buffers) + 1;
    }
    ClearFields(buffers.fields);
    query->m_bLoaded = true;
}

template <typename TQuery>
std::size_t CDBQueryManager::ParseQueryLine(TQuery& query, std::string_view text, int lineNumber,
                                            LineBuffers& buffers) {
    std::vector<std::string_view>& pieces = buffers.pieces;
    const TableLineScan scan = ScanTableLine(text, '|', pieces);
    const std::string_view line = text.substr(0, scan.length);
    const TableLineCheck check = CheckTableLine(line, pieces.size(), TQuery::kLineFields);
    if (check != TableLineCheck::Usable) {
        LogSkippedTableLine(query.m_strFileName, lineNumber, check);
        return scan.length;
    }
    const unsigned int key = static_cast<unsigned int>(TableAtoi(pieces.front()));
    typename TQuery::Record record = [&] {
        if constexpr (requires(LineFields& lineFields) { query.ParseLine(lineFields); }) {
            // The line's own reader decodes text as the scan found it: valid.
            if (scan.validUtf8) {
                LineFields lineFields(pieces, scan.escapedPieces, buffers.unescaped);
                return query.ParseLine(lineFields);
            }
        }
        FieldQueue& fields = buffers.fields;
        ClearFields(fields);  // what an earlier record left unread
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            PushField(fields, pieces[i], (scan.escapedPieces & TableLineScan::PieceBit(i)) != 0);
        }
        return query.ParseRecord(fields);
    }();
    // Keys usually ascend, so the end is the place to look first; the first
    // line with a key wins either way.
    query.try_emplace(query.end(), key, std::move(record));
    return scan.length;
}

}  // namespace dbquery
