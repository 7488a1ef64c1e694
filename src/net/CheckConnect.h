#pragma once
// The connection-status record: which of the operator's servers the start-up
// probes reached, with the masked addresses shown to the user. One instance
// per process; the start-up probes and the main window fill it on the UI
// thread and hand it to the quote plug-in by reference.

#include "platform/string/String.h"

namespace checkconnect {

struct _checkConnect {
    CString m_strMemberServer;  // masked member-centre address in parentheses
    int m_nQuoteConnected = 0;
    CString m_strQuoteServer;  // masked quote-server address in parentheses
    int m_nAiConnected = 0;
    CString m_strAi;
    int m_nTradeConnected = 0;
    CString m_strTradeServer;  // masked trade-server address in parentheses
    int m_nDlvConnected = 0;
    CString m_strDlv;
    CString m_strMuro;        // the first "muro" text
    CString m_strNewsServer;  // host of the first "news_servers" entry
};

// The process's record.
_checkConnect& GetCheckConnect();

}  // namespace checkconnect
