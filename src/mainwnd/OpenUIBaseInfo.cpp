#include "mainwnd/OpenUIBaseInfo.h"

#include <memory>

#include "app/FunctionDicQuery.h"

// Every function id gets the plain descriptor until the per-function
// descriptors exist.
int dbquery::CFunctionDicQuery::CreateOpenInfo(int, const CString&, CFunctionDicItem& item) {
    item.m_spOpenInfo = std::make_shared<COpenUIBaseInfo>();
    return 0;
}
