/*
 * Gives widget tests a known set of colours and parameters and ways to read back the pixels they
 * lead to. Each token's colours are computed from its position in one list; the set-up writes them
 * into an encrypted colour table, and TokenColor computes the same values for the expectations.
 * Tables pass through process-wide singletons, so every table write has to be followed by a
 * reload, and the tear-down empties them again.
 */
#include "support/StyledWidgetsKit.h"

#include <cstdio>

#include "core/centres/ColorCenter.h"
#include "core/centres/SingletonManager.h"
#include "core/crypto/SettingsTableKey.h"
#include "core/tables/ColorQuery.h"
#include "core/tables/DBQueryManager.h"
#include "core/tables/ParamQuery.h"
#include "core/tables/SettingsTableReader.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "ui/controls/DuiButton.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"
#include "ui/widgets/DuiStyledButton.h"

namespace testsupport {

namespace {

// Index 0 gives red 40, green 200, blue 90, that is 0xFF28C85A. The last index in the list, 34,
// gives 210, 98, 158. From index 44 red would be 260 and no longer fit its byte, so the steps must
// change before the list grows that far.
std::uint32_t StandardColor(std::size_t i) {
    const auto n = static_cast<std::uint32_t>(i);
    return 0xFF000000u | ((40 + n * 5) << 16) | ((200 - n * 3) << 8) | (90 + n * 2);
}

// Index 0 gives 0xFFDC3CA0. At index 20, the Button/Tag/Actived token, red and green are 140 in
// both themes and only blue differs, 120 here against 130, so a comparison with a tolerance of 10
// or more cannot tell the themes apart there.
std::uint32_t LightColor(std::size_t i) {
    const auto n = static_cast<std::uint32_t>(i);
    return 0xFF000000u | ((220 - n * 4) << 16) | ((60 + n * 4) << 8) | (160 - n * 2);
}

// Drops the alpha byte: 0xFF28C85A becomes "28C85A". Six digits and the terminator fit the
// eight-byte buffer.
std::string Hex(std::uint32_t argb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", argb & 0xFFFFFFu);
    return text;
}

void WriteTable(ToolkitProgramFolder& folder, const std::string& name, const std::string& plain) {
    const SettingsTableKey key = DefaultSettingsTableKey();
    folder.Write("SYS/UPDATE/" + name, dbquery::AesCbcEncrypt(plain, key.key, key.iv));
}

// The colour centre is loaded last, after both queries have been read again.
void ReloadTables() {
    auto tables = CSingletonManager::GetInstance<dbquery::CDBQueryManager>();
    tables->ReloadQuery<dbquery::CColorQuery>();
    tables->ReloadQuery<dbquery::CParamQuery>();
    GetColorCenter().Load();
}

}  // namespace

// The position of a token decides its colours and its row number, so inserting one in the middle
// changes the colours of all that follow.
const std::vector<std::wstring>& StyledTokens() {
    static const std::vector<std::wstring> tokens = {
        L"標誌 Icon/Default",
        L"標誌 Icon/Hover",
        L"標誌 Icon/Focused",
        L"標誌 Icon/Disabled",
        L"標誌 Icon/Disabled_reverse",
        L"標誌 Icon/On_Primary",
        L"按鈕 Button/Blue/Default",
        L"按鈕 Button/Blue/Hover",
        L"按鈕 Button/Blue/Actived",
        L"按鈕 Button/Blue/Disabled",
        L"按鈕 Button/Gray/Default",
        L"按鈕 Button/Gray/Hover",
        L"按鈕 Button/Gray/Actived",
        L"按鈕 Button/Gray/Disabled",
        L"按鈕 Button/Delete/Default",
        L"按鈕 Button/Delete/Hover",
        L"按鈕 Button/Delete/Actived",
        L"按鈕 Button/Delete/Disabled",
        L"按鈕 Button/Tag/Default",
        L"按鈕 Button/Tag/Hover",
        L"按鈕 Button/Tag/Actived",
        L"按鈕 Button/Tag/Disabled",
        L"按鈕 Button/TextButton/Default",
        L"按鈕 Button/TextButton/Hover",
        L"按鈕 Button/TextButton/Disabled",
        L"按鈕 Button/TextButton/Hover_Background",
        L"按鈕 Button/TextButton/Actived_Background",
        L"文字 Text/Default",
        L"文字 Text/Blue",
        L"文字 Text/On_primary",
        L"文字 Text/Yellow",
        L"文字 Text/Default_reverse",
        L"文字 Text/Gray",
        L"外框 Outline/Outline_1",
        L"背景 Background/Background_1",
    };
    return tokens;
}

// Any theme other than the light one gets the standard colour. An unknown token gives 0, which
// cannot be mistaken for a generated colour because those all have alpha FF.
std::uint32_t TokenColor(const std::wstring& token, int theme) {
    const auto& tokens = StyledTokens();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == token) {
            return theme == CColorCenter::kLightTheme ? LightColor(i) : StandardColor(i);
        }
    }
    return 0;
}

