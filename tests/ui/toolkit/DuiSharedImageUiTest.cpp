// Pictures that several controls name are decoded once and shared: each
// control still owns its image, the decoded pixels go with the last of them,
// and the light theme or a file that changed decodes anew.

#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/stat.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "core/centres/ColorCenter.h"
#include "platform/gdiplus/DecodedPicture.h"
#include "platform/gdiplus/Gdiplus.h"
#include "support/ColourProbes.h"
#include "support/ContainerDialogTest.h"
#include "support/FileStamps.h"
#include "support/MadeUpImages.h"
#include "ui/toolkit/ControlBaseFont.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiSystem.h"

using testsupport::kBlue;
using testsupport::kGreen;
using testsupport::kRed;

namespace {

class DuiSharedImageUiTest : public testsupport::ContainerDialogTest {
protected:
    void SetUp() override {
        ContainerDialogTest::SetUp();
        m_theme = GetColorCenter().m_nTheme;
        WriteIndex("<res type=\"img\" name=\"PIC\" file=\"skins\\pic.png\"/>\n");
        WritePicture("skins/pic.png", kRed);
    }
    void TearDown() override {
        GetColorCenter().m_nTheme = m_theme;
        ContainerDialogTest::TearDown();
    }
    void WritePicture(const std::string& relative, std::uint32_t argb) {
        WriteFile(relative, test::AsString(test::MakeSolidPng(8, 8, argb)));
    }
    // Waits (at most 5 s) until the clock that stamps files has moved past
    // the file's last change (testsupport::WaitUntilStamped).
    bool WaitUntilStamped(const std::string& relative) {
        return testsupport::WaitUntilStamped(m_folder.Path() + "/" + relative);
    }
    // Pictures p0..p<n-1> by skin name, then q0..q<n-1> by file name.
    CDlgBase* OpenPictures(int n) {
        std::wstring body;
        for (int i = 0; i < n; ++i) {
            body += L"<img name=\"p" + std::to_wstring(i) + L"\" pos=\"0,0,20,20\" skin=\"PIC\"/>";
            body +=
                L"<img name=\"q" + std::to_wstring(i) + L"\" pos=\"20,0,40,20\" image=\"skins\\pic.png\"/>";
        }
        return OpenDialog(L"<dlg width=\"200\" height=\"100\"><body>" + body + L"</body></dlg>");
    }
    std::vector<Gdiplus::Image*> Images(int n) {
        std::vector<Gdiplus::Image*> images;
        for (int i = 0; i < n; ++i) {
            for (const wchar_t* prefix : {L"p", L"q"}) {
                auto* control = FindAs<CControlBaseFont>((prefix + std::to_wstring(i)).c_str());
                images.push_back(control != nullptr ? control->GetImage() : nullptr);
            }
        }
        return images;
    }
    // The top-left pixel of the image's pixels (opaque colours only).
    static std::uint32_t Colour(Gdiplus::Image* image) {
        cairo_surface_t* surface = image->Surface();
        cairo_surface_flush(surface);
        return *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    }
    // Every control has an image of its own over one decoded copy.
    static void ExpectOneCopy(const std::vector<Gdiplus::Image*>& images, std::uint32_t colour) {
        ASSERT_FALSE(images.empty());
        for (std::size_t i = 0; i < images.size(); ++i) {
            ASSERT_NE(images[i], nullptr) << i;
            EXPECT_EQ(images[i]->Surface(), images[0]->Surface()) << i;
            EXPECT_EQ(Colour(images[i]), colour) << i;
            for (std::size_t j = 0; j < i; ++j) {
                EXPECT_NE(images[i], images[j]);
            }
        }
    }
    // Removing a dialog from the toolkit deletes it with its controls.
    void CloseDialog() {
        DuiSystem::RemoveDuiDialog(m_dialog);
        Display().RunUntilIdle();
        m_dialog = nullptr;
    }

