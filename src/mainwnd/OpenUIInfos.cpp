/*
 * Turns a function id and its semicolon-separated parameter text into the window-open descriptor
 * for that function. MakeOpenUIInfo splits the text once and switches on the id; the helpers build
 * the descriptors that take the whole text, the full parameter list, or parameters at fixed
 * positions. Each call makes a new object and keeps no state, and parameters beyond those a
 * descriptor has room for are dropped without an error.
 */
#include "mainwnd/OpenUIInfos.h"

#include "core/text/StringUtil.h"
#include "platform/string/Numeric.h"

namespace {

using Params = std::vector<CString>;

// _wtoi stops at the first character that is not part of the number, so "12a" gives 12, and a text
// without a number gives 0, which callers cannot tell from a real 0.
int Number(const CString& text) {
    return _wtoi(text.GetString());
}

// Info must have an m_strParam member. The text is stored unsplit, so "a;b" arrives with its
// semicolon.
template <typename Info>
std::shared_ptr<COpenUIBaseInfo> WithWholeText(const CString& text) {
    auto info = std::make_shared<Info>();
    info->m_strParam = text;
    return info;
}

template <typename Info>
std::shared_ptr<COpenUIBaseInfo> WithAllParams(const Params& params) {
    auto info = std::make_shared<Info>();
    info->m_vecParams = params;
    return info;
}

// Value 2 has no title and gives the empty text, as does 0, the result for a parameter that is not
// a number.
const wchar_t* ChipTabTitle(int value) {
    switch (value) {
        case 1:
            return L"券商分點";
        case 3:
            return L"三大法人";
        case 4:
            return L"資券當沖";
        case 5:
            return L"主力進出";
        case 6:
            return L"集保大戶";
        default:
            return L"";
    }
}

std::shared_ptr<COpenUIBaseInfo> MakeChiptrendRanking(const Params& params) {
    auto info = std::make_shared<COpenChiptrendRankingInfo>();
    // Both or neither: with one or three parameters the two texts stay empty.
    if (params.size() == 2) {
        info->m_strFirst = params[0];
        info->m_strSecond = params[1];
    }
    return info;
}

std::shared_ptr<COpenUIBaseInfo> MakeClassStock(const Params& params) {
    auto info = std::make_shared<COpenClassStockInfo>();
    if (!params.empty()) {
        info->m_nClass = Number(params[0]);
    }
    if (params.size() >= 2) {
        info->m_strParam = params[1];
    }
    return info;
}

std::shared_ptr<COpenUIBaseInfo> MakeCompositeQuotes(const Params& params) {
    auto info = std::make_shared<COpenCompositeQuotesInfo>();
    // The table points into the new descriptor, so the loop can fill the members by position:
    // "a;b" sets the first two and leaves the third empty.
    CString* targets[] = {&info->m_strFirst, &info->m_strSecond, &info->m_strThird};
    for (std::size_t i = 0; i < 3 && i < params.size(); ++i) {
        *targets[i] = params[i];
    }
    return info;
}

std::shared_ptr<COpenUIBaseInfo> MakeChartHistory(const Params& params) {
    auto info = std::make_shared<COpenChartHistoryInfo>();
    // Any count other than two keeps the class defaults, 1 and 0.
    if (params.size() == 2) {
        info->m_nFirst = Number(params[0]);
        info->m_nSecond = Number(params[1]);
    }
    return info;
}

std::shared_ptr<COpenUIBaseInfo> MakeStkChip(const Params& params) {
    auto info = std::make_shared<COpenSTKChipInfo>();
    if (!params.empty()) {
        info->m_strTabTitle = ChipTabTitle(Number(params[0]));
    }
    // The sub-tab does not depend on the first parameter: "3;2" sets both titles, while "2;2" sets
    // only this one.
    if (params.size() >= 2 && Number(params[1]) == 2) {
        info->m_strSubTabTitle = L"股東均張";
    }
    return info;
}

std::shared_ptr<COpenUIBaseInfo> MakeStkFinance(const Params& params) {
    auto info = std::make_shared<COpenSTKFinanceInfo>();
    if (!params.empty()) {
        const int tab = Number(params[0]);
        // A tab outside 0 to 6 is ignored, so "9" leaves index 0.
        if (tab >= 0 && tab <= 6) {
            info->m_nTabIndex = tab;
        }
    }
    if (params.size() >= 2) {
        info->m_strFirst = params[1];
    }
    // This compares text, not a number: "01" does not match, though it would through Number.
    if (params.size() >= 3 && params[2] == L"1") {
        info->m_strSecond = L"週轉率";
    }
    return info;
}

}  // namespace

// The result is never null, since an id without a case still gets the base descriptor.
std::shared_ptr<COpenUIBaseInfo> MakeOpenUIInfo(int functionId, const CString& text) {
    const Params params = SplitCString(text, L";", 0);
    switch (functionId) {
        case 108:
            return MakeChiptrendRanking(params);
        case 200:
            return WithWholeText<COpenForeignMoneyInfo>(text);
        case 302:
            return MakeClassStock(params);
        case 303:
            return WithWholeText<COpenHotQuatosInfo>(text);
        case 304:
            return WithAllParams<COpenAfterQuatosInfo>(params);
        case 401:
            return MakeCompositeQuotes(params);
        case 601:
            return WithWholeText<COpenNewsCatInfo>(text);
        case 1002:
            return WithWholeText<COpenMainForceTrackingInfo>(text);
        case 1201: {
            auto info = std::make_shared<COpenQuotesInfo>();
            // The unsplit text is converted, so "2;5" gives 2, the number before the first
            // semicolon.
            info->m_nMode = Number(text);
            return info;
        }
        case 1203: {
            auto info = std::make_shared<COpenInstantInfo>();
            info->m_nMode = Number(text);
            return info;
        }
        case 1206:
            return MakeChartHistory(params);
        case 1301:
            return WithWholeText<COpenAAPVInfo>(text);
        case 1306: {
            auto info = std::make_shared<COpenDiagnosisInfo>();
            info->m_nTab = Number(text);
            return info;
        }
        case 1309:
            return WithWholeText<COpenAADSWhoInfo>(text);
        case 1401:
            return MakeStkChip(params);
        case 1402:
            return MakeStkFinance(params);
        case 1403: {
            auto info = std::make_shared<COpenSTKInfoInfo>();
            info->m_strThird = text;
            return info;
        }
        case 1501:
            return WithAllParams<COpenStockSelectAIInfo>(params);
        case 1502:
            return WithAllParams<COpenNewStockWinnerInfo>(params);
        case 9801:
            return WithWholeText<COpenCustomServiceInfo>(text);
        default:
            return std::make_shared<COpenUIBaseInfo>();
    }
}
