#pragma once
// The day's active order reports, kept by the trade plug-in. The shell only
// empties it at the daily clearing time, before it asks the trade side to
// query the report history again.

#include <map>
#include <set>

#include "platform/string/String.h"

class CActiveReportCenter {
public:
    std::map<CString, std::set<CString>> m_mapReports;
};
