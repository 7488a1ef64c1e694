/*
 * Holds the tables that turn small numbers into names, the result codes that IsSkipErrorCode tests
 * for, and a few standalone strings. The two arrays are read by position and the two maps by key,
 * so inserting an array entry renumbers those after it, while a map entry can be added anywhere.
 */
#include "core/system/SharedConstants.h"

#include <algorithm>

const CString BehaviorActionNames[10] = {
    L"",
    L"Edit_Favorite",
    L"Add_Favorite",
    L"Del_Favorite",
    L"Font_Bigger",
    L"Font_Smaller",
    L"Report_Field",
    L"Close_Feature",
    L"Adjust_Colume",
    L"Change_Stock",
};

const CString BehaviorActionSources[6] = {
    L"", L"fromRMenu", L"fromButton", L"fromStockLink", L"fromSplitTab", L"fromDragDrop",
};

// The map is const, so operator[] does not compile on it; use find, because at throws for a
// missing key such as 40.
const std::map<int, CString> ServerFunctionNames = {
    {38, L"TradeStrategyDef"},
    {39, L"TradeStrategyRec"},
    {51, L"TradeStrategyKBar"},
    {52, L"TradeStrategyRecords"},
    {63, L"QAChat"},
    {64, L"Feedback"},
    {65, L"GetQAList"},
    {66, L"Horoscope"},
    {67, L"PCNameList"},
};

const std::map<int, CString> FunctionCategoryNames = {
    {1, L"大盤"},      {2, L"國際金融"},  {3, L"證券行情"},  {4, L"綜合報價"},  {5, L"期權行情"},
    {6, L"新聞影音"},  {7, L"權證資訊"},  {8, L"申購競拍"},  {9, L"市場動態"},  {10, L"分析工具"},
    {11, L"個人設定"}, {12, L"即時行情"}, {13, L"個股報價"}, {14, L"個股盤後"}, {15, L"選股專家"},
    {16, L"AI智選"},   {98, L"客戶服務"}, {99, L"操作說明"},
};

const std::vector<CString> SkipErrorCodes = {L"80001"};

bool IsSkipErrorCode(const CString& code) {
    return std::find(SkipErrorCodes.begin(), SkipErrorCodes.end(), code) != SkipErrorCodes.end();
}

CString VersionCode = L"6";

const CString StyledComponentMultiply = L"multiply";
const CString StyledComponentEllipse = L"ellipse";
