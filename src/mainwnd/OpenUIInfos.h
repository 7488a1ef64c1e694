#pragma once
// The window-open descriptors of the functions that open with a tab, mode
// or list: one class per kind of function window, each adding only its own
// members to COpenUIBaseInfo. The shell builds them from the function
// dictionary and never reads them back; the quote plug-in reads them.

#include <memory>
#include <vector>

#include "core/tables/OpenUIBaseInfo.h"

class COpenChiptrendRankingInfo : public COpenUIBaseInfo {  // 108
public:
    ~COpenChiptrendRankingInfo() override = default;
    CString m_strFirst;
    CString m_strSecond;
};

class COpenForeignMoneyInfo : public COpenUIBaseInfo {  // 200
public:
    ~COpenForeignMoneyInfo() override = default;
    CString m_strParam;
};

class COpenClassStockInfo : public COpenUIBaseInfo {  // 302
public:
    ~COpenClassStockInfo() override = default;
    int m_nClass = 0;
    CString m_strParam;
};

class COpenHotQuatosInfo : public COpenUIBaseInfo {  // 303
public:
    ~COpenHotQuatosInfo() override = default;
    CString m_strParam;
};

class COpenAfterQuatosInfo : public COpenUIBaseInfo {  // 304
public:
    ~COpenAfterQuatosInfo() override = default;
    std::vector<CString> m_vecParams;
};

class COpenCompositeQuotesInfo : public COpenUIBaseInfo {  // 401
public:
    ~COpenCompositeQuotesInfo() override = default;
    CString m_strFirst;
    CString m_strSecond;
    CString m_strThird;
};

class COpenNewsCatInfo : public COpenUIBaseInfo {  // 601
public:
    ~COpenNewsCatInfo() override = default;
    CString m_strParam;
};

class COpenMainForceTrackingInfo : public COpenUIBaseInfo {  // 1002
public:
    ~COpenMainForceTrackingInfo() override = default;
    CString m_strParam;
};

class COpenQuotesInfo : public COpenUIBaseInfo {  // 1201
public:
    ~COpenQuotesInfo() override = default;
    int m_nMode = 1;
};

class COpenInstantInfo : public COpenUIBaseInfo {  // 1203
public:
    ~COpenInstantInfo() override = default;
    int m_nMode = 2;
};

class COpenChartHistoryInfo : public COpenUIBaseInfo {  // 1206
public:
    ~COpenChartHistoryInfo() override = default;
    int m_nFirst = 1;
    int m_nSecond = 0;
};

class COpenAAPVInfo : public COpenUIBaseInfo {  // 1301
public:
    ~COpenAAPVInfo() override = default;
    CString m_strParam;
};

class COpenDiagnosisInfo : public COpenUIBaseInfo {  // 1306
public:
    ~COpenDiagnosisInfo() override = default;
    int m_nTab = 0;
};

class COpenAADSWhoInfo : public COpenUIBaseInfo {  // 1309
public:
    ~COpenAADSWhoInfo() override = default;
    CString m_strParam;
};

class COpenSTKChipInfo : public COpenUIBaseInfo {  // 1401
public:
    ~COpenSTKChipInfo() override = default;
    CString m_strTabTitle;     // by parameter 1
    CString m_strSubTabTitle;  // "股東均張" when parameter 2 is 2
};

class COpenSTKFinanceInfo : public COpenUIBaseInfo {  // 1402
public:
    ~COpenSTKFinanceInfo() override = default;
    int m_nTabIndex = 0;
    CString m_strFirst;
    CString m_strSecond;  // "週轉率" when parameter 3 is "1"
};

class COpenSTKInfoInfo : public COpenUIBaseInfo {  // 1403
public:
    ~COpenSTKInfoInfo() override = default;
    CString m_strFirst;
    CString m_strSecond;
    CString m_strThird;  // the whole parameter text
};

class COpenStockSelectAIInfo : public COpenUIBaseInfo {  // 1501
public:
    ~COpenStockSelectAIInfo() override = default;
    std::vector<CString> m_vecParams;
};

class COpenNewStockWinnerInfo : public COpenUIBaseInfo {  // 1502
public:
    ~COpenNewStockWinnerInfo() override = default;
    std::vector<CString> m_vecParams;
};

class COpenCustomServiceInfo : public COpenUIBaseInfo {  // 9801
public:
    ~COpenCustomServiceInfo() override = default;
    CString m_strParam;
};

// 9802: built by the assistant launcher, not from the dictionary.
class COpenAIBotInfo : public COpenUIBaseInfo {
public:
    ~COpenAIBotInfo() override = default;
    int m_nValue = 0;
};

// The descriptor of a function id filled from the dictionary entry's
// parameter text ("a;b;c"); a plain COpenUIBaseInfo for an id without a
// class of its own. Set as the function dictionary's builder at start-up.
std::shared_ptr<COpenUIBaseInfo> MakeOpenUIInfo(int functionId, const CString& parameterText);
