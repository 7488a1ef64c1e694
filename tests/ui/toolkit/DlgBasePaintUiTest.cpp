// Dialog painting and background, and the frame: resize zones, layering,
// size limits.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include <filesystem>
#include <string>

#include "../../support/ControlTestDoubles.h"
#include "../../support/HeadlessTest.h"
#include "../../support/MadeUpImages.h"
#include "core/centres/ColorCenter.h"
#include "platform/gdiplus/DecodedPicture.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/ColourProbes.h"
#include "support/InlineLayout.h"
#include "support/ToolkitProgramFolder.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::Inline;
using testsupport::Rgb;

namespace {

// A dialog with its frame and painting reachable from the tests.
class OpenDialog : public CDlgBase {
public:
    using CDlgBase::CDlgBase;
    using CDlgBase::OnGetMinMaxInfo;
    using CDlgBase::OnNcHitTest;
};

// Every test runs on a screen of 1920 by 1080 with its own program folder and DuiSystem. Tests
// open dialogs from inline layouts with Open and read painted colours with ClientPixel.
class DlgBasePaintUiTest : public testsupport::HeadlessTest {
protected:
    // The base set-up comes first because Display() is used right after it. The files are written
    // before the DuiSystem is made, so the resource list and the pictures are there whenever it
    // looks for them.
    void SetUp() override {
        HeadlessTest::SetUp();
        Display().SetScreen(1920, 1080);
        // The work area is 40 pixels shorter than the screen, so a test can tell which of the two
        // a size was taken from: 1040 or 1080.
        Display().SetWorkArea(RECT{0, 0, 1920, 1040});
        // Maps the name SKIN_PIC_0 to a file. Dialogs that give neither a usable "crbk" nor a
        // "bkimg" show this picture.
        m_folder.Write("xml/resource.xml",
                       "<?xml version=\"1.0\"?><root>"
                       "<res type=\"img\" name=\"SKIN_PIC_0\" file=\"skins\\pic0.png\"/>"
                       "</root>");
        // A picture with a red left half and a blue right half.
        m_folder.Write("skins/pic0.png", test::AsString(test::MakePng(300, 200, [](int x, int) {
                           // Colours are 0xAARRGGBB. Columns 0 to 149 are red and 150 to 299 blue,
                           // so the average is about 127 red, 0 green and 127 blue.
                           return x < 150 ? 0xFFFF0000u : 0xFF0000FFu;
                       })));
        m_folder.Write("skins/narrow.png", test::AsString(test::MakeSolidPng(50, 40, 0xFF00FF00u)));
        // The pointer is not kept, since the tests reach the system through static functions of
        // DuiSystem.
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    // Undoes SetUp in reverse order: the dialogs and handlers are cleared while the base fixture
    // is still up.
    void TearDown() override {
        DuiSystem::ClearDialogsAndHandlers();
        HeadlessTest::TearDown();
    }

    // Makes a modeless dialog from a layout, registers it with DuiSystem and returns it once its
    // queued messages have run. The layout and the modeless flag must be set before Create, which
    // builds the window from them. Callers only use the pointer and never delete it.
    OpenDialog* Open(const std::wstring& dlg) {
        auto* dialog = new OpenDialog(102, nullptr, 1);
        dialog->SetXmlContent(Inline(dlg));
        dialog->SetModeless(TRUE);
        DuiSystem::AddDuiDialog(dialog);
        EXPECT_TRUE(dialog->Create(102));
        Display().RunUntilIdle();
        return dialog;
    }
    // Gives the colour as 0xRRGGBB. UpdateWindow makes a pending paint happen at once, so the
    // capture does not show an older state. A COLORREF holds red in its lowest byte, so it cannot
    // be compared with this value directly.
    std::uint32_t ClientPixel(CDlgBase* dialog, int x, int y) {
        UpdateWindow(dialog->GetSafeHwnd());
        return Rgb(Display().Capture(dialog->GetSafeHwnd()).Pixel(x, y));
    }

    ToolkitProgramFolder m_folder;
};

// All three spellings name the same colour: 0x33 is 51, 0x66 is 102 and 0x99 is 153.
TEST_F(DlgBasePaintUiTest, BackgroundColourFillsTheDialog) {
    // Hexadecimal RRGGBB, or decimal red, green, blue (and an alpha not used).
    for (const wchar_t* colour : {L"336699", L"51,102,153", L"51,102,153,128"}) {
        CDlgBase* dialog =
            Open(std::wstring(L"<dlg width=\"200\" height=\"100\" crbk=\"") + colour + L"\"/>");
        // Readiness is about a background picture. A dialog filled with a plain colour has none,
        // so false is the right answer here although the dialog paints properly.
        EXPECT_FALSE(dialog->IsBackgroundReady());
        EXPECT_EQ(dialog->GetFillColor(), RGB(0x33, 0x66, 0x99)) << platform::ToUtf8(colour);
        EXPECT_EQ(ClientPixel(dialog, 100, 50), 0x336699u) << platform::ToUtf8(colour);
    }
}

// What is left of a layout file once its XML declaration is taken off.
std::wstring ShippedLayoutBody(const char* file) {
    // The path is joined from adjacent string literals at compile time. A file that cannot be
    // opened gives an empty string and no error, so the caller has to check the content.
    std::ifstream in(std::string(LUMORA_TEST_FIXTURES "/../../res/ui/QX/xml/") + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    const std::size_t declarationEnd = body.find("?>");
    // rfind with position 0 only matches at the very start, so a "<?xml" further in is left alone.
    // For <?xml version="1.0"?> the end mark is found at 19, and erasing 19 + 2 characters takes
    // the mark away too.
    if (body.rfind("<?xml", 0) == 0 && declarationEnd != std::string::npos) {
        body.erase(0, declarationEnd + 2);
    }
    return platform::FromUtf8(body);
}

TEST_F(DlgBasePaintUiTest, DialogsWithNoAreaPaintNothingAndLive) {
    const std::wstring menu = ShippedLayoutBody("menu_tray.xml");
    // Stops the test if the menu layout could not be read. Otherwise the last case would run on an
    // empty string and prove nothing about menus.
    ASSERT_NE(menu.find(L"<menu"), std::wstring::npos);
    for (const std::wstring& layout : {std::wstring(L"<dlg width=\"0\" height=\"100\" crbk=\"336699\"/>"),
                                       std::wstring(L"<dlg width=\"200\" height=\"0\" crbk=\"336699\"/>"),
                                       std::wstring(L"<dlg width=\"0\" height=\"0\"><body><button name=\"b\" "
                                                    L"pos=\"0,0,50,20\"/></body></dlg>"),
                                       menu}) {
        // The first 60 characters are enough to tell the layouts apart in a failure message.
        SCOPED_TRACE(platform::ToUtf8(layout).substr(0, 60));
        CDlgBase* dialog = Open(layout);
        const HWND hwnd = dialog->GetSafeHwnd();
        ASSERT_NE(hwnd, nullptr);
        dialog->ShowWindow(SW_SHOW);
        InvalidateRect(hwnd, nullptr, TRUE);
        // Sent directly because a window with no area has no update region, so UpdateWindow would
        // never call its paint handler. This way the drawing code does run with a width or height
        // of zero.
        SendMessageW(hwnd, WM_PAINT, 0, 0);
        Display().RunUntilIdle();
        EXPECT_TRUE(IsWindow(hwnd));
    }
}

TEST_F(DlgBasePaintUiTest, PictureFadesIntoItsAverageColour) {
    // No "crbk", no skin handler: the default picture SKIN_PIC_0.
    CDlgBase* dialog = Open(L"<dlg width=\"1000\" height=\"700\"/>");
    // The size checks below mean nothing without a loaded picture, so the test ends here if there
    // is none.
    ASSERT_TRUE(dialog->IsBackgroundReady());
    EXPECT_EQ(dialog->GetBackgroundSize().cx, 300);
    EXPECT_EQ(dialog->GetFadeSize().cx, 100);
    EXPECT_EQ(dialog->GetFadeSize().cy, 100);
    // Average of half red, half blue.
    const COLORREF fill = dialog->GetFillColor();
    // Half of 255 is 127.5, so a tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(GetRValue(fill), 127, 1);
    EXPECT_NEAR(GetBValue(fill), 127, 1);
    EXPECT_EQ(GetGValue(fill), 0);
    EXPECT_EQ(ClientPixel(dialog, 10, 10), 0xFF0000u);   // the picture itself
    // Column 180 is past the colour change at 150 and still before the fade, which takes up the
    // last 100 of the 300 columns and so begins at 200.
    EXPECT_EQ(ClientPixel(dialog, 180, 10), 0x0000FFu);  // right half, before the fade
    // This point lies outside the 300 by 200 picture, so only the fill shows. The COLORREF is put
    // back together in red, green, blue order; green is left out because it was just found to be
    // 0.
    EXPECT_EQ(ClientPixel(dialog, 600, 500), Rgb(0xFF000000u | (GetRValue(fill) << 16) | GetBValue(fill)));
    // Inside the right fade the blue fades towards the fill colour.
    const std::uint32_t faded = ClientPixel(dialog, 290, 50);
    // Column 290 is deep in the right fade, and row 50 is above the bottom fade, which begins at
    // 100. On the way from 0x0000FF to about 0x7F007F red must rise and blue must fall. The wide
    // bounds do not tie the test to an exact curve.
    EXPECT_GT(faded >> 16, 0x10u);
    EXPECT_LT(faded & 0xFF, 0xF0u);

    // The capture goes into the folder above the program folder, where it can be looked at after
    // the run. Only the success of writing it is checked.
    const std::string path =
        (std::filesystem::path(LUMORA_PROGRAM_DIR).parent_path() / "DialogBackground.png").string();
    EXPECT_TRUE(Display().CaptureToPng(dialog->GetSafeHwnd(), path));
}

TEST_F(DlgBasePaintUiTest, FadeSizesFollowThePictureWidth) {
    struct Case {
        std::wstring dlg;
        int fadeX;
        int fadeY;
    };
    // Each direction is decided by itself. The first picture is 300 by 200, so a width of 303
    // leaves 3 pixels and fades, while a height of 202 leaves 2 and does not. The narrow picture
    // fills its dialog's height of 40 exactly, and its fade of 48 is two less than its width.
    const Case cases[] = {
        {L"<dlg width=\"302\" height=\"202\" bkimg=\"skins\\pic0.png\"/>", 0, 0},    // exactly 2 px smaller
        {L"<dlg width=\"303\" height=\"202\" bkimg=\"skins\\pic0.png\"/>", 100, 0},  // 3 px: fades
        {L"<dlg width=\"600\" height=\"40\" bkimg=\"skins\\narrow.png\"/>", 48, 0},  // 50 wide: 48
    };
    for (const Case& c : cases) {
        CDlgBase* dialog = Open(c.dlg);
        EXPECT_EQ(dialog->GetFadeSize().cx, c.fadeX) << platform::ToUtf8(c.dlg);
        EXPECT_EQ(dialog->GetFadeSize().cy, c.fadeY) << platform::ToUtf8(c.dlg);
    }
}

// A background picture larger than its windows is decoded once for all of
// them and shows as ever (laid over black), also where a window grows past
// what it showed first.
TEST_F(DlgBasePaintUiTest, ALargeBackgroundIsDecodedOnceForEveryWindowAndShowsAsEver) {
    // Opaque shades on the left, half-transparent white on the right.
    m_folder.Write("skins/wide.png", test::AsString(test::MakePng(600, 400, [](int x, int y) {
                       // On the left, red is the column and green the row, both modulo 256, so
                       // each probe shows that the right part of the picture was drawn. On the
                       // right, alpha 0x80 shows whether the picture was laid over black.
                       return x < 300 ? 0xFF000000u | static_cast<std::uint32_t>(x % 256) << 16 |
                                            static_cast<std::uint32_t>(y % 256) << 8
                                      : 0x80FFFFFFu;
                   })));
    struct Probe {
        int x;
        int y;
        std::uint32_t rgb;
    };
    // Both points lie in the first 200 by 100 pixels: (10, 20) gives 0x0A and 0x14, and the last
    // visible pixel (199, 99) gives 0xC7 and 0x63.
    const Probe shownFirst[] = {{10, 20, 0x0A1400u}, {199, 99, 0xC76300u}};
    // These points lie outside the first size. At (299, 250) red is 299 - 256 = 43, or 0x2B, and
    // green is 0xFA. White at alpha 128 over black gives 128, or 0x80, in each channel.
    const Probe grown[] = {{299, 250, 0x2BFA00u}, {450, 300, 0x808080u}, {599, 399, 0x808080u}};
    // The count goes on from whatever was decoded earlier, so only the difference from this value
    // is compared.
    const std::uint64_t decodes = platform::gdiplus::PictureDecodeCount();
    CDlgBase* first = Open(L"<dlg width=\"200\" height=\"100\" bkimg=\"skins\\wide.png\"/>");
    CDlgBase* second = Open(L"<dlg width=\"200\" height=\"100\" bkimg=\"skins\\wide.png\"/>");
    EXPECT_EQ(platform::gdiplus::PictureDecodeCount() - decodes, 1u);
    for (CDlgBase* dialog : {first, second}) {
        ASSERT_TRUE(dialog->IsBackgroundReady());
        EXPECT_EQ(dialog->GetBackgroundSize().cx, 600);
        for (const Probe& probe : shownFirst) {
            EXPECT_EQ(ClientPixel(dialog, probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;
        }
    }
    ::SetWindowPos(second->GetSafeHwnd(), nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    // Only the second window has grown, now to exactly the picture's size, so no fade touches the
    // probes up to (599, 399).
    Display().RunUntilIdle();
    for (const Probe& probe : grown) {
        EXPECT_EQ(ClientPixel(second, probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;
    }
}

// Under the light theme a dialog's background is still read from the file
// its name finds: the default picture and a "bkimg" that have light copies,
// and a picture the user chose under a folder named "skins" that has none.
TEST_F(DlgBasePaintUiTest, ABackgroundFileIsReadAsNamedWhateverTheTheme) {
    // The light copies are yellow and magenta, colours that no case expects, so reading one of
    // them would show at once.
    m_folder.Write("skins_Light/pic0.png", test::AsString(test::MakeSolidPng(300, 200, 0xFFFFFF00u)));
    m_folder.Write("skins_Light/narrow.png", test::AsString(test::MakeSolidPng(50, 40, 0xFFFF00FFu)));
    m_folder.Write("chosen/skins/mine.png", test::AsString(test::MakeSolidPng(60, 50, 0xFF336699u)));
    const std::wstring chosen = m_folder.Win(L"chosen\\skins\\mine.png").GetString();
    // The theme is held in the shared colour centre and would reach later tests. The destructor
    // puts the standard theme back however the test body is left, even by a fatal check.
    struct ThemeScope {
        ThemeScope() { GetColorCenter().m_nTheme = CColorCenter::kLightTheme; }
        ~ThemeScope() { GetColorCenter().m_nTheme = CColorCenter::kStandardTheme; }
    } light;
    struct Case {
        const char* name;
        std::wstring dlg;
        const wchar_t* loaded;  // then given to LoadBackgroundFile, as a choice of the user
        std::uint32_t rgb;
    };
    // The last case starts with a plain colour, so its background can only become ready through
    // LoadBackgroundFile. The pointer from chosen.c_str() is valid as long as "chosen" is alive
    // and unchanged.
    const Case cases[] = {
        {"default picture", L"<dlg width=\"400\" height=\"300\"/>", nullptr, 0xFF0000u},
        {"bkimg", L"<dlg width=\"400\" height=\"300\" bkimg=\"skins\\narrow.png\"/>", nullptr, 0x00FF00u},
        {"bkimg chosen", L"<dlg width=\"400\" height=\"300\" bkimg=\"" + chosen + L"\"/>", nullptr,
         0x336699u},
        {"file chosen", L"<dlg width=\"400\" height=\"300\" crbk=\"102030\"/>", chosen.c_str(), 0x336699u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgBase* dialog = Open(c.dlg);
        if (c.loaded != nullptr) {
            EXPECT_TRUE(dialog->LoadBackgroundFile(c.loaded));
        }
        EXPECT_TRUE(dialog->IsBackgroundReady());
        // A fade cannot change this pixel. In the default picture it begins at column 200, and the
        // small pictures have a single colour, which is also their average.
        EXPECT_EQ(ClientPixel(dialog, 10, 10), c.rgb);
    }
}

// A "crbk" of black counts as no colour given, so the dialog falls back to a picture.
TEST_F(DlgBasePaintUiTest, BlackBackgroundColourAsksTheSkinSettingInstead) {
    CDlgBase* dialog = Open(L"<dlg width=\"400\" height=\"300\" crbk=\"000000\"/>");
    EXPECT_TRUE(dialog->IsBackgroundReady());  // the default picture, not black
}

TEST_F(DlgBasePaintUiTest, RepaintUnderALaterControlRedrawsItToo) {
    CDlgBase* dialog = Open(
        LR"(<dlg width="300" height="200" crbk="101010"><body>
        <button name="under" pos="10,10,110,60"/>
        <button name="over" pos="50,30,150,90"/>
        <button name="apart" pos="200,150,250,190"/>
    </body></dlg>)");
    Display().RunUntilIdle();
    CControlBase* under = dialog->GetControl(L"under");
    CControlBase* over = dialog->GetControl(L"over");
    CControlBase* apart = dialog->GetControl(L"apart");
    // The flags are set by hand so that a cleared flag afterwards proves that the control was
    // served.
    for (CControlBase* control : {under, over, apart}) {
        control->SetUpdate(TRUE);
    }
    // Empties the update region, so that GetUpdateRect below reports only what this repaint
    // request added.
    ValidateRect(dialog->GetSafeHwnd(), nullptr);
    // Only "under" asks for a repaint. Its area overlaps "over" from (50, 30) to (110, 60), and
    // "over" lies on top, so it has to be drawn again as well. "apart" touches neither and keeps
    // its flag.
    dialog->OnControlUpdate(10, 10, 110, 60, TRUE, under);
    dialog->ServeRepaintRequests();  // what the next paint does first
    EXPECT_FALSE(under->GetUpdate());
    EXPECT_FALSE(over->GetUpdate());
    EXPECT_TRUE(apart->GetUpdate());
    RECT invalid{};
    GetUpdateRect(dialog->GetSafeHwnd(), &invalid, FALSE);
    // The union of both controls: left and top come from "under", right and bottom from "over".
    EXPECT_EQ(CRect(invalid), CRect(10, 10, 150, 90));
}

// Pages the calling thread has touched for the first time so far.
long FirstTouchedPages() {
    // RUSAGE_THREAD leaves out the work of other threads. The count of minor page faults only
    // grows, so callers take the difference between two readings.
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Whether the system lays memory that asks for it on large pages.
bool SystemGivesLargePages() {
    // The file marks the active mode with brackets, as in "always [madvise] never". If it cannot
    // be read the line stays empty and the answer is false.
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

#if defined(__SANITIZE_ADDRESS__)
// Compilers announce the sanitizer in two ways, by a macro or through __has_feature. The second
// test is nested because a preprocessor without __has_feature could not parse the call.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A window as large as the screen holds megabytes of pictures (its surface,
// the paint's bitmap, each control's kept picture: 8 MB each at 1,920 x
// 1,040), and its first show touched each of their pages one by one: about
// 2,000 first touches a picture, which cost more than the drawing on a
// virtual machine. They lie on large pages now.
TEST_F(DlgBasePaintUiTest, AFullScreenDialogsFirstShowTouchesFewPagesWhateverItHolds) {
    if (!SystemGivesLargePages() || kAddressSanitizer) {
        GTEST_SKIP() << "no large pages here (or the sanitizer's own pages are counted)";
    }
    // This circle is far wider than the 1920 pixels of the window, while the next one fits inside
    // it. Both cover the middle pixel, so one probe serves for the two kinds.
    const std::wstring cut = L"<circle pos=\"0,0,32000,1040\" color=\"FF30A050\" crframe=\"FF3060C0\"/>";
    const std::wstring within = L"<circle pos=\"0,0,1900,1040\" color=\"FF30A050\" crframe=\"FF3060C0\"/>";
    const auto repeated = [](const std::wstring& control, int times) {
        std::wstring body;
        for (int i = 0; i < times; ++i) {
            body += control;
        }
        return body;
    };
    struct Case {
        const char* name;
        std::wstring body;
        // Checked so that a low page count cannot come from controls that were never drawn.
        std::uint32_t middle;  // the pixel at (960, 520)
    };
    const Case cases[] = {
        {"nothing", L"", 0x336699u},
        {"8 circles the window cuts", repeated(cut, 8), 0x30A050u},
        {"8 circles within it", repeated(within, 8), 0x30A050u},
        {"32 circles the window cuts", repeated(cut, 32), 0x30A050u},
        {"a panel of 64 circles", L"<div pos=\"0,0,1920,1040\">" + repeated(within, 64) + L"</div>",
         0x30A050u},
    };
    for (const Case& shown : cases) {
        SCOPED_TRACE(shown.name);
        // Read before the dialog is opened, so creation, layout and the first paint all count.
        const long before = FirstTouchedPages();
        CDlgBase* dialog = Open(L"<dlg width=\"1920\" height=\"1080\" crbk=\"336699\"><body>" + shown.body +
                                L"</body></dlg>");
        dialog->ShowWindow(SW_SHOW);
        UpdateWindow(dialog->GetSafeHwnd());
        Display().RunUntilIdle();
        // A picture of 1920 by 1080 at 4 bytes a pixel is about 2,025 pages of 4 KB but only about
        // 4 of 2 MB. The limit below is therefore the same for each case, with no controls or with
        // 64.
        const long touched = FirstTouchedPages() - before;
        // Eight pictures or more: over 16,000 first touches on small pages.
        EXPECT_LE(touched, 2000);
        EXPECT_EQ(ClientPixel(dialog, 960, 520), shown.middle);
        // The dialog is taken out and the queue emptied before the next case, so that its
        // remaining work does not fall into the next count.
        DuiSystem::RemoveDuiDialog(dialog);
        Display().RunUntilIdle();
    }
}

TEST_F(DlgBasePaintUiTest, ResizeZonesOfAResizableDialog) {
    OpenDialog* dialog = Open(L"<dlg width=\"400\" height=\"300\" resize=\"1\" crbk=\"101010\"/>");
    CRect window;
    dialog->GetWindowRect(&window);
    // OnNcHitTest takes screen coordinates, while the cases below are written from the client's
    // top left corner.
    auto hit = [&](int x, int y) {
        CPoint point(x, y);
        dialog->ClientToScreen(&point);
        return dialog->OnNcHitTest(point);
    };
    // Client coordinates: a resizable dialog keeps a one-pixel band.
    CRect client;
    dialog->GetClientRect(&client);
    // 400 less one pixel of band on each side.
    EXPECT_EQ(client.Width(), 398);
    const int w = window.Width();
    const int h = window.Height();
    struct Case {
        int x;
        int y;
        LRESULT code;
    };
    // With w = 400 and h = 300, w - 3 is 397, the last client column, and h - 2 is 298, just below
    // the client. The zones thus reach inwards beyond the band, and near a corner the corner code
    // wins over the plain edge.
    const Case cases[] = {
        {0, 0, HTTOPLEFT},      {3, h - 1, HTBOTTOMLEFT},      {2, 10, HTLEFT},
        {w - 1, 0, HTTOPRIGHT}, {w - 3, h - 3, HTBOTTOMRIGHT}, {w - 3, 50, HTRIGHT},
        {50, 0, HTTOP},         {50, h - 2, HTBOTTOM},         {50, 50, HTCLIENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hit(c.x, c.y), c.code) << c.x << "," << c.y;
    }
    // A maximized dialog gives up its band and its zones, so the corner that gave HTTOPLEFT before
    // is now client area.
    ShowWindow(dialog->GetSafeHwnd(), SW_MAXIMIZE);
    EXPECT_EQ(dialog->GetBorderWidth(), 0);
    EXPECT_EQ(hit(0, 0), HTCLIENT);
}

TEST_F(DlgBasePaintUiTest, FixedDialogHasNoResizeZones) {
    OpenDialog* dialog = Open(L"<dlg width=\"400\" height=\"300\" crbk=\"101010\"/>");
    CPoint corner(0, 0);
    dialog->ClientToScreen(&corner);
    // Without resize="1" even the outermost client pixel is ordinary client area.
    EXPECT_EQ(dialog->OnNcHitTest(corner), HTCLIENT);
}

TEST_F(DlgBasePaintUiTest, LayeringFollowsTranslucencyThenTheColourKey) {
    struct Case {
        std::wstring dlg;
        bool layered;
        DWORD flags;
        BYTE alpha;
    };
    // Translucency wins when both are given, and the colour key is then not in force. White as
    // "crtransparent" counts as no key in either spelling, so those windows are not layered and
    // their flags and alpha are not looked at.
    const Case cases[] = {
        {L"<dlg width=\"100\" height=\"100\" translucent=\"200\" crtransparent=\"FF00FF\"/>", true, LWA_ALPHA,
         200},
        {L"<dlg width=\"100\" height=\"100\" crtransparent=\"FF00FF\"/>", true, LWA_COLORKEY, 255},
        {L"<dlg width=\"100\" height=\"100\" crtransparent=\"255,0,255\"/>", true, LWA_COLORKEY, 255},
        {L"<dlg width=\"100\" height=\"100\" crtransparent=\"255,255,255\"/>", false, 0, 0},
        {L"<dlg width=\"100\" height=\"100\" crtransparent=\"FFFFFF\"/>", false, 0, 0},
    };
    for (const Case& c : cases) {
        CDlgBase* dialog = Open(c.dlg);
        const bool layered = (dialog->GetExStyle() & WS_EX_LAYERED) != 0;
        EXPECT_EQ(layered, c.layered) << platform::ToUtf8(c.dlg);
        if (c.layered) {
            COLORREF key = 0;
            BYTE alpha = 0;
            DWORD flags = 0;
            ASSERT_TRUE(GetLayeredWindowAttributes(dialog->GetSafeHwnd(), &key, &alpha, &flags));
            EXPECT_EQ(flags, c.flags);
            EXPECT_EQ(alpha, c.alpha);
            if (flags == LWA_COLORKEY) {
                EXPECT_EQ(key, RGB(0xFF, 0x00, 0xFF));
            }
        }
    }
}

// The width of 2000 is cut to the work area's 1920, while the height of 300 fits and stays. The
// maximum is the work area too, hence 1040 and not the screen's 1080.
TEST_F(DlgBasePaintUiTest, MinimumWiderThanTheWorkAreaIsLowered) {
    OpenDialog* dialog = Open(L"<dlg width=\"800\" height=\"600\" min-width=\"2000\" min-height=\"300\"/>");
    MINMAXINFO info{};
    dialog->OnGetMinMaxInfo(&info);
    EXPECT_EQ(info.ptMinTrackSize.x, 1920);
    EXPECT_EQ(info.ptMinTrackSize.y, 300);
    EXPECT_EQ(info.ptMaxSize.x, 1920);
    EXPECT_EQ(info.ptMaxSize.y, 1040);
    // The lowered width is also what the dialog itself reports, not just what it writes into the
    // structure.
    EXPECT_EQ(dialog->GetMinSize().cx, 1920);
}

TEST_F(DlgBasePaintUiTest, ControlsFollowTheDialogSize) {
    // Negative positions count back from the right and bottom edges of the client.
    CDlgBase* dialog = Open(
        LR"(<dlg width="300" height="200" resize="1" crbk="101010"><body>
        <button name="right" pos="-60,-40,-10,-10"/>
    </body></dlg>)");
    dialog->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    CRect client;
    dialog->GetClientRect(&client);
    const RECT rect = dialog->GetControl(L"right")->GetRect();
    // The client is 498 by 398 after the resize, so the button must end at 488 and 388. A position
    // kept from the first layout would still end at 288.
    EXPECT_EQ(rect.right, client.right - 10);
    EXPECT_EQ(rect.bottom, client.bottom - 10);
}

}  // namespace

namespace {

TEST_F(DlgBasePaintUiTest, FramePictureFollowsTheBaseAreasAndCoversTheClient) {
    CDlgBase* dialog = Open(
        LR"(<dlg width="300" height="200" crbk="101010" frame="skins\pic0.png" framesize="5">
        <base><area name="shade" pos="0,0,-0,40"/></base><body/></dlg>)");
    const auto& areas = dialog->GetBaseAreaControls();
    // Fatal, because the next lines index both entries. The layout's own area comes first and the
    // frame picture after it.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0]->GetName(), CString(L"shade"));
    EXPECT_EQ(areas[1]->GetID(), static_cast<int>(ID_FRAME_PICTURE));
    // The dialog is not resizable, so its client area is the full 300 by 200.
    EXPECT_EQ(CRect(areas[1]->GetRect()), CRect(0, 0, 300, 200));
    // The frame shows the picture at the edges (red at the left).
    EXPECT_EQ(ClientPixel(dialog, 1, 100), 0xFF0000u);
}

TEST_F(DlgBasePaintUiTest, WithoutABodyTheFrameMakesNoPicture) {
    // The frame picture is made with the body controls, only for a layout
    // that has a body.
    CDlgBase* dialog = Open(
        LR"(<dlg width="300" height="200" crbk="101010" frame="skins\pic0.png" framesize="5">
        <base><area name="shade" pos="0,0,-0,40"/></base></dlg>)");
    const auto& areas = dialog->GetBaseAreaControls();
    // The layout differs from the one in the test above only by the missing <body/>. An empty body
    // is enough to get the frame picture, and without one just the area "shade" is left.
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->GetName(), CString(L"shade"));
    EXPECT_EQ(dialog->GetBaseControlById(ID_FRAME_PICTURE), nullptr);
    EXPECT_TRUE(dialog->GetBodyControls().empty());
}

}  // namespace