    int m_theme = 0;
};

TEST_F(DuiSharedImageUiTest, ControlsNamingOnePictureDecodeItOnceAndItGoesWithTheLast) {
    const long long start = SharedImageDecodeCount();
    ASSERT_NE(OpenPictures(4), nullptr);
    EXPECT_EQ(SharedImageDecodeCount() - start, 1);
    ExpectOneCopy(Images(4), kRed);
    // A control that means to change its pixels works on a copy.
    std::unique_ptr<Gdiplus::Image> copy(Images(1)[0]->Clone());
    EXPECT_NE(copy->Surface(), Images(1)[0]->Surface());
    EXPECT_EQ(Colour(copy.get()), kRed);

    // Gone with the dialog: the next dialog decodes it again, once.
    CloseDialog();
    ASSERT_NE(OpenPictures(4), nullptr);
    EXPECT_EQ(SharedImageDecodeCount() - start, 2);
    ExpectOneCopy(Images(4), kRed);
}

// Controls naming one built-in picture by its number share one decoded
// copy, as controls naming one file do, whatever kind of control they are:
// a load and its first paint decode it once.
TEST_F(DuiSharedImageUiTest, ControlsNamingOneBuiltInPictureDecodeItOnce) {
    WriteFile("SYS/RES/PNG/3001.png", test::AsString(test::MakeSolidPng(8, 8, kGreen)));
    const struct {
        const char* name;
        const wchar_t* tag;
        bool shownWhole;  // a button shows a part of its picture per state
    } cases[] = {{"pictures", L"img", true}, {"buttons", L"button", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::wstring body;
        for (int i = 0; i < 4; ++i) {
            const std::wstring x = std::to_wstring(i * 20);
            body += std::wstring(L"<") + row.tag + L" name=\"r" + std::to_wstring(i) + L"\" pos=\"" + x +
                    L",0," + std::to_wstring(i * 20 + 16) + L",16\" image=\"3001\"/>";
        }
        const std::uint64_t before = platform::gdiplus::PictureDecodeCount();
        ASSERT_NE(OpenDialog(L"<dlg width=\"100\" height=\"40\"><body>" + body + L"</body></dlg>"), nullptr);
        const platform::Surface shown = Picture();
        EXPECT_EQ(platform::gdiplus::PictureDecodeCount() - before, 1u);
        if (row.shownWhole) {
            EXPECT_EQ(shown.Pixel(64, 2), kGreen);
        }
        CloseDialog();
    }
}

TEST_F(DuiSharedImageUiTest, TheLightThemeAndAChangedFileDecodeAnew) {
    WritePicture("skins_Light/pic.png", kBlue);
    const long long start = SharedImageDecodeCount();
    ASSERT_NE(OpenPictures(3), nullptr);
    ExpectOneCopy(Images(3), kRed);

    // A theme change reloads every skin: the light picture, decoded once.
    // The file names in "image" are not reloaded, so keep to the skins.
    GetColorCenter().m_nTheme = CColorCenter::kLightTheme;
    DuiSystem::NotifyAllDialogs();
    std::vector<Gdiplus::Image*> skins;
    for (int i = 0; i < 3; ++i) {
        skins.push_back(FindAs<CControlBaseFont>((L"p" + std::to_wstring(i)).c_str())->GetImage());
    }
    ExpectOneCopy(skins, kBlue);
    EXPECT_EQ(SharedImageDecodeCount() - start, 2);
    EXPECT_EQ(Colour(FindAs<CControlBaseFont>(L"q0")->GetImage()), kRed);

    // Back to the standard theme, after the file changed while the "image"
    // controls still hold the old picture: the new bytes are decoded.
    GetColorCenter().m_nTheme = CColorCenter::kStandardTheme;
    WritePicture("skins/pic.png", kGreen);
    DuiSystem::NotifyAllDialogs();
    skins.clear();
    for (int i = 0; i < 3; ++i) {
        skins.push_back(FindAs<CControlBaseFont>((L"p" + std::to_wstring(i)).c_str())->GetImage());
    }
    ExpectOneCopy(skins, kGreen);
    EXPECT_EQ(SharedImageDecodeCount() - start, 3);
    EXPECT_EQ(Colour(FindAs<CControlBaseFont>(L"q0")->GetImage()), kRed);
}

TEST_F(DuiSharedImageUiTest, AFileThatDidNotChangeIsFoundWithoutReadingItAgain) {
    ASSERT_TRUE(WaitUntilStamped("skins/pic.png"));
    const long long reads = SharedImageFileReadCount();
    const long long decodes = SharedImageDecodeCount();
    ASSERT_NE(OpenPictures(4), nullptr);
    EXPECT_EQ(SharedImageFileReadCount() - reads, 1);
    EXPECT_EQ(SharedImageDecodeCount() - decodes, 1);
    ExpectOneCopy(Images(4), kRed);

    // Changed: read and decoded again, once, while the old picture is held.
    WritePicture("skins/pic.png", kGreen);
    ASSERT_TRUE(WaitUntilStamped("skins/pic.png"));
    CDlgBase* first = m_dialog;
    ASSERT_NE(OpenPictures(4), nullptr);
    EXPECT_EQ(SharedImageFileReadCount() - reads, 2);
    EXPECT_EQ(SharedImageDecodeCount() - decodes, 2);
    ExpectOneCopy(Images(4), kGreen);
    DuiSystem::RemoveDuiDialog(first);
    Display().RunUntilIdle();
}

}  // namespace

namespace {

TEST_F(DuiSharedImageUiTest, AFileThatDoesNotDecodeIsReadOnceUntilItChanges) {
    WriteFile("skins/bad.png", std::string(4096, 'x'));
    ASSERT_TRUE(WaitUntilStamped("skins/bad.png"));
    auto open = [this] {
        std::wstring body;
        for (int i = 0; i < 4; ++i) {
            body +=
                L"<img name=\"b" + std::to_wstring(i) + L"\" pos=\"0,0,20,20\" image=\"skins\\bad.png\"/>";
        }
        return OpenDialog(L"<dlg width=\"200\" height=\"100\"><body>" + body + L"</body></dlg>");
    };
    const long long reads = SharedImageFileReadCount();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(SharedImageFileReadCount() - reads, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FindAs<CControlBaseFont>((L"b" + std::to_wstring(i)).c_str())->GetImage(), nullptr) << i;
    }
    CloseDialog();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(SharedImageFileReadCount() - reads, 1);

    // Now a picture: read and shown.
    CloseDialog();
    WritePicture("skins/bad.png", kGreen);
    ASSERT_TRUE(WaitUntilStamped("skins/bad.png"));
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(SharedImageFileReadCount() - reads, 2);
    std::vector<Gdiplus::Image*> images;
    for (int i = 0; i < 4; ++i) {
        images.push_back(FindAs<CControlBaseFont>((L"b" + std::to_wstring(i)).c_str())->GetImage());
    }
    ExpectOneCopy(images, kGreen);
}

}  // namespace
