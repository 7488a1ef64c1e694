// Image, bitmap and icon loaders: files, memory, the program's resource
// table, the light theme's skins folder, GIF frames and undecodable data.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/centres/ColorCenter.h"
#include "core/system/AppFolder.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdiplus/Gdiplus.h"
#include "support/ColourProbes.h"
#include "support/MadeUpImages.h"
#include "support/PixelCanvas.h"
#include "support/ScratchFolder.h"
#include "ui/toolkit/DuiImageLoad.h"
#include "ui/toolkit/DuiResourceTable.h"

using test::Bytes;
using test::PixelCanvas;
using testsupport::kBlue;
using testsupport::kRed;

namespace {

// The loaders hand back a raw pointer that the caller owns; wrapping it here deletes the image
// when the holder goes out of scope.
std::unique_ptr<Gdiplus::Image> Hold(Gdiplus::Image* image) {
    return std::unique_ptr<Gdiplus::Image>(image);
}

// The pixel the image shows at (x, y) when drawn alone on a transparent canvas.
std::uint32_t PixelOf(Gdiplus::Image& image, int x, int y) {
    // Drawing uses whichever frame is active, so for an animated image the caller selects the
    // frame before probing.
    PixelCanvas canvas(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()), 0);
    Gdiplus::Graphics graphics(canvas.Dc());
    graphics.DrawImage(&image, 0, 0);
    return canvas.At(x, y);
}

// A program folder in a scratch folder for the duration of a test.
class ProgramFolder : public ScratchFolder {
public:
    // The loaders find resources through the application folder, so it has to be redirected before
    // any of them runs. The destructor body runs before the base class is destroyed, so the
    // redirection ends while the scratch folder object still exists.
    ProgramFolder() { SetAppFolderForTesting(CString(platform::FromUtf8(Path()).c_str())); }
    ~ProgramFolder() { SetAppFolderForTesting(CString()); }

    void Put(const std::string& relative, const Bytes& bytes) const {
        // Parents are made from the outermost inwards: SYS/RES/PNG/12.png makes SYS, then SYS/RES,
        // then SYS/RES/PNG. Only forward slashes are recognised as separators. Several files may
        // share a folder, so making one that already exists has to be harmless.
        for (std::size_t at = relative.find('/'); at != std::string::npos; at = relative.find('/', at + 1)) {
            MakeFolder(relative.substr(0, at));
        }
        WriteFile(relative, test::AsString(bytes));
    }
};

TEST(DuiImageLoadTest, FileLoadsAndUndecodableOrMissingFilesFail) {
    ScratchFolder folder;
    folder.WriteFile("red.png", test::AsString(test::MakeSolidPng(3, 2, kRed)));
    folder.WriteFile("text.png", "this is no picture");
    // A PNG signature takes 8 bytes and its header chunk 25, so 40 bytes keep both and lose the
    // pixel data. The file is recognisable as a PNG but cannot be decoded.
    folder.WriteFile("cut.png", test::AsString(test::MakeSolidPng(3, 2, kRed)).substr(0, 40));

    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(LoadImageFromFile(folder.Win(L"RED.PNG"), FALSE, image));  // names resolve ignoring case
    auto held = Hold(image);
    EXPECT_EQ(image->GetWidth(), 3u);
    EXPECT_EQ(image->GetHeight(), 2u);
    EXPECT_EQ(PixelOf(*image, 2, 1), kRed);

    for (const wchar_t* name : {L"text.png", L"cut.png", L"missing.png"}) {
        // The non-null marker shows that a failing load writes null itself instead of leaving the
        // caller's pointer alone.
        image = reinterpret_cast<Gdiplus::Image*>(1);
        EXPECT_FALSE(LoadImageFromFile(folder.Win(name), TRUE, image)) << name;
        EXPECT_EQ(image, nullptr) << name;
    }
}