std::string DefaultStyledParams() {
    return "5|0.6\n6|0.4\n9|" + std::string("FF1E88E5") +
           "\n10|FFF0C040\n11|FF60D090\n12|FF202020\n13|FFB4B4B4\n";
}

// Compares the four bytes, alpha included, one by one, and the tolerance itself still passes: 0x80
// against 0x8A is near with a tolerance of 10 but not with 9.
bool NearColor(std::uint32_t pixel, std::uint32_t expected, int tolerance) {
    for (int shift : {0, 8, 16, 24}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance) {
            return false;
        }
    }
    return true;
}

void StyledWidgetTest::SetUp() {
    ControlWindowTest::SetUp();
    std::string colors;
    const auto& tokens = StyledTokens();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Rows are numbered from 1 while the token index starts at 0, so the first row begins
        // "1|28C85A|DC3CA0|".
        colors += std::to_string(i + 1) + "|" + Hex(StandardColor(i)) + "|" + Hex(LightColor(i)) + "|" +
                  platform::ToUtf8(tokens[i]) + "\n";
    }
    WriteTable(m_folder, "color.ini", colors);
    WriteTable(m_folder, "Param.ini", DefaultStyledParams());
    ReloadTables();
    SetTheme(CColorCenter::kStandardTheme);
    DuiRegisterApplicationControls();
}

void StyledWidgetTest::TearDown() {
    SetTheme(CColorCenter::kStandardTheme);
    ControlWindowTest::TearDown();
    // Empty tables are loaded so that this test's rows do not stay in the singletons for the next
    // one. m_folder must therefore still be writable after the base class has been torn down.
    WriteTable(m_folder, "color.ini", "");
    WriteTable(m_folder, "Param.ini", "");
    ReloadTables();
}

// Replaces the whole parameter table, so defaults that are not repeated in lines are gone. The
// colours are not reloaded.
void StyledWidgetTest::WriteParams(const std::string& lines) {
    WriteTable(m_folder, "Param.ini", lines);
    CSingletonManager::GetInstance<dbquery::CDBQueryManager>()->ReloadQuery<dbquery::CParamQuery>();
}

void StyledWidgetTest::SetTheme(int theme) {
    GetColorCenter().m_nTheme = theme;
}

// GetStrip is called for its effect on the button, and its result is not needed. Other kinds of
// control are only cast, and the result is null for one that is not a CControlBaseFont.
CControlBaseFont* StyledWidgetTest::WithStrip(CControlBase* button) {
    if (auto* styled = dynamic_cast<CDuiStyledButton*>(button)) {
        styled->GetStrip();
    }
    return dynamic_cast<CControlBaseFont*>(button);
}

std::uint32_t StyledWidgetTest::StripPixel(CControlBase* button, int state, int x, int y) {
    CControlBaseFont* font = WithStrip(button);
    if (font == nullptr || font->GetImage() == nullptr) {
        return 0;
    }
    auto* strip = static_cast<Gdiplus::Bitmap*>(font->GetImage());
    Gdiplus::Color color;
    // The states lie side by side in one image: with a frame width of 80, state 2 and x 5 read
    // column 165. A position outside the bitmap gives 0, as a missing strip does.
    if (strip->GetPixel(state * font->GetFrameWidth() + x, y, &color) != Gdiplus::Ok) {
        return 0;
    }
    return color.GetValue();
}

std::uint32_t StyledWidgetTest::Painted(CControlBase* control, int x, int y) {
    // White is filled in first, so nothing of an earlier control remains and a pixel the control
    // leaves alone reads 0xFFFFFFFF.
    m_canvas.Fill(0xFFFFFFFFu);
    Paint(control, m_canvas);
    return m_canvas.At(x, y);
}

}  // namespace testsupport
