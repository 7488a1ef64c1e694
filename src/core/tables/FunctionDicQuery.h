#pragma once
// "function_dic.ini": the function dictionary, read by the plug-ins. Each
// record names five functions; for each the window-open descriptor is built
// from its function id and parameter text, and a function with a link text
// receives a link id.
// Line: key|name|then five times: name|text|function id|parameters|link

#include <memory>
#include <unordered_set>
#include <vector>

#include "core/tables/QueryBase.h"

class COpenUIBaseInfo;

namespace dbquery {

struct CFunctionDicItem {
    CString m_strName;
    CString m_strText;
    int m_nFunctionId = 0;
    std::shared_ptr<COpenUIBaseInfo> m_spOpenInfo;
    int m_nLinkValue = CFunctionDicItem::kNoLink;  // link id when m_strLink is not empty
    CString m_strLink;

    // The link value of an item without link text; never an allocated id.
    static constexpr int kNoLink = -1;
};

struct CFunctionDicData {
    CString m_strName;
    std::vector<CFunctionDicItem> m_items;  // always five
};

class CFunctionDicQuery : public CQueryBase<CFunctionDicData> {
public:
    static constexpr std::size_t kItemCount = 5;
    static constexpr std::size_t kLineFields = 2 + kItemCount * 5;

    explicit CFunctionDicQuery(std::string fileName);
    ~CFunctionDicQuery() override;

    CFunctionDicData ParseRecord(FieldQueue& fields) override;
    // The same, from the views of one line (how the manager reads the file).
    CFunctionDicData ParseLine(LineFields& fields);

    // A new link id: a freed one when there is one, else the next unused.
    int AllocLinkId();

    // Builds the item's window-open descriptor for the function id from the
    // parameter text and stores it in the item. Returns 0.
    static int CreateOpenInfo(int functionId, const CString& parameterText, CFunctionDicItem& item);

private:
    // Link ids handed out; lives as long as the table, across reloads.
    struct LinkIdPool {
        int m_nNextId = 0;
        std::unordered_set<int> m_setFree;
        // The ids handed out, by id: they are dense from 0, so a bitmap
        // holds the set without a node per id.
        std::vector<bool> m_setUsed;
    };

    template <typename Fields>
    CFunctionDicData ReadRecord(Fields& fields);
    // parameterText: the caller's, reused from item to item.
    template <typename Fields>
    CFunctionDicItem ParseItem(Fields& fields, CString& parameterText);

    std::unique_ptr<LinkIdPool> m_pLinkIds;
};

}  // namespace dbquery