TEST(DuiImageLoadTest, LightThemeReadsTheSecondSkinsFolder) {
    ScratchFolder folder;
    folder.MakeFolder("skins");
    folder.MakeFolder("skins_Light");
    folder.WriteFile("skins/btn.png", test::AsString(test::MakeSolidPng(1, 1, kRed)));
    folder.WriteFile("skins_Light/btn.png", test::AsString(test::MakeSolidPng(1, 1, kBlue)));
    CColorCenter& center = GetColorCenter();
    // The theme belongs to the shared colour centre, so its value is kept and restored after the
    // loop.
    const int theme = center.m_nTheme;

    const struct {
        int theme;
        std::uint32_t expected;
    } cases[] = {{CColorCenter::kStandardTheme, kRed}, {CColorCenter::kLightTheme, kBlue}};
    for (const auto& c : cases) {
        // The requested path stays skins\btn.png for both themes; only the theme decides which
        // folder the loader reads, and the colour tells which file was opened.
        center.m_nTheme = c.theme;
        Gdiplus::Image* image = nullptr;
        ASSERT_TRUE(LoadImageFromFile(folder.Win(L"skins\\btn.png"), FALSE, image));
        // The temporary holder lives until the end of the full expression, so the image is still
        // valid while its pixel is read.
        EXPECT_EQ(PixelOf(*Hold(image), 0, 0), c.expected) << "theme " << c.theme;
    }
    center.m_nTheme = theme;
}

TEST(DuiImageLoadTest, MemoryImagesKeepTheirGifFrames) {
    // Each entry gives a colour index and a delay, then optionally the frame's x, y, width and
    // height. The third frame therefore covers only columns 1 and 2 of row 1.
    const Bytes gif = test::MakeGif(4, 3, {{0, 10}, {1, 20}, {2, 0, 1, 1, 2, 1}});
    Gdiplus::Image* loaded = nullptr;
    ASSERT_TRUE(LoadImageFromMemory(gif.data(), static_cast<UINT>(gif.size()), FALSE, loaded));
    auto image = Hold(loaded);
    ASSERT_EQ(image->GetFrameCount(&Gdiplus::FrameDimensionTime), 3u);

    // The size covers the property header and the data behind it. The value pointer leads into the
    // same buffer, so the buffer must outlive every read of the delays.
    const UINT size = image->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
    std::vector<BYTE> buffer(size);
    auto* delays = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    ASSERT_EQ(image->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, delays), Gdiplus::Ok);
    // The property holds one 32-bit delay per frame, in hundredths of a second, so 10 means 100
    // ms.
    const auto* values = static_cast<const std::int32_t*>(delays->value);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 20);

    // Frame 3 paints only its 2 x 1 rectangle at (1, 1) over frame 2.
    const struct {
        UINT frame;
        int x, y;
        std::uint32_t expected;
    } probes[] = {{0, 0, 0, test::kGifColors[0]},
                  {1, 3, 2, test::kGifColors[1]},
                  {2, 1, 1, test::kGifColors[2]},
                  {2, 2, 1, test::kGifColors[2]},
                  {2, 0, 0, test::kGifColors[1]}};
    // Frame indexes start at 0, so index 2 is the third frame. Its pixel (0, 0) lies outside the
    // painted rectangle and must still show the second frame's colour, which proves that frames
    // are composed and not decoded in isolation.
    for (const auto& probe : probes) {
        ASSERT_EQ(image->SelectActiveFrame(&Gdiplus::FrameDimensionTime, probe.frame), Gdiplus::Ok);
        EXPECT_EQ(PixelOf(*image, probe.x, probe.y), probe.expected) << "frame " << probe.frame;
    }
}

TEST(DuiImageLoadTest, SingleFrameCutOutOfAGifLoadsAlone) {
    // What the animation control hands over per frame: header, screen
    // descriptor and colour table of the file, one frame unit, a trailer.
    const Bytes whole = test::MakeGif(2, 2, {{0, 5}, {3, 5}});
    // The GIF signature and screen descriptor take 6 + 7 = 13 bytes, and a table of four colours
    // takes 4 x 3 = 12.
    const std::size_t header = 13 + 12;
    // The 1 taken off is the trailer byte; what remains is the two frame units, so half of it is
    // one unit.
    const std::size_t unit = (whole.size() - header - 1) / 2;  // both frames are the same size
    Bytes second(whole.begin(), whole.begin() + header);
    second.insert(second.end(), whole.begin() + static_cast<long>(header + unit),
                  whole.begin() + static_cast<long>(header + 2 * unit));
    // 0x3B is the GIF trailer, which the copied range leaves out because it stops at the end of
    // the second unit.
    second.push_back(0x3B);

    Gdiplus::Image* loaded = nullptr;
    ASSERT_TRUE(LoadImageFromMemory(second.data(), static_cast<UINT>(second.size()), TRUE, loaded));
    auto image = Hold(loaded);
    EXPECT_EQ(image->GetFrameCount(&Gdiplus::FrameDimensionTime), 1u);
    // The first frame uses colour 0 and the second colour 3, so this also shows that the right
    // unit was cut out.
    EXPECT_EQ(PixelOf(*image, 1, 1), test::kGifColors[3]);

    // The same bytes cut inside the image data are refused.
    const Bytes cut(second.begin(), second.begin() + static_cast<long>(header + 12));
    loaded = nullptr;
    EXPECT_FALSE(LoadImageFromMemory(cut.data(), static_cast<UINT>(cut.size()), FALSE, loaded));
    EXPECT_EQ(loaded, nullptr);
    // A null pointer with a length and a valid pointer with length zero are both refused.
    EXPECT_FALSE(LoadImageFromMemory(nullptr, 10, FALSE, loaded));
    EXPECT_FALSE(LoadImageFromMemory(second.data(), 0, FALSE, loaded));
}

TEST(DuiImageLoadTest, ResourceTableFindsResourcesByTypeAndNumber) {
    ProgramFolder program;
    // The numbers 3001 and 30010 share a prefix, and 300 is asked for below, so a lookup that
    // matches only the start of a file name would be caught. The file BMP/7 has no extension and
    // must still be found, and its PNG content decodes although the folder is named BMP.
    program.Put("SYS/RES/PNG/3001.png", test::MakeSolidPng(2, 2, kRed));
    program.Put("SYS/RES/PNG/30010.png", test::MakeSolidPng(2, 2, kBlue));
    program.Put("SYS/RES/BMP/7", test::MakeSolidPng(1, 1, kBlue));
    program.Put("SYS/RES/PNG/9.txt", Bytes{'n', 'o'});

    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(LoadImageFromResource(3001, L"PNG", FALSE, image));
    EXPECT_EQ(PixelOf(*Hold(image), 0, 0), kRed);
    ASSERT_TRUE(LoadImageFromResource(7, L"bmp", FALSE, image));  // type folders resolve ignoring case
    EXPECT_EQ(PixelOf(*Hold(image), 0, 0), kBlue);

    const struct {
        UINT number;
        const wchar_t* type;
    } missing[] = {{300, L"PNG"}, {3001, L"BMP"}, {9, L"PNG"}, {0, L"PNG"}, {3001, L"..\\SYS\\RES\\PNG"},
                   {3001, L""}};
    // A number stored under one type is not found under another, and a type that carries a path of
    // its own loads nothing.
    for (const auto& m : missing) {
        image = reinterpret_cast<Gdiplus::Image*>(1);
        EXPECT_FALSE(LoadImageFromResource(m.number, m.type, FALSE, image)) << m.number << " " << m.type;
        EXPECT_EQ(image, nullptr);
    }
    // The vector starts with one byte so that the check below proves a failed read empties it.
    std::vector<BYTE> bytes{1};
    EXPECT_FALSE(ReadProgramResource(L"PNG", 300, bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(DuiImageLoadTest, ShippedProgramFolderHoldsTheApplicationIcon) {
    SetAppFolderForTesting(CString(platform::FromUtf8(LUMORA_PROGRAM_DIR).c_str()));
    HICON icon = nullptr;
    const BOOL loaded = LoadIconResource(128, icon);
    // The folder is reset before the assertion, because a failing ASSERT returns from the test at
    // once and would skip a reset placed after it.
    SetAppFolderForTesting(CString());
    ASSERT_TRUE(loaded);
    const platform::gdi::GdiIcon* picture = platform::gdi::IconFromHandle(icon);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 32);
    EXPECT_EQ(picture->Height(), 32);
    DestroyIcon(icon);
}

TEST(DuiImageLoadTest, BitmapsAreLaidOverOpaqueBlackAndReplaceTheHandle) {
    // Half-transparent white over black shows mid grey.
    const Bytes png = test::MakePng(5, 4, [](int x, int) { return x == 0 ? 0x80FFFFFFu : kBlue; });
    HDC dc = CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    // The bitmap starts with a handle of its own so that the load has something to replace.
    ASSERT_TRUE(bitmap.Attach(CreateCompatibleBitmap(dc, 1, 1)));
    // Loading detaches this handle without deleting it, so whoever held a bitmap before the call
    // must keep its handle and delete it, or it leaks.
    const HGDIOBJ earlier = bitmap.GetSafeHandle();
    SIZE size{};
    ASSERT_TRUE(LoadBitmapFromMemory(png.data(), static_cast<UINT>(png.size()), bitmap, size));
    EXPECT_EQ(size.cx, 5);
    EXPECT_EQ(size.cy, 4);
    EXPECT_NE(bitmap.GetSafeHandle(), earlier);
    EXPECT_EQ(GetObjectType(earlier), OBJ_BITMAP);  // detached, still alive
    DeleteObject(earlier);

    HGDIOBJ previous = SelectObject(dc, bitmap);
    const COLORREF grey = GetPixel(dc, 0, 0);
    // An alpha of 0x80 over black gives 255 x 128 / 255 = 128; the tolerance of 1 allows for
    // rounding in the blend.
    EXPECT_NEAR(GetRValue(grey), 128, 1);
    EXPECT_EQ(GetRValue(grey), GetBValue(grey));
    EXPECT_EQ(GetPixel(dc, 4, 3), RGB(0, 0, 255));
    // The bitmap is taken out of the DC first, since GDI does not delete a bitmap that is still
    // selected into one.
    SelectObject(dc, previous);
    DeleteDC(dc);

    // A failure leaves the bitmap as it was.
    const HGDIOBJ loadedHandle = bitmap.GetSafeHandle();
    // The bytes carry a valid GIF signature and then stop, so the failure comes after the format
    // could be recognised. Neither the handle nor the size may change.
    const Bytes junk{'G', 'I', 'F', '8', '9', 'a', 0, 0};
    SIZE untouched{7, 7};
    EXPECT_FALSE(LoadBitmapFromMemory(junk.data(), static_cast<UINT>(junk.size()), bitmap, untouched));
    EXPECT_EQ(bitmap.GetSafeHandle(), loadedHandle);
    EXPECT_EQ(untouched.cx, 7);
}

TEST(DuiImageLoadTest, BitmapsFromFilesAndResources) {
    ProgramFolder program;
    program.Put("SYS/RES/PNG/12.png", test::MakeSolidPng(6, 2, kRed));
    program.Put("skins/a.png", test::MakeSolidPng(3, 9, kRed));
    CBitmap fromResource;
    CBitmap fromFile;
    SIZE size{};
    ASSERT_TRUE(LoadBitmapFromResource(12, L"PNG", fromResource, size));
    EXPECT_EQ(size.cx, 6);
    ASSERT_TRUE(LoadBitmapFromFile(program.Win(L"skins\\a.png"), fromFile, size));
    // The earlier load left a height of 2 in the shared size, so 9 can only come from this file.
    EXPECT_EQ(size.cy, 9);
    EXPECT_FALSE(LoadBitmapFromResource(13, L"PNG", fromResource, size));
    EXPECT_FALSE(LoadBitmapFromFile(program.Win(L"skins\\none.png"), fromFile, size));
}

TEST(DuiImageLoadTest, IconsFromIconFilesPicturesAndMemory) {
    ScratchFolder folder;
    // The two pictures differ in size, so the width of the loaded icon tells which was taken: 48
    // in the table below.
    const Bytes ico =
        test::MakeIco({{16, test::MakeSolidPng(16, 16, kRed)}, {48, test::MakeSolidPng(48, 48, kBlue)}});
    folder.WriteFile("app.ico", test::AsString(ico));
    folder.WriteFile("plain.png", test::AsString(test::MakeSolidPng(20, 10, kRed)));
    folder.WriteFile("notes.txt", "no picture");

    const struct {
        const wchar_t* name;
        int width;  // 0: no icon
    } files[] = {{L"app.ico", 48}, {L"plain.png", 20}, {L"notes.txt", 0}, {L"none.ico", 0}};
    for (const auto& file : files) {
        // The marker is non-null so that the null check on failure proves the loader cleared it.
        HICON icon = reinterpret_cast<HICON>(1);
        const BOOL loaded = LoadIconFromFile(folder.Win(file.name), icon);
        // BOOL is an int, so it is compared with FALSE to get a plain bool for the comparison.
        EXPECT_EQ(loaded != FALSE, file.width != 0) << file.name;
        if (!loaded) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        // An ordinary picture becomes an icon at its own width, even when it is not square, as
        // with the 20 x 10 PNG.
        EXPECT_EQ(platform::gdi::IconFromHandle(icon)->Width(), file.width) << file.name;
        DestroyIcon(icon);
    }

    HICON icon = nullptr;
    ASSERT_TRUE(LoadIconFromMemory(ico.data(), static_cast<UINT>(ico.size()), icon));
    DestroyIcon(icon);
    // An icon file's directory header alone takes 6 bytes, so 5 cannot hold it. The variable still
    // has the destroyed handle's value, so the null below must come from the failed call.
    EXPECT_FALSE(LoadIconFromMemory(ico.data(), 5, icon));
    EXPECT_EQ(icon, nullptr);
}

}  // namespace
