/*
 * Checks a drawing layer that offers the GDI+ classes on top of GDI device contexts, by drawing
 * into small canvases and reading pixels back. The first helpers build GIF, PNG and icon files
 * byte by byte in memory, so the decoding tests need no picture files and know which colour each
 * pixel must have. Two long tests draw one scene whole and again as a part shifted by the viewport
 * origin, then count the pixels that differ. The others take one feature at a time, and two leave
 * or use a picture file beside the program's folder.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Color.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DrawCounts.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/Gdiplus.h"
#include "support/ColourProbes.h"
#include "support/PixelCanvas.h"

using namespace Gdiplus;
using test::PixelCanvas;
using testsupport::Channel;
using testsupport::ExpectNear;
using testsupport::kWhite;

namespace {

// ---- Made-up image files --------------------------------------------------

void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
    // Little-endian, as GIF, icon and bitmap files store their integers: 300 (0x012C) goes out as
    // 0x2C, 0x01. The casts keep 8 bits each, so whatever lies above the low 16 bits is silently
    // dropped.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Same byte order as PutU16, with i counting bytes from the lowest: 40 becomes 40, 0, 0, 0.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// LZW data for a GIF frame filled with one colour index of a 4-colour
// table: a clear code before every two pixels keeps the codes 3 bits wide.
std::vector<std::uint8_t> GifFrameData(int pixelCount, int index) {
    // With a 4-colour table codes 0 to 3 are colours, 4 clears the decoder's table and 5 ends the
    // data. Three pixels of index 1 give 4, 1, 1, 4, 1, 5. Index must therefore stay within 0 to
    // 3, or it would be read as a control code.
    std::vector<int> codes;
    for (int i = 0; i < pixelCount; ++i) {
        if (i % 2 == 0)
            codes.push_back(4);
        codes.push_back(index);
    }
    // The end code follows the last pixel even when pixelCount is 0, so the stream is always
    // terminated.
    codes.push_back(5);
    std::vector<std::uint8_t> packed;
    unsigned bits = 0;
    int count = 0;
    for (int code : codes) {
        // Codes are packed from the lowest bit up and may straddle bytes. For 4, 1, 1 the value is
        // 4 + 8 + 64 = 76 with 9 bits held: byte 76 goes out and one zero bit, the top of the
        // third code, stays for the next byte.
        bits |= static_cast<unsigned>(code) << count;
        count += 3;
        // At most 7 bits are left over from the round before, so 3 more make at most 10 and the
        // loop runs once or not at all.
        while (count >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    // The last partial byte goes out with zeros in its unused high bits; leaving it out would cut
    // off the end code.
    if (count > 0)
        packed.push_back(static_cast<std::uint8_t>(bits));
    std::vector<std::uint8_t> data{2};  // LZW minimum code size
    // GIF wraps the packed bytes in sub-blocks, each led by a length byte, which limits a block to
    // 255 bytes: 300 packed bytes become blocks of 255 and 45.
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        std::size_t length = std::min<std::size_t>(255, packed.size() - at);
        data.push_back(static_cast<std::uint8_t>(length));
        data.insert(data.end(), packed.begin() + static_cast<long>(at),
                    packed.begin() + static_cast<long>(at + length));
    }
    // A block of length zero ends the frame's data; without it a decoder would take the next
    // frame's header for more blocks.
    data.push_back(0);
    return data;
}

// A GIF89a of w x h whose frame i is filled with colour indices[i] and
// shown for delays[i] hundredths of a second. Colours: red, green, blue, white.
std::vector<std::uint8_t> MakeGif(int width, int height, const std::vector<int>& indices,
                                  const std::vector<int>& delays) {
    // Expects delays to hold at least as many entries as indices, since both are read with the
    // same i, and each index to be 0 to 3.
    std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    PutU16(gif, static_cast<unsigned>(width));
    PutU16(gif, static_cast<unsigned>(height));
    // The top bit announces a global colour table and the low three bits give its size as 2 to the
    // power (1 + 1) = 4 entries, which must match the 12 bytes of the table below.
    gif.push_back(0x81);  // global colour table of 4 entries
    gif.push_back(0);
    gif.push_back(0);
    const std::uint8_t table[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    gif.insert(gif.end(), std::begin(table), std::end(table));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // Graphic control extension, which has to come before the frame it times. The 4 is the
        // length of its body: a flag byte, the 16-bit delay, low byte first, and an unused
        // transparent index. Flag 0x04 leaves the frame in place and marks no transparent colour.
        const std::uint8_t control[] = {0x21,
                                        0xF9,
                                        4,
                                        0x04,
                                        static_cast<std::uint8_t>(delays[i]),
                                        static_cast<std::uint8_t>(delays[i] >> 8),
                                        0,
                                        0};
        gif.insert(gif.end(), std::begin(control), std::end(control));
        // Image descriptor: the frame sits at 0, 0 and covers the whole screen, so a later frame
        // hides the earlier ones completely.
        gif.push_back(0x2C);
        PutU16(gif, 0);
        PutU16(gif, 0);
        PutU16(gif, static_cast<unsigned>(width));
        PutU16(gif, static_cast<unsigned>(height));
        // No colour table of its own and no interlacing, so the indices refer to the global table
        // and rows come in order.
        gif.push_back(0);
        std::vector<std::uint8_t> data = GifFrameData(width * height, indices[i]);
        gif.insert(gif.end(), data.begin(), data.end());
    }
    // Trailer byte that ends the file after the last frame.
    gif.push_back(0x3B);
    return gif;
}

// PNG bytes of a w x h picture from premultiplied pixels.
std::vector<std::uint8_t> MakePng(int width, int height, std::uint32_t pixel) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo requires a flush before its pixels are touched directly and cairo_surface_mark_dirty
    // afterwards, so that it neither holds back drawing nor relies on stale copies.
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride in bytes, which Cairo may make larger than width * 4, so
        // the pointer is advanced as bytes before it becomes a pixel pointer.
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                     y * cairo_image_surface_get_stride(surface));
        for (int x = 0; x < width; ++x)
            row[x] = pixel;
    }
    cairo_surface_mark_dirty(surface);
    std::vector<std::uint8_t> png;
    // Cairo hands the encoded file over in pieces, and the callback appends each to png through
    // the closure pointer. The capture-less lambda is needed because Cairo takes a plain function
    // pointer. PNG holds straight alpha, so Cairo divides the colours by alpha while writing.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

// A 32-bit icon bitmap entry whose top row is blue and the rest half
// transparent red (straight alpha), stored bottom-up as icons are.
std::vector<std::uint8_t> MakeIconBitmap(int size) {
    // Builds the 40-byte bitmap header, then the colour rows, then the mask. For size 16 that is
    // 40 + 16 * 16 * 4 + 64 = 1128 bytes.
    std::vector<std::uint8_t> bmp;
    PutU32(bmp, 40);
    PutU32(bmp, static_cast<std::uint32_t>(size));
    // An icon's header counts the colour rows and the mask rows together, so the height is twice
    // the picture's: 32 for a 16-pixel icon.
    PutU32(bmp, static_cast<std::uint32_t>(size * 2));
    PutU16(bmp, 1);
    PutU16(bmp, 32);
    // Six zero fields, from compression to the colour counts, bring the 16 bytes written so far up
    // to the announced 40.
    for (int i = 0; i < 6; ++i)
        PutU32(bmp, 0);
    // Counts picture rows from the bottom, so row 0, the blue top row, is written last. A decoder
    // that forgets to flip the rows would show blue at the bottom.
    for (int row = size - 1; row >= 0; --row) {
        for (int x = 0; x < size; ++x) {
            if (row == 0) {
                bmp.insert(bmp.end(), {255, 0, 0, 255});  // B G R A
            } else {
                bmp.insert(bmp.end(), {0, 0, 255, 128});
            }
        }
    }
    // The mask has one bit per pixel with rows padded to 32 bits: size 16 needs 4 bytes a row and
    // 64 in all. All zero means no pixel is masked out, leaving transparency to the alpha bytes.
    bmp.insert(bmp.end(), static_cast<std::size_t>(((size + 31) / 32) * 4 * size), 0);  // AND mask
    return bmp;
}

// Lays out a 6-byte header, one 16-byte directory entry per picture and then the pictures' bytes.
// Each pair holds the side length of a square picture and its encoded bytes, which may be a bitmap
// entry or a whole PNG.
std::vector<std::uint8_t> MakeIco(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& entries) {
    std::vector<std::uint8_t> ico;
    PutU16(ico, 0);
    PutU16(ico, 1);
    PutU16(ico, static_cast<unsigned>(entries.size()));
    // The first picture starts right behind the directory: at 22 with one entry, at 38 with two.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const auto& [size, bytes] : entries) {
        // Width and height are single bytes, so 256 does not fit and the format writes it as 0.
        ico.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
        ico.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
        ico.push_back(0);
        ico.push_back(0);
        PutU16(ico, 1);
        PutU16(ico, 32);
        PutU32(ico, static_cast<std::uint32_t>(bytes.size()));
        PutU32(ico, offset);
        // The running offset is right only because the loop below appends the pictures in the same
        // order as their directory entries.
        offset += static_cast<std::uint32_t>(bytes.size());
    }
    for (const auto& entry : entries)
        ico.insert(ico.end(), entry.second.begin(), entry.second.end());
    return ico;
}

// The caller owns the result. Tests ask it for its status without a null check, so they count on
// getting an object even when the bytes cannot be decoded; failure shows in GetLastStatus.
std::unique_ptr<Image> Load(const std::vector<std::uint8_t>& bytes) {
    return std::unique_ptr<Image>(Image::FromMemory(bytes.data(), bytes.size()));
}

std::unique_ptr<Bitmap> LoadBitmap(const std::vector<std::uint8_t>& bytes) {
    IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    std::unique_ptr<Bitmap> bitmap(Bitmap::FromStream(stream));
    // Gives back the reference from SHCreateMemStream before the bitmap is used, so the bitmap
    // must have decoded by then or hold a reference of its own.
    stream->Release();
    return bitmap;
}

std::unique_ptr<Bitmap> SolidBitmap(int width, int height, ARGB color) {
    auto bitmap = std::make_unique<Bitmap>(width, height, PixelFormat32bppARGB);
    Graphics graphics(bitmap.get());
    graphics.Clear(Color(color));
    return bitmap;
}

}  // namespace

// A target holding only part of a picture (told the whole picture's bounds)
// shows what a target holding all of it shows there, pixel for pixel,
// within its own clip and nowhere else: anti-aliased shapes its edges cut
// across, stretched, turned and gradient-filled pictures.
TEST(GdiplusTest, APartOfAPictureHoldsTheWholePicturesPixels) {
    // The same opaque pattern twice, as a GDI+ bitmap and as a surface for StretchBlt. The odd
    // factors modulo 256 make neighbours differ clearly, (0, 0) being 0, 0, 0 and (1, 0) being 37,
    // 0, 11, so a sampling position that is slightly off changes the result.
    Bitmap ramp(40, 24);
    PixelCanvas bits(40, 24, kWhite);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            const Color colour(255, static_cast<BYTE>(x * 37 % 256), static_cast<BYTE>(y * 53 % 256),
                               static_cast<BYTE>((x + y) * 11 % 256));
            ramp.SetPixel(x, y, colour);
            bits.Set(x, y, colour.GetValue());
        }
    }
    struct Draw {
        const char* name;
        std::function<void(Graphics&, HDC)> draw;
    };
    // Each draw uses the coordinates of the whole 300 x 200 picture and is run twice unchanged,
    // once on the whole and once on the part. The lambdas refer to ramp and bits, which have to
    // outlive this table.
    const Draw draws[] = {
        {"ellipse",
         [](Graphics& g, HDC) {
             SolidBrush brush(Color(255, 200, 60, 40));
             g.FillEllipse(&brush, 90.0f, 40.0f, 120.0f, 120.0f);
         }},
        {"outline",
         [](Graphics& g, HDC) {
             Pen pen(Color(255, 20, 40, 160), 3.0f);
             const PointF points[] = {{20, 70}, {280, 95}, {250, 131}, {30, 112}};
             g.DrawPolygon(&pen, points, 4);
         }},
        {"stretched picture", [&ramp](Graphics& g, HDC) { g.DrawImage(&ramp, Rect(3, 5, 291, 187)); }},
        {"stretched bits",
         [&bits](Graphics&, HDC dc) {
             SetStretchBltMode(dc, HALFTONE);
             StretchBlt(dc, 3, 5, 291, 187, bits.Dc(), 0, 0, 40, 24, SRCCOPY);
         }},
        {"turned picture",
         [&ramp](Graphics& g, HDC) {
             // Turns about (150, 100), the centre of the 100 x 80 rectangle drawn below. Each call
             // takes effect before the earlier ones on a point, so the last translation moves the
             // centre to the origin first.
             g.TranslateTransform(150, 100);
             g.RotateTransform(23);
             g.TranslateTransform(-150, -100);
             g.DrawImage(&ramp, Rect(100, 60, 100, 80));
         }},
        {"gradient",
         [](Graphics& g, HDC) {
             GraphicsPath halo;
             halo.AddEllipse(90, 40, 120, 120);
             PathGradientBrush brush(&halo);
             brush.SetCenterColor(Color(200, 255, 255, 255));
             // Alpha 0 at the rim against 200 at the centre: the halo fades out to nothing, so
             // blending at very low alpha has to match between whole and part as well.
             Color surround(0x00FF0000u);
             INT count = 1;
             brush.SetSurroundColors(&surround, &count);
             g.RotateTransform(4);
             g.FillPath(&brush, &halo);
         }},
    };
    // The part: columns 90-209 and rows 60-139 of the 300 x 200 picture,
    // drawn only within its columns 10-109 and rows 5-74.
    const POINT at{90, 60};
    const RECT clip{10, 5, 110, 75};
    for (const Draw& draw : draws) {
        SCOPED_TRACE(draw.name);
        PixelCanvas whole(300, 200, kWhite);
        {
            Graphics graphics(whole.Dc());
            graphics.SetSmoothingMode(SmoothingModeAntiAlias);
            draw.draw(graphics, whole.Dc());
        }
        PixelCanvas part(120, 80, kWhite);
        // Moves logical (90, 60) onto pixel (0, 0) of the part, so the draw functions can go on
        // using whole-picture coordinates.
        SetViewportOrgEx(part.Dc(), -at.x, -at.y, nullptr);
        // The clip is given in logical coordinates and so needs the offset added: 100 to 200
        // across and 65 to 135 down, which the origin turns into pixels 10 to 110 and 5 to 75.
        IntersectClipRect(part.Dc(), clip.left + at.x, clip.top + at.y, clip.right + at.x,
                          clip.bottom + at.y);
        // The whole picture seen from the part's own pixels: from (-90, -60) to (210, 140). It is
        // set before the Graphics is made and drawn with.
        const RECT bounds{-at.x, -at.y, 300 - at.x, 200 - at.y};
        platform::gdi::SetWholePictureBounds(part.Dc(), &bounds);
        {
            Graphics graphics(part.Dc());
            graphics.SetSmoothingMode(SmoothingModeAntiAlias);
            draw.draw(graphics, part.Dc());
        }
        // Mismatches are added up and tested once per draw, so a failure gives one number instead
        // of a message for each of 9600 pixels.
        int differ = 0;
        int outside = 0;
        for (int y = 0; y < part.Height(); ++y) {
            for (int x = 0; x < part.Width(); ++x) {
                const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                if (inClip) {
                    differ += part.At(x, y) != whole.At(x + at.x, y + at.y);
                } else {
                    outside += part.At(x, y) != kWhite;
                }
            }
        }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(outside, 0);
        // Two blank canvases would also agree, so this makes sure the whole picture has something
        // other than white inside the area compared.
        EXPECT_NE(whole.CountNot(
                      RECT{at.x + clip.left, at.y + clip.top, at.x + clip.right, at.y + clip.bottom}, kWhite),
                  0)
            << "the draw shows in the part";
    }
}

namespace {

// A five-pointed star as wide as the picture, 150 high around y = 80.
std::vector<PointF> CutStarPoints(int width) {
    // Ten corners 36 degrees apart, starting at the top, alternate between an outer radius of 0.5
    // and an inner one of 0.2. For width 700 the first is (350, 5) and the third about (682.9,
    // 56.8). Only x grows with the width, so wider stars have flatter and longer edges.
    std::vector<PointF> points;
    for (int i = 0; i < 10; ++i) {
        const double angle = -3.14159265358979 / 2 + i * 3.14159265358979 / 5;
        const double radius = i % 2 == 0 ? 0.5 : 0.2;
        points.push_back(PointF(static_cast<REAL>(width * (0.5 + radius * std::cos(angle))),
                                static_cast<REAL>(80 + 150 * radius * std::sin(angle))));
    }
    return points;
}

}  // namespace

// A shape far wider than the part of its picture a target holds, filled,
// outlined or drawn as a path, cut at the part's sides, shows the whole
// picture's bytes there, at many widths and places, on whole pixels and
// between them; and what is rasterised apart from the target follows what
// shows, not how wide the shape is.
TEST(GdiplusTest, AWideShapeCutAtItsSidesCostsWhatShowsInTheWholePicturesBytes) {
    Bitmap ramp(40, 24);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            ramp.SetPixel(x, y,
                          Color(255, static_cast<BYTE>(x * 37 % 256), static_cast<BYTE>(y * 53 % 256),
                                static_cast<BYTE>((x + y) * 11 % 256)));
        }
    }
    // Entries that give no numbers after their function keep the defaults: one draw, and no
    // allowance for a wide outline. The two fields set the work limit checked at the end of the
    // test, so a new shape needs them to fit what it really draws.
    struct Shape {
        const char* name;
        std::function<void(Graphics&, int)> draw;  // the shape `width` wide
        int draws = 1;                             // fills and strokes it makes
        bool wideOutline = false;                  // an outline of curves, round joins or dashes
    };
    const Shape shapes[] = {
        {"ellipse",
         [](Graphics& g, int width) {
             SolidBrush brush(Color(255, 200, 60, 40));
             g.FillEllipse(&brush, 3.0f, 4.0f, width - 6.0f, 150.0f);
         }},
        {"translucent ellipse",
         [](Graphics& g, int width) {
             SolidBrush brush(Color(140, 30, 90, 200));
             g.FillEllipse(&brush, 0.5f, 0.0f, width - 1.0f, 157.3f);
         }},
        {"star",
         [](Graphics& g, int width) {
             const std::vector<PointF> points = CutStarPoints(width);
             SolidBrush brush(Color(255, 48, 96, 192));
             g.FillPolygon(&brush, points.data(), static_cast<INT>(points.size()));
         }},
        {"triangle",
         [](Graphics& g, int width) {
             const PointF points[] = {{0, 2}, {static_cast<REAL>(width), 2}, {0, 158}};
             SolidBrush brush(Color(255, 32, 80, 192));
             g.FillPolygon(&brush, points, 3);
         }},
        {"arrow",
         [](Graphics& g, int width) {
             const REAL w = static_cast<REAL>(width);
             const PointF points[] = {{0, 60},         {w * 0.7f, 60},  {w * 0.7f, 10}, {w, 80},
                                      {w * 0.7f, 150}, {w * 0.7f, 100}, {0, 100}};
             SolidBrush brush(Color(255, 32, 80, 192));
             g.FillPolygon(&brush, points, 7);
         }},
        {"ellipse outline",
         [](Graphics& g, int width) {
             Pen pen(Color(255, 48, 96, 192), 1.0f);
             // One less than the picture's size keeps the one-pixel outline on the last column and
             // row instead of beyond them.
             g.DrawEllipse(&pen, 0.0f, 0.0f, width - 1.0f, 159.0f);
         },
         1, true},
        {"ellipse outline between pixels",
         [](Graphics& g, int width) {
             // Fractions on all four values put the curve between pixels, where a cut that moved
             // it by part of a pixel would change the shades along the edge.
             Pen pen(Color(255, 48, 96, 192), 1.0f);
             g.DrawEllipse(&pen, 0.3f, 2.7f, width - 3.1f, 150.6f);
         },
         1, true},
        {"thick translucent ellipse outline",
         [](Graphics& g, int width) {
             Pen pen(Color(140, 200, 40, 90), 3.5f);
             g.DrawEllipse(&pen, 1.5f, 3.25f, width - 4.0f, 152.0f);
         },
         1, true},
        {"star outline",
         [](Graphics& g, int width) {
             const std::vector<PointF> points = CutStarPoints(width);
             SolidBrush brush(Color(255, 192, 48, 80));
             g.FillPolygon(&brush, points.data(), static_cast<INT>(points.size()));
             Pen pen(Color(255, 192, 48, 80), 2.0f);
             g.DrawPolygon(&pen, points.data(), static_cast<INT>(points.size()));
         },
         2},
        {"arrow path",
         [](Graphics& g, int width) {
             const REAL w = static_cast<REAL>(width);
             GraphicsPath path;
             // Three lines, each beginning where the last ended, make a triangle. The path returns
             // to its start without CloseFigure, so the stroke has two line ends at that corner
             // rather than a join.
             path.AddLine(PointF(w * 0.1f, 7.5f), PointF(w * 0.93f, 80.0f));
             path.AddLine(PointF(w * 0.93f, 80.0f), PointF(w * 0.1f, 152.5f));
             path.AddLine(PointF(w * 0.1f, 152.5f), PointF(w * 0.1f, 7.5f));
             Pen pen(Color(255, 48, 96, 192), 3.0f);
             SolidBrush brush(Color(255, 48, 96, 192));
             g.DrawPath(&pen, &path);
             g.FillPath(&brush, &path);
         },
         2},
        {"round-joined zigzag",
         [](Graphics& g, int width) {
             std::vector<PointF> points;
             // Ten points, a ninth of the width apart, swing between y = 12.5 and y = 147.3; at
             // width 700 they lie about 78 pixels apart, at 6100 about 678, so slopes run from
             // steep to shallow.
             for (int i = 0; i <= 9; ++i) {
                 points.push_back(PointF(width * i / 9.0f, i % 2 == 0 ? 12.5f : 147.3f));
             }
             Pen pen(Color(200, 20, 140, 60), 5.0f);
             pen.SetLineJoin(LineJoinRound);
             pen.SetLineCap(LineCapRound, LineCapRound, DashCapRound);
             g.DrawLines(&pen, points.data(), static_cast<INT>(points.size()));
         },
         1, true},
        {"dashed ellipse outline",
         [](Graphics& g, int width) {
             Pen pen(Color(255, 90, 30, 30), 2.0f);
             pen.SetDashStyle(DashStyleDash);
             g.DrawEllipse(&pen, 0.5f, 1.0f, width - 2.0f, 156.0f);
         },
         1, true},
        {"bezier",
         [](Graphics& g, int width) {
             const REAL w = static_cast<REAL>(width);
             Pen pen(Color(255, 30, 30, 30), 1.5f);
             g.DrawBezier(&pen, PointF(0.2f, 150.0f), PointF(w * 0.3f, -60.0f), PointF(w * 0.6f, 230.0f),
                          PointF(w - 0.7f, 9.4f));
         },
         1, true},
        {"small ellipses, filled and outlined",
         [](Graphics& g, int width) {
             SolidBrush brush(Color(255, 48, 160, 80));
             Pen pen(Color(255, 48, 96, 192), 1.0f);
             // Many small shapes instead of one wide one. They stand 97.3 apart, so at most three
             // pairs touch a 240-pixel part, and the uneven step puts each at a different fraction
             // of a pixel. The limit still counts them as one fill and one stroke.
             for (double x = 3.4; x + 14 < width; x += 97.3) {
                 g.FillEllipse(&brush, static_cast<REAL>(x), 60.5f, 13.0f, 9.0f);
                 g.DrawEllipse(&pen, static_cast<REAL>(x), 60.5f, 13.0f, 9.0f);
             }
         },
         2, true},
        {"turned halo",
         [](Graphics& g, int width) {
             GraphicsPath halo;
             // A circle as wide as the picture with its middle at y = 80: for width 700 it runs
             // from y = -270 to 430, so the 160 rows show just a band through its centre.
             halo.AddEllipse(0, -width / 2 + 80, width, width);
             PathGradientBrush brush(&halo);
             brush.SetCenterColor(Color(200, 255, 255, 255));
             Color surround(0x00FF0000u);
             INT count = 1;
             brush.SetSurroundColors(&surround, &count);
             // Turning about (width / 2, 80), the centre of the circle, leaves its outline in
             // place and lets the transform alone test the gradient.
             g.TranslateTransform(width / 2.0f, 80);
             g.RotateTransform(7);
             g.TranslateTransform(-width / 2.0f, -80);
             g.FillPath(&brush, &halo);
         }},
        {"turned picture",
         [&ramp](Graphics& g, int width) {
             g.TranslateTransform(width / 2.0f, 80);
             // A small angle still matters on a long picture: at width 6100 the ends lie 3050
             // pixels from the pivot and move about 21 pixels up or down.
             g.RotateTransform(0.4f);
             g.TranslateTransform(-width / 2.0f, -80);
             g.DrawImage(&ramp, Rect(0, 10, width, 140));
         }},
    };
    constexpr int kPartWidth = 240;
    constexpr int kPartHeight = 100;
    for (const int width : {700, 2300, 6100}) {
        for (const Shape& shape : shapes) {
            // Drawn once for each width and shape, then used as the reference for all five parts.
            PixelCanvas whole(width, 160, kWhite);
            {
                Graphics graphics(whole.Dc());
                graphics.SetSmoothingMode(SmoothingModeAntiAlias);
                shape.draw(graphics, width);
            }
            // Covers a part at the left side, one pixel in from it, two in the middle and one that
            // stops 3 columns short of the right side. For width 700 the positions are 0, 1, 233,
            // 367 and 457.
            for (const int left : {0, 1, width / 3, width / 2 + 17, width - kPartWidth - 3}) {
                SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(width) + " wide, part at " +
                             std::to_string(left));
                // The part holds rows 31 to 130 of the 160, so shapes are cut at the top and
                // bottom as well as at the sides.
                const POINT at{left, 31};
                PixelCanvas part(kPartWidth, kPartHeight, kWhite);
                SetViewportOrgEx(part.Dc(), -at.x, -at.y, nullptr);
                const RECT bounds{-at.x, -at.y, width - at.x, 160 - at.y};
                platform::gdi::SetWholePictureBounds(part.Dc(), &bounds);
                // The counter keeps running across draws, the reference pictures included, so the
                // work of one part is the difference between a reading before and after it.
                const std::uint64_t rowsBefore = platform::gdiplus::CutShapeRowPixelCount();
                {
                    Graphics graphics(part.Dc());
                    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
                    shape.draw(graphics, width);
                }
                const std::uint64_t rows = platform::gdiplus::CutShapeRowPixelCount() - rowsBefore;
                int differ = 0;
                for (int y = 0; y < kPartHeight; ++y) {
                    for (int x = 0; x < kPartWidth; ++x) {
                        differ += part.At(x, y) != whole.At(x + at.x, y + at.y);
                    }
                }
                EXPECT_EQ(differ, 0);
                // The part and a band's sides a few hundred pixels beside
                // it, for each draw; an outline of curves, round joins or
                // dashes on rows as wide as it reaches, of which only the
                // part is copied and laid back.
                EXPECT_LE(rows, std::uint64_t(shape.draws) * (kPartWidth + 2 * 300) * kPartHeight +
                                    (shape.wideOutline ? std::uint64_t(width) * kPartHeight : 0));
            }
        }
    }
}

TEST(GdiplusTest, GraphicsOnDcFillsHonouringOriginAndClip) {
    PixelCanvas canvas(40, 40, kWhite);
    SetViewportOrgEx(canvas.Dc(), 10, 10, nullptr);
    // Set after the origin moved, so logical 0 to 10 means pixels 10 to 20. The 30 x 30 fill below
    // would reach pixel 40 and is held to that square: (19, 19) is its last pixel.
    IntersectClipRect(canvas.Dc(), 0, 0, 10, 10);
    Graphics graphics(canvas.Dc());
    SolidBrush red(Color(255, 255, 0, 0));
    ASSERT_EQ(graphics.FillRectangle(&red, 0, 0, 30, 30), Ok);
    EXPECT_EQ(canvas.At(10, 10), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(19, 19), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(20, 20), kWhite) << "the DC's clip holds";
    EXPECT_EQ(canvas.At(9, 9), kWhite) << "the DC's origin holds";
    EXPECT_EQ(graphics.GetLastStatus(), Ok);
}

// Coverage is read from the alpha channel of canvases that start fully transparent: 0 is
// untouched, 255 fully covered, and values between mark a graded edge.
TEST(GdiplusTest, SmoothingAndPixelOffsetDecideEdgePixels) {
    struct Case {
        SmoothingMode smoothing;
        PixelOffsetMode offset;
        bool crispEdges;
    };
    // By default GDI+ puts integer coordinates at pixel centres, so an anti-aliased rectangle from
    // 2 to 12 half covers its border pixels. The high-quality offset puts them at pixel corners,
    // where the same edges fall between pixels and stay crisp.
    for (Case c : std::vector<Case>{{SmoothingModeNone, PixelOffsetModeDefault, true},
                                    {SmoothingModeAntiAlias, PixelOffsetModeHighQuality, true},
                                    {SmoothingModeAntiAlias, PixelOffsetModeDefault, false}}) {
        PixelCanvas canvas(20, 20, 0);
        Graphics graphics(canvas.Dc());
        graphics.SetSmoothingMode(c.smoothing);
        graphics.SetPixelOffsetMode(c.offset);
        SolidBrush black(Color(255, 0, 0, 0));
        graphics.FillRectangle(&black, 2, 2, 10, 10);
        int partial = canvas.Count(RECT{0, 0, 20, 20}, [](std::uint32_t p) {
            auto a = p >> 24;
            return a != 0 && a != 255;
        });
        EXPECT_EQ(partial == 0, c.crispEdges) << c.smoothing << "/" << c.offset;
        EXPECT_EQ(canvas.Alpha(5, 5), 255);
        if (c.crispEdges) {
            EXPECT_EQ(canvas.Alpha(2, 2), 255);
            EXPECT_EQ(canvas.Alpha(11, 11), 255);
            // The far edge is exclusive: x = 2 and width 10 fill pixels 2 to 11.
            EXPECT_EQ(canvas.Alpha(12, 12), 0);
        }
    }
    // Anti-aliased curves grade their edges; aliased ones do not.
    for (SmoothingMode mode : {SmoothingModeNone, SmoothingModeAntiAlias}) {
        PixelCanvas canvas(30, 30, 0);
        Graphics graphics(canvas.Dc());
        graphics.SetSmoothingMode(mode);
        SolidBrush white(Color(255, 255, 255, 255));
        graphics.FillEllipse(&white, 3, 3, 24, 24);
        int partial = canvas.Count(RECT{0, 0, 30, 30}, [](std::uint32_t p) {
            auto a = p >> 24;
            return a != 0 && a != 255;
        });
        // Compares two truth values, so it fails both when anti-aliasing gives no graded pixel and
        // when the aliased mode gives one.
        EXPECT_EQ(partial > 0, mode == SmoothingModeAntiAlias);
    }
}

// The same half-transparent blue is drawn twice, side by side. Blended over white it leaves 255 -
// 128 = 127 (0x7F) of red and green and stays opaque; copied, it replaces the white, and the pixel
// reads 0x80000080, blue already multiplied by its alpha.
TEST(GdiplusTest, CompositingModeSourceCopyReplacesPixels) {
    PixelCanvas canvas(10, 10, kWhite);
    Graphics graphics(canvas.Dc());
    SolidBrush halfBlue(Color(128, 0, 0, 255));
    graphics.FillRectangle(&halfBlue, 0, 0, 5, 10);
    graphics.SetCompositingMode(CompositingModeSourceCopy);
    graphics.FillRectangle(&halfBlue, 5, 0, 5, 10);
    ExpectNear(canvas.At(2, 2), 0xFF7F7FFFu);
    ExpectNear(canvas.At(7, 2), 0x80000080u);  // the transparent colour itself
}

TEST(GdiplusTest, PensDrawLinesWidthsAndDashes) {
    PixelCanvas canvas(40, 20, kWhite);
    Graphics graphics(canvas.Dc());
    Pen black(Color(255, 0, 0, 0), 1);
    graphics.DrawLine(&black, 0, 2, 39, 2);
    // One pixel of 40 may be missing, because the line ends at x = 39 and the test leaves open
    // whether its end point is inked.
    EXPECT_GE(canvas.Count(RECT{0, 2, 40, 3}, [](std::uint32_t p) { return p == 0xFF000000u; }), 39)
        << "a one-pixel line at an integer y covers exactly that row";
    EXPECT_EQ(canvas.CountNot(RECT{0, 1, 40, 2}, kWhite), 0);

    // Dash lengths grow with the pen: GDI+ dashes are three widths long with gaps of one, so width
    // 2 gives 6 on and 2 off and inks roughly 30 of the 40 pixels, between the two limits below.
    Pen dashed(Color(255, 0, 0, 0), 2);
    dashed.SetDashStyle(DashStyleDash);
    graphics.DrawLine(&dashed, 0, 10, 39, 10);
    int inked = canvas.Count(RECT{0, 10, 40, 11}, [](std::uint32_t p) { return p != kWhite; });
    EXPECT_GT(inked, 20);
    EXPECT_LT(inked, 38) << "dashes leave gaps";

    Pen wide(Color(255, 0, 0, 255), 4);
    graphics.DrawRectangle(&wide, 20, 13, 10, 5);
    // The pen is centred on the rectangle's outline, so width 4 covers about two pixels either
    // side of x = 20.
    EXPECT_EQ(canvas.At(20, 15), 0xFF0000FFu);
}

TEST(GdiplusTest, DrawImageRectToRectKeepsCornersAndStretchesCentre) {
    // A 30 x 30 source: 5-pixel frame of red, green centre.
    auto source = std::make_unique<Bitmap>(30, 30, PixelFormat32bppARGB);
    {
        // The inner scope ends this Graphics before the bitmap is used as a source.
        Graphics g(source.get());
        g.Clear(Color(255, 255, 0, 0));
        SolidBrush green(Color(255, 0, 255, 0));
        g.FillRectangle(&green, 5, 5, 20, 20);
    }
    PixelCanvas canvas(100, 40, kWhite);
    Graphics graphics(canvas.Dc());
    // Nine-grid pieces as the toolkit draws them: corners unscaled, the
    // centre from 20 x 20 to 90 x 30.
    ASSERT_EQ(graphics.DrawImage(source.get(), Rect(0, 0, 5, 5), 0, 0, 5, 5, UnitPixel), Ok);
    ASSERT_EQ(graphics.DrawImage(source.get(), Rect(95, 35, 5, 5), 25, 25, 5, 5, UnitPixel), Ok);
    // Stretched 4.5 times across and 1.5 times down. An interpolating filter at the left edge
    // would mix in source column 4, which is red, unless sampling is held inside the source
    // rectangle.
    ASSERT_EQ(graphics.DrawImage(source.get(), Rect(5, 5, 90, 30), 5, 5, 20, 20, UnitPixel), Ok);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(4, 4), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(99, 39), 0xFFFF0000u);
    // The stretched centre is green to its very edges: no red bleeds in.
    EXPECT_EQ(canvas.CountNot(RECT{5, 5, 95, 35}, 0xFF00FF00u), 0);
    // The strip between the upper corners was not drawn, so white here shows that each piece stays
    // within its own destination.
    EXPECT_EQ(canvas.At(50, 2), kWhite);
}

// In a colour matrix the row is the source channel and the column the channel it feeds, in the
// order red, green, blue, alpha, constant. Each case draws opaque red over white, so changes in
// alpha show up as blending.
TEST(GdiplusTest, DrawImageAppliesColourMatrix) {
    auto red = SolidBitmap(4, 4, 0xFFFF0000u);
    struct Case {
        ColorMatrix matrix;
        std::uint32_t expected;
    };
    // Alpha is multiplied by 0.5, so half of the white remains under the red and green and blue
    // come out near 0x7F.
    ColorMatrix half = {
        {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0, 0, 0, 1}}};
    ColorMatrix none = {
        {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}}};
    // The first row feeds red into the blue column and the third feeds blue into red, so pure red
    // turns into pure blue.
    ColorMatrix swap = {
        {{0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}};
    for (const Case& c : std::vector<Case>{{half, 0xFFFF7F7Fu}, {none, kWhite}, {swap, 0xFF0000FFu}}) {
        PixelCanvas canvas(4, 4, kWhite);
        Graphics graphics(canvas.Dc());
        ImageAttributes attributes;
        attributes.SetColorMatrix(&c.matrix);
        ASSERT_EQ(graphics.DrawImage(red.get(), Rect(0, 0, 4, 4), 0, 0, 4, 4, UnitPixel, &attributes), Ok);
        ExpectNear(canvas.At(1, 1), c.expected);
    }
}

TEST(GdiplusTest, DrawImageScalesWithInterpolationMode) {
    auto checker = std::make_unique<Bitmap>(2, 1, PixelFormat32bppARGB);
    checker->SetPixel(0, 0, Color(255, 0, 0, 0));
    checker->SetPixel(1, 0, Color(255, 255, 255, 255));
    PixelCanvas canvas(40, 4, 0);
    Graphics graphics(canvas.Dc());
    graphics.SetInterpolationMode(InterpolationModeNearestNeighbor);
    // Two source pixels over 20 columns give 10 columns each, so nearest-neighbour changes from
    // black to white exactly between columns 9 and 10.
    graphics.DrawImage(checker.get(), 0, 0, 20, 4);
    EXPECT_EQ(canvas.At(9, 1), 0xFF000000u);
    EXPECT_EQ(canvas.At(10, 1), kWhite);
    graphics.SetInterpolationMode(InterpolationModeHighQualityBilinear);
    graphics.DrawImage(checker.get(), 20, 0, 20, 4);
    // Column 30 is the middle of the second copy, which spans 20 to 39. The wide limits ask for a
    // mix of black and white without fixing the filter's exact weights.
    int grey = Channel(canvas.At(30, 1), 0);
    EXPECT_GT(grey, 20);
    EXPECT_LT(grey, 235) << "bilinear blends across the middle";
}

TEST(GdiplusTest, UndecodableImageIsReportedNotLoaded) {
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    std::vector<std::uint8_t> truncated = MakePng(8, 8, 0xFF00FF00u);
    // Half the file keeps the PNG signature, so the loader recognises the format and has to fail
    // while decoding, unlike the garbage above.
    truncated.resize(truncated.size() / 2);
    std::vector<std::uint8_t> huge = MakeGif(2, 2, {0}, {0});
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 x 65535 screen
    for (const auto& bytes : {garbage, truncated, huge}) {
        auto image = Load(bytes);
        EXPECT_NE(image->GetLastStatus(), Ok);
        EXPECT_EQ(image->GetWidth(), 0u);
        EXPECT_EQ(image->GetHeight(), 0u);
        PixelCanvas canvas(4, 4, kWhite);
        Graphics graphics(canvas.Dc());
        // Drawing a picture that failed to load must be refused, and the Graphics keeps that
        // refusal until it is asked. The order of the next two lines matters, because the first
        // read resets the status.
        EXPECT_EQ(graphics.DrawImage(image.get(), 0, 0), InvalidParameter);
        EXPECT_EQ(graphics.GetLastStatus(), InvalidParameter);
        EXPECT_EQ(graphics.GetLastStatus(), Ok) << "reading the status clears it";
    }
    Image missing(L"/nonexistent/dir/skin.png");
    EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
}

// The same PNG goes through three ways of loading, and the file is also used to check that the
// flat function GdipGetImageWidth accepts an Image object.
TEST(GdiplusTest, PngLoadsFromMemoryStreamAndFile) {
    std::vector<std::uint8_t> png = MakePng(6, 3, 0x80400000u);  // premultiplied: half-alpha red 0x80
    auto image = Load(png);
    ASSERT_EQ(image->GetLastStatus(), Ok);
    EXPECT_EQ(image->GetWidth(), 6u);
    EXPECT_EQ(image->GetHeight(), 3u);

    IStream* stream = SHCreateMemStream(png.data(), static_cast<UINT>(png.size()));
    std::unique_ptr<Bitmap> bitmap(Bitmap::FromStream(stream));
    stream->Release();
    ASSERT_EQ(bitmap->GetLastStatus(), Ok);
    Color pixel;
    ASSERT_EQ(bitmap->GetPixel(2, 1, &pixel), Ok);
    EXPECT_EQ(pixel.GetA(), 0x80);
    EXPECT_NEAR(pixel.GetR(), 0x80, 1) << "straight alpha: 0x40 / 0x80 of full red";

    std::string path = std::string(LUMORA_PROGRAM_DIR) + "/../gdiplus-test-image.png";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
    // Turns each byte into one wide character, which gives the right name as long as the path is
    // plain ASCII.
    std::wstring widePath(path.begin(), path.end());
    std::unique_ptr<Image> fromFile(Image::FromFile(widePath.c_str()));
    EXPECT_EQ(fromFile->GetLastStatus(), Ok);
    EXPECT_EQ(fromFile->GetWidth(), 6u);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(fromFile.get(), &width), Ok);
    EXPECT_EQ(width, 6u);
    std::remove(path.c_str());
}

TEST(GdiplusTest, GifFramesAndDelays) {
    std::vector<std::uint8_t> gif = MakeGif(4, 3, {0, 1, 2}, {10, 20, 0});
    auto image = Load(gif);
    ASSERT_EQ(image->GetLastStatus(), Ok);
    EXPECT_EQ(image->GetWidth(), 4u);
    EXPECT_EQ(image->GetHeight(), 3u);
    ASSERT_EQ(image->GetFrameDimensionsCount(), 1u);
    GUID dimension;
    image->GetFrameDimensionsList(&dimension, 1);
    EXPECT_EQ(dimension, FrameDimensionTime);
    EXPECT_EQ(image->GetFrameCount(&FrameDimensionTime), 3u);

    // GDI+ property reads take two steps: ask for the size, then pass a buffer of that size. The
    // size covers the PropertyItem and the data its value field points to, so it must be larger
    // than the structure alone.
    UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay);
    ASSERT_GT(size, sizeof(PropertyItem));
    std::vector<std::uint8_t> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(image->GetPropertyItem(PropertyTagFrameDelay, size, item), Ok);
    ASSERT_EQ(item->length, 3 * sizeof(std::int32_t));
    // One 32-bit number per frame, in the hundredths of a second given to MakeGif. The last delay
    // of 0 has to come back as 0, not as some default.
    const auto* delays = static_cast<const std::int32_t*>(item->value);
    EXPECT_EQ(delays[0], 10);
    EXPECT_EQ(delays[1], 20);
    EXPECT_EQ(delays[2], 0);

    const ARGB expected[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (UINT frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(image->SelectActiveFrame(&FrameDimensionTime, frame), Ok);
        // A new transparent canvas for each frame, so nothing from the frame before can satisfy
        // the check. The pixel read is the bottom right one, the last to be decoded.
        PixelCanvas canvas(4, 3, 0);
        Graphics graphics(canvas.Dc());
        graphics.DrawImage(image.get(), 0, 0);
        EXPECT_EQ(canvas.At(3, 2), expected[frame]) << frame;
    }
    // Frames count from 0, so with three of them 3 is the first index out of range.
    EXPECT_EQ(image->SelectActiveFrame(&FrameDimensionTime, 3), InvalidParameter);

    auto still = Load(MakePng(2, 2, kWhite));
    EXPECT_EQ(still->GetFrameCount(&FrameDimensionPage), 1u);
    // A picture without delays reports size 0 and leaves PropertyNotFound as its status, which the
    // next line reads; another call between the two could replace it.
    EXPECT_EQ(still->GetPropertyItemSize(PropertyTagFrameDelay), 0u);
    EXPECT_EQ(still->GetLastStatus(), PropertyNotFound);
}

// The icons come from MakeIconBitmap and MakePng, whose blue top row, half-transparent red and
// plain green tell apart row order, alpha and the entry chosen.
TEST(GdiplusTest, IconsDecodeTheirBestEntry) {
    // A 32-bit bitmap entry: rows come bottom-up, alpha per pixel.
    auto bitmap = LoadBitmap(MakeIco({{16, MakeIconBitmap(16)}}));
    ASSERT_EQ(bitmap->GetLastStatus(), Ok);
    EXPECT_EQ(bitmap->GetWidth(), 16u);
    Color top, below;
    bitmap->GetPixel(3, 0, &top);
    bitmap->GetPixel(3, 5, &below);
    EXPECT_EQ(top.GetValue(), 0xFF0000FFu) << "the first stored row is the bottom one";
    EXPECT_EQ(below.GetA(), 128);
    EXPECT_NEAR(below.GetR(), 255, 2);

    // With a PNG entry too, the larger picture wins.
    auto mixed = Load(MakeIco({{16, MakeIconBitmap(16)}, {32, MakePng(32, 32, 0xFF00FF00u)}}));
    ASSERT_EQ(mixed->GetLastStatus(), Ok);
    EXPECT_EQ(mixed->GetWidth(), 32u);

    // A directory that points past the file is refused.
    std::vector<std::uint8_t> broken = MakeIco({{16, MakeIconBitmap(16)}});
    // 30 bytes keep the 22-byte header and directory and only 8 bytes of the picture, while the
    // entry still announces 1128 bytes at offset 22.
    broken.resize(30);
    EXPECT_EQ(Load(broken)->GetLastStatus(), UnknownImageFormat);

    // An icon handle keeps the pixels for the window layer.
    HICON icon = nullptr;
    ASSERT_EQ(bitmap->GetHICON(&icon), Ok);
    const platform::gdi::GdiIcon* picture = platform::gdi::IconFromHandle(icon);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 16);
    // Index 3 is column 3 of the first row, which is blue, so the handle's pixels run from the top
    // down although the file stored them bottom-up.
    EXPECT_EQ(picture->Pixels()[3], 0xFF0000FFu);
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST(GdiplusTest, LockBitsConvertsBetweenStraightAndPremultiplied) {
    Bitmap bitmap(4, 2, PixelFormat32bppARGB);
    bitmap.SetPixel(1, 1, Color(128, 255, 0, 0));
    BitmapData straight;
    Rect all(0, 0, 4, 2);
    // Locked for reading and writing, so that what is written into the buffer reaches the bitmap
    // at UnlockBits.
    ASSERT_EQ(bitmap.LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &straight),
              Ok);
    // A second lock while the first is held is refused. It is handed the same BitmapData, whose
    // Scan0 and Stride are read right after, so the refusal must leave them untouched.
    EXPECT_EQ(bitmap.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &straight), WrongState);
    auto* rows = static_cast<std::uint8_t*>(straight.Scan0);
    auto pixelAt = [&](int x, int y) {
        // Stride counts bytes, so the row offset is added to a byte pointer before it is used as
        // 32-bit pixels.
        return reinterpret_cast<std::uint32_t*>(rows + y * straight.Stride)[x];
    };
    EXPECT_NEAR(static_cast<int>(pixelAt(1, 1) >> 16 & 0xFF), 255, 1);
    reinterpret_cast<std::uint32_t*>(rows)[0] = 0x80FFFFFFu;  // half-transparent white
    ASSERT_EQ(bitmap.UnlockBits(&straight), Ok);

    BitmapData premultiplied;
    ASSERT_EQ(bitmap.LockBits(&all, ImageLockModeRead, PixelFormat32bppPARGB, &premultiplied), Ok);
    // The white stored with alpha 0x80 comes back with each colour multiplied by 0x80 / 0xFF, so
    // all four bytes read 0x80.
    ExpectNear(static_cast<std::uint32_t*>(premultiplied.Scan0)[0], 0x80808080u);
    bitmap.UnlockBits(&premultiplied);

    HBITMAP handle = nullptr;
    // A GDI bitmap shows no transparency, so the picture is flattened onto the colour given, here
    // black: half-transparent white at (0, 0) becomes mid grey, about 128, and the empty pixel at
    // (3, 1) black.
    ASSERT_EQ(bitmap.GetHBITMAP(Color(255, 0, 0, 0), &handle), Ok);
    BITMAP record{};
    GetObject(handle, sizeof(record), &record);
    EXPECT_EQ(record.bmWidth, 4);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, handle);
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 0, 0)) << "transparent pixels show the background";
    COLORREF mixed = GetPixel(dc, 0, 0);
    EXPECT_NEAR(GetRValue(mixed), 128, 1);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a device context.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(handle);
}

TEST(GdiplusTest, DrawStringPutsCjkTextInsideItsRectangle) {
    PixelCanvas canvas(240, 60, kWhite);
    Graphics graphics(canvas.Dc());
    graphics.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    FontFamily family(L"微軟正黑體");
    Font font(&family, 20, FontStyleRegular, UnitPixel);
    ASSERT_EQ(font.GetLastStatus(), Ok);
    SolidBrush black(Color(255, 0, 0, 0));
    StringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    RectF box(20, 10, 200, 40);
    ASSERT_EQ(graphics.DrawString(L"加權指數 漲跌", -1, &font, box, &format, &black), Ok);
    // The box spans 20 to 220 and 10 to 50, so its middle is (120, 30). The text's ink must lie
    // inside it and be centred to within 6 pixels, which allows for glyphs that do not fill their
    // cells evenly.
    RECT ink = canvas.BoundsOfNot(kWhite);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 220);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 50);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 120, 6) << "centred";
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 6);
    // Requires a fair number of dark pixels, so that real strokes were drawn and not a faint trace
    // that happens to sit in the right place.
    EXPECT_GT(canvas.Count(RECT{20, 10, 220, 50}, [](std::uint32_t p) { return Channel(p, 8) < 100; }), 150);
}

// Cairo let a run of glyphs cut by a rectangular clip ink the row above it:
// the tops of Thai letters over an edit lower than its font. Text the DC's
// clip cuts ends at the clip and holds there the bytes of a picture of the
// clip's own size, however the text falls on the pixel grid.
TEST(GdiplusTest, TextTheClipCutsEndsAtTheClipWithTheBytesOfAPictureOfItsSize) {
    struct Row {
        const wchar_t* text;
        const wchar_t* family;
        INT style;
    };
    // Thai vowel and tone marks, and the combining marks of the third row, stack above and below
    // their letters, so these texts have ink well away from the baseline, where a low clip cuts
    // them.
    const Row rows[] = {
        {L"ราคาปิด ปริมาณการซื้อขาย ตลาดหุ้น", L"DejaVu Sans", FontStyleItalic},
        {L"ราคาปิด ปริมาณการซื้อขาย ตลาดหุ้น", L"DejaVu Sans", FontStyleRegular},
        {L"2330 成交 ạ̈b Å ปิ่น", L"DejaVu Sans", FontStyleBold},
        {L"加權指數 漲跌", L"微軟正黑體", FontStyleRegular},
    };
    constexpr std::uint32_t kBack = 0xFF203040u;
    // 49 x 8 pixels, lower than the 18-pixel font, so the text is cut at its top, its bottom or
    // both, and at its sides.
    const RECT clip{5, 21, 54, 29};
    for (const Row& row : rows) {
        for (int step = 0; step < 28; ++step) {
            SCOPED_TRACE(testing::Message() << "row " << (&row - rows) << ", step " << step);
            // The text moves down 0.37 pixels a step, from y = 10 to almost 20. No two of the 28
            // steps share the same fraction of a pixel.
            const RectF layout(11, 10 + 0.37f * static_cast<float>(step), 300, 30);
            // Builds every object anew for each target, so the two pictures share nothing but the
            // row and the step. An ASSERT inside a lambda leaves just the lambda, and the checks
            // below still run.
            auto draw = [&](HDC dc) {
                Graphics graphics(dc);
                graphics.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
                FontFamily family(row.family);
                Font font(&family, 18, row.style, UnitPixel);
                SolidBrush black(Color(255, 0, 0, 0));
                StringFormat format;
                format.SetFormatFlags(StringFormatFlagsNoWrap);
                ASSERT_EQ(graphics.DrawString(row.text, -1, &font, layout, &format, &black), Ok);
            };
            PixelCanvas cut(120, 40, kBack);
            IntersectClipRect(cut.Dc(), clip.left, clip.top, clip.right, clip.bottom);
            draw(cut.Dc());
            // No clip is set here: the canvas is as large as the clip and its own edges do the
            // cutting. The shifted origin puts the clip's corner on pixel (0, 0).
            PixelCanvas picture(clip.right - clip.left, clip.bottom - clip.top, kBack);
            SetViewportOrgEx(picture.Dc(), -clip.left, -clip.top, nullptr);
            draw(picture.Dc());
            int outside = 0;
            int differ = 0;
            for (int y = 0; y < cut.Height(); ++y) {
                for (int x = 0; x < cut.Width(); ++x) {
                    const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    if (!inside) {
                        outside += cut.At(x, y) != kBack ? 1 : 0;
                    } else {
                        differ += cut.At(x, y) != picture.At(x - clip.left, y - clip.top) ? 1 : 0;
                    }
                }
            }
            EXPECT_EQ(outside, 0);
            EXPECT_EQ(differ, 0);
        }
    }
}

// Rectangles, stretched pictures and text boxes millions of pixels across
// (a row as tall as a hostile layout makes it) show the part that falls on
// the surface, as they would at any size.
TEST(GdiplusTest, ShapesPicturesAndTextFarLargerThanTheSurfaceShowTheirVisiblePart) {
    PixelCanvas canvas(200, 40, kWhite);
    Graphics graphics(canvas.Dc());
    SolidBrush red(Color(255, 255, 0, 0));
    // Runs from y = -20 million to 20 million. Coordinates this large overflow the fixed-point
    // numbers rasterisers commonly use, so the visible 40 rows have to survive the conversion.
    ASSERT_EQ(graphics.FillRectangle(&red, 0.0f, -2.0e7f, 20.0f, 4.0e7f), Ok);
    EXPECT_EQ(canvas.Count(RECT{0, 0, 20, 40}, [](std::uint32_t p) { return p == 0xFFFF0000u; }), 20 * 40);
    EXPECT_EQ(canvas.CountNot(RECT{20, 0, 200, 40}, kWhite), 0);

    // Left half red, right half green, stretched 1,024 times over 16 million
    // pixels so that the halves meet at x = 30.
    auto halves = std::make_unique<Bitmap>(16384, 1, PixelFormat32bppARGB);
    {
        Graphics painter(halves.get());
        painter.Clear(Color(255, 255, 0, 0));
        SolidBrush green(Color(255, 0, 255, 0));
        painter.FillRectangle(&green, 8192, 0, 8192, 1);
    }
    graphics.SetInterpolationMode(InterpolationModeNearestNeighbor);
    // All the numbers are exact in a float: the left edge is 30 - 8,388,608 = -8,388,578 and the
    // width 16,777,216, so the middle of the picture falls exactly on x = 30.
    ASSERT_EQ(graphics.DrawImage(halves.get(), RectF(30 - 8192 * 1024.0f, 0, 16384 * 1024.0f, 10), 0, 0,
                                 16384, 1, UnitPixel),
              Ok);
    EXPECT_EQ(canvas.At(25, 5), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(35, 5), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(199, 5), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(100, 12), kWhite);

    FontFamily family(L"DejaVu Sans");
    Font font(&family, 14, FontStyleRegular, UnitPixel);
    SolidBrush black(Color(255, 0, 0, 0));
    StringFormat centred;
    centred.SetLineAlignment(StringAlignmentCenter);
    centred.SetFormatFlags(StringFormatFlagsNoWrap);
    // The area right of the red bar and below the stretched picture, still white at this point, so
    // any ink counted in it comes from the text.
    const RECT below{40, 12, 200, 40};
    // Text wholly off the surface is not an error: the call returns Ok and leaves the area blank.
    ASSERT_EQ(graphics.DrawString(L"far below", -1, &font, RectF(40, 1.0e8f, 150, 20), &centred, &black), Ok);
    EXPECT_EQ(canvas.CountNot(below, kWhite), 0);
    // A box 40 million pixels tall centred on the surface's lower half.
    ASSERT_EQ(
        graphics.DrawString(L"centre", -1, &font, RectF(40, 26 - 2.0e7f, 150, 4.0e7f), &centred, &black), Ok);
    EXPECT_GT(canvas.CountNot(below, kWhite), 20);
    EXPECT_EQ(graphics.GetLastStatus(), Ok);
}

// Font metrics vary, so most checks compare one measurement with another or allow a few pixels
// instead of expecting fixed sizes.
TEST(GdiplusTest, MeasureStringIsPlausible) {
    PixelCanvas canvas(10, 10, kWhite);
    Graphics graphics(canvas.Dc());
    Font font(L"微軟正黑體", 16, FontStyleRegular, UnitPixel);
    RectF one, two, spaced, measured;
    StringFormat noWrap(StringFormatFlagsNoWrap);
    graphics.MeasureString(L"字", -1, &font, PointF(0, 0), &noWrap, &one);
    graphics.MeasureString(L"字字字字", -1, &font, PointF(0, 0), &noWrap, &two);
    EXPECT_NEAR(one.Width, 16, 2) << "a CJK glyph is one em wide";
    EXPECT_NEAR(two.Width, 4 * one.Width, 2);
    EXPECT_NEAR(one.Height, font.GetHeight(0.0f), 1);
    EXPECT_GT(font.GetHeight(0.0f), 16);

    StringFormat trailing(StringFormatFlagsNoWrap | StringFormatFlagsMeasureTrailingSpaces);
    // "ab" has no trailing blanks, so this width serves as the baseline for both the measurement
    // that counts blanks and the one that drops them.
    graphics.MeasureString(L"ab", -1, &font, PointF(0, 0), &trailing, &measured);
    graphics.MeasureString(L"ab   ", -1, &font, PointF(0, 0), &trailing, &spaced);
    EXPECT_GT(spaced.Width, measured.Width + 6) << "trailing blanks count with the flag";
    graphics.MeasureString(L"ab   ", -1, &font, PointF(0, 0), &noWrap, &spaced);
    EXPECT_NEAR(spaced.Width, measured.Width, 0.5) << "and not without it";

    // Wrapping in a narrow rectangle makes more lines; no-wrap keeps one.
    RectF wrapped;
    INT lines = 0;
    // At 16 pixels a glyph, 50 pixels hold three, so ten glyphs need about four lines; the check
    // asks for at least three. The height of 0 sets no limit, or the line count would be cut
    // short.
    graphics.MeasureString(L"一二三四五六七八九十", -1, &font, RectF(0, 0, 50, 0), nullptr, &wrapped, nullptr,
                           &lines);
    EXPECT_GE(lines, 3);
    EXPECT_LE(wrapped.Width, 50);
    graphics.MeasureString(L"一二三四五六七八九十", -1, &font, RectF(0, 0, 50, 0), &noWrap, &wrapped, nullptr,
                           &lines);
    EXPECT_EQ(lines, 1);

    // Point units follow the screen's 96 DPI.
    Font points(L"Arial", 12, FontStyleRegular, UnitPoint);
    // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
    EXPECT_FLOAT_EQ(points.PixelSize(), 16.0f);
}

TEST(GdiplusTest, EllipsisTrimmingKeepsTextInItsRectangle) {
    // Gives the right edge of the ink for one trimming mode. The box is 100 wide on a 400-pixel
    // canvas, and NoClip lets untrimmed text run out of it; the result above 150 proves the text
    // too long, so that staying within 100 is due to the trimming.
    auto inkRight = [](StringTrimming trimming) {
        PixelCanvas canvas(400, 30, kWhite);
        Graphics graphics(canvas.Dc());
        Font font(L"Segoe UI", 14, FontStyleRegular, UnitPixel);
        SolidBrush black(Color(255, 0, 0, 0));
        StringFormat format(StringFormatFlagsNoWrap | StringFormatFlagsNoClip);
        format.SetTrimming(trimming);
        graphics.DrawString(L"A long quote name that will not fit", -1, &font, RectF(0, 0, 100, 30), &format,
                            &black);
        return canvas.BoundsOfNot(kWhite).right;
    };
    EXPECT_GT(inkRight(StringTrimmingNone), 150);
    EXPECT_LE(inkRight(StringTrimmingEllipsisCharacter), 100);
    EXPECT_LE(inkRight(StringTrimmingEllipsisWord), 100);
}

TEST(GdiplusTest, PathsHoldArcsBeziersAndStrings) {
    GraphicsPath quarter;
    // Angles start at the positive x axis and run clockwise, so 270 degrees is the top of the
    // circle around (10, 10) and the arc ends at its right side. Its bounds are 10 to 20 across
    // and 0 to 10 down.
    quarter.AddArc(0.0f, 0.0f, 20.0f, 20.0f, 270.0f, 90.0f);  // top-right quarter
    RectF bounds;
    quarter.GetBounds(&bounds);
    EXPECT_NEAR(bounds.X, 10, 0.01);
    EXPECT_NEAR(bounds.Y, 0, 0.01);
    EXPECT_NEAR(bounds.GetRight(), 20, 0.01);
    EXPECT_NEAR(bounds.GetBottom(), 10, 0.01);

    // A line added to an open figure joins it.
    GraphicsPath figure;
    figure.AddLine(0.0f, 0.0f, 10.0f, 0.0f);
    // Starts at (10, 10), not where the first line ended, so a joining edge from (10, 0) appears.
    // Closing the figure adds the fourth side and makes a 10 x 10 square.
    figure.AddLine(10.0f, 10.0f, 0.0f, 10.0f);
    EXPECT_EQ(figure.GetPointCount(), 4);
    figure.CloseFigure();
    EXPECT_TRUE(figure.IsVisible(5, 5));
    EXPECT_FALSE(figure.IsVisible(15, 5));

    // Rotating a path about a point.
    GraphicsPath bar;
    bar.AddRectangle(RectF(0, 4, 10, 2));
    Matrix rotation;
    // A quarter turn about its centre stands the 10 x 2 bar on end: x from 4 to 6 and y from 0 to
    // 10.
    rotation.RotateAt(90, PointF(5, 5));
    bar.Transform(&rotation);
    bar.GetBounds(&bounds);
    EXPECT_NEAR(bounds.X, 4, 0.01);
    EXPECT_NEAR(bounds.Width, 2, 0.01);
    EXPECT_NEAR(bounds.Height, 10, 0.01);

    // A string's outline is tighter than its measured box.
    PixelCanvas canvas(10, 10, kWhite);
    Graphics graphics(canvas.Dc());
    FontFamily family(L"微軟正黑體");
    GraphicsPath text;
    // The 20 is an em size in the path's own units, which match the UnitPixel font measured below,
    // so the two widths can be compared.
    ASSERT_EQ(text.AddString(L"字體", -1, &family, FontStyleRegular, 20, PointF(0, 0), nullptr), Ok);
    text.GetBounds(&bounds);
    Font font(&family, 20, FontStyleRegular, UnitPixel);
    RectF box;
    graphics.MeasureString(L"字體", -1, &font, PointF(0, 0), &box);
    EXPECT_GT(bounds.Width, 30);
    EXPECT_LE(bounds.Width, box.Width + 0.5);
    EXPECT_LT(bounds.Height, box.Height);
    EXPECT_GT(bounds.Y, 0);
}

TEST(GdiplusTest, RegionsFromPathsClipAndConvertToHrgn) {
    GraphicsPath circle;
    circle.AddEllipse(0, 0, 20, 20);
    Region region(&circle);
    EXPECT_TRUE(region.IsVisible(10, 10));
    // (1, 1) lies inside the ellipse's bounding box but about 12.7 from its centre, beyond the
    // radius of 10, so a region that kept only the box would fail.
    EXPECT_FALSE(region.IsVisible(1, 1));
    HRGN handle = region.GetHRGN();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(PtInRegion(handle, 10, 10));
    EXPECT_FALSE(PtInRegion(handle, 1, 1));
    // GetHRGN hands out a handle that the caller has to delete.
    DeleteObject(handle);
    EXPECT_EQ(Region().GetHRGN(), nullptr) << "the infinite region has no handle";

    // The rounded window mask: a round-rectangle HRGN filled through GDI+.
    PixelCanvas canvas(40, 40, 0);
    Graphics graphics(canvas.Dc());
    HRGN rounded = CreateRoundRectRgn(0, 0, 40, 40, 16, 16);
    Region fromHandle(rounded);
    // Deleted before the fill, so the Region must have taken its own copy of the shape when it was
    // built.
    DeleteObject(rounded);
    SolidBrush white(Color(255, 255, 255, 255));
    graphics.SetCompositingMode(CompositingModeSourceCopy);
    ASSERT_EQ(graphics.FillRegion(&white, &fromHandle), Ok);
    EXPECT_EQ(canvas.At(20, 20), kWhite);
    EXPECT_EQ(canvas.At(0, 0), 0u);

    PixelCanvas clipped(20, 20, 0);
    Graphics clipGraphics(clipped.Dc());
    clipGraphics.SetClip(&region);
    clipGraphics.FillRectangle(&white, 0, 0, 20, 20);
    EXPECT_EQ(clipped.At(10, 10), kWhite);
    EXPECT_EQ(clipped.At(0, 0), 0u);
    clipGraphics.ResetClip();
    RectF clipBox;
    clipGraphics.GetClipBounds(&clipBox);
    // With the clip reset, the bounds are those of the 20-pixel canvas again.
    EXPECT_EQ(clipBox.Width, 20);
}

TEST(GdiplusTest, TransformsMoveDrawing) {
    PixelCanvas canvas(40, 40, kWhite);
    Graphics graphics(canvas.Dc());
    SolidBrush blue(Color(255, 0, 0, 255));
    // The later call works on a point first: (x, y) is turned to (-y, x) and then moved, giving
    // (20 - y, x). The bar's far corner (10, 4) lands on (16, 10).
    graphics.TranslateTransform(20, 0);
    graphics.RotateTransform(90);  // x now points down
    graphics.FillRectangle(&blue, 0, 0, 10, 4);
    // After rotation the bar runs from (20, 0) down to (16, 10).
    EXPECT_EQ(canvas.At(18, 5), 0xFF0000FFu);
    EXPECT_EQ(canvas.At(25, 5), kWhite);
    // Save keeps the translated and rotated state while ResetTransform returns to plain pixels for
    // the small square; Restore must bring back the offset of 20 checked at the end.
    GraphicsState state = graphics.Save();
    graphics.ResetTransform();
    graphics.FillRectangle(&blue, 30, 30, 2, 2);
    EXPECT_EQ(canvas.At(30, 30), 0xFF0000FFu);
    graphics.Restore(state);
    Matrix now;
    graphics.GetTransform(&now);
    EXPECT_NEAR(now.OffsetX(), 20, 1e-4);
}

TEST(GdiplusTest, GradientBrushes) {
    // The odd width gives the ramp a true middle column: column 50 has 50 pixels on each side and
    // should be half way, about 128.
    PixelCanvas canvas(101, 40, kWhite);
    Graphics graphics(canvas.Dc());
    graphics.SetPixelOffsetMode(PixelOffsetModeHighQuality);
    LinearGradientBrush ramp(Rect(0, 0, 101, 10), Color(255, 0, 0, 0), Color(255, 255, 255, 255),
                             LinearGradientModeHorizontal);
    graphics.FillRectangle(&ramp, 0, 0, 101, 10);
    EXPECT_LT(Channel(canvas.At(0, 5), 0), 6);
    EXPECT_GT(Channel(canvas.At(100, 5), 0), 249);
    EXPECT_NEAR(Channel(canvas.At(50, 5), 0), 128, 6);

    GraphicsPath halo;
    halo.AddEllipse(0, 10, 30, 30);
    PathGradientBrush glow(&halo);
    glow.SetCenterColor(Color(255, 255, 0, 0));
    // The same red as the centre with alpha 0, so only the opacity fades and the layer's alpha
    // channel shows the gradient directly.
    Color surround(0, 255, 0, 0);
    INT count = 1;
    glow.SetSurroundColors(&surround, &count);
    PixelCanvas layer(40, 40, 0);
    Graphics layerGraphics(layer.Dc());
    layerGraphics.FillEllipse(&glow, 0, 10, 30, 30);
    EXPECT_GT(layer.Alpha(15, 25), 230) << "bright at the centre";
    // Row 11 is at most 1.5 pixels inside the rim of a circle of radius 15, a tenth of the way in,
    // so alpha should be about 26 or less.
    EXPECT_LT(layer.Alpha(15, 11), 40) << "faded at the rim";
}

TEST(GdiplusTest, FontsFromGdiAndStatusCodes) {
    LOGFONTW log{};
    // A negative height asks for the em size and not the cell height, so the font must report 18
    // in pixels.
    log.lfHeight = -18;
    log.lfWeight = FW_BOLD;
    std::wcscpy(log.lfFaceName, L"新細明體");
    HDC dc = CreateCompatibleDC(nullptr);
    Font fromLog(dc, &log);
    EXPECT_EQ(fromLog.GetLastStatus(), Ok);
    EXPECT_FLOAT_EQ(fromLog.GetSize(), 18);
    EXPECT_EQ(fromLog.GetUnit(), UnitPixel);
    EXPECT_EQ(fromLog.GetStyle() & FontStyleBold, FontStyleBold);
    FontFamily family;
    ASSERT_EQ(fromLog.GetFamily(&family), Ok);
    WCHAR name[32];
    family.GetFamilyName(name);
    EXPECT_STREQ(name, L"新細明體");
    DeleteDC(dc);

    Font bad(L"Arial", -3, FontStyleRegular, UnitPixel);
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
    PixelCanvas canvas(10, 10, kWhite);
    Graphics graphics(canvas.Dc());
    SolidBrush black(Color(255, 0, 0, 0));
    // A font that failed to build can still be passed in; the draw reports it instead of drawing.
    // A null brush is refused with the same status.
    EXPECT_EQ(graphics.DrawString(L"x", 1, &bad, PointF(0, 0), &black), InvalidParameter);
    EXPECT_EQ(graphics.FillRectangle(nullptr, 0, 0, 1, 1), InvalidParameter);
    // The cast picks the constructor that takes a device context. The failure stays with the
    // object, so later draws are refused too.
    Graphics nowhere(static_cast<HDC>(nullptr));
    EXPECT_EQ(nowhere.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(nowhere.FillRectangle(&black, 0, 0, 1, 1), InvalidParameter);

    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    EXPECT_NE(token, 0u);
    GdiplusShutdown(token);
}

TEST(GdiplusTest, PrimitivesSheetForPeople) {
    // A picture of what this layer draws, left in the build folder
    // (gdi-primitives.png) for a person to look at.
    PixelCanvas canvas(480, 320, 0xFFF4F4F4u);
    HDC dc = canvas.Dc();

    // GDI: fills, frame, shapes and text.
    HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
    RECT fill{10, 10, 110, 50};
    FillRect(dc, &fill, teal);
    RECT frame{120, 10, 220, 50};
    FrameRect(dc, &frame, teal);
    HPEN red = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
    // The objects selected before are kept and put back, so the ones made here are out of the
    // device context when they are deleted at the end.
    HGDIOBJ oldPen = SelectObject(dc, red);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Ellipse(dc, 230, 10, 300, 50);
    RoundRect(dc, 310, 10, 400, 50, 16, 16);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微軟正黑體");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(20, 20, 120));
    RECT line{10, 60, 230, 90};
    DrawTextW(dc, L"GDI 台股加權指數 17,235.6 ▲", -1, &line, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);

    // AlphaBlend strips over the fill.
    PixelCanvas black(100, 20, 0xFF000000u);
    for (int i = 0; i < 100; ++i) {
        // Each one-pixel column gets its own constant opacity, from 255 at i = 0 down to 255 - 252
        // = 3 at i = 99, so black fades out to the right. The last field is 0: the source's own
        // alpha is not used.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(255 - i * 255 / 100), 0};
        AlphaBlend(dc, 240 + i, 60, 1, 20, black.Dc(), i, 0, 1, 20, blend);
    }

    // GDI+: anti-aliased shapes, gradient, image parts, text.
    Graphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(PixelOffsetModeHighQuality);
    LinearGradientBrush ramp(Rect(10, 100, 200, 40), Color(255, 255, 140, 0), Color(255, 80, 0, 160),
                             LinearGradientModeHorizontal);
    graphics.FillRectangle(&ramp, 10, 100, 200, 40);
    Pen outline(Color(255, 30, 30, 30), 2);
    GraphicsPath round;
    // Four quarter circles, clockwise from the top left. Each is added to the open figure, so
    // straight lines join them, and closing adds the left side: a rounded box from (230, 100) to
    // (390, 140).
    round.AddArc(230.0f, 100.0f, 16.0f, 16.0f, 180.0f, 90.0f);
    round.AddArc(374.0f, 100.0f, 16.0f, 16.0f, 270.0f, 90.0f);
    round.AddArc(374.0f, 124.0f, 16.0f, 16.0f, 0.0f, 90.0f);
    round.AddArc(230.0f, 124.0f, 16.0f, 16.0f, 90.0f, 90.0f);
    round.CloseFigure();
    SolidBrush sky(Color(255, 120, 180, 240));
    graphics.FillPath(&sky, &round);
    graphics.DrawPath(&outline, &round);
    Pen check(Color(255, 0, 150, 0), 3);
    check.SetLineCap(LineCapRound, LineCapRound, DashCapRound);
    PointF tick[] = {PointF(410, 118), PointF(420, 130), PointF(440, 104)};
    graphics.DrawLines(&check, tick, 3);

    auto strip = std::make_unique<Bitmap>(30, 30, PixelFormat32bppARGB);
    {
        Graphics g(strip.get());
        g.Clear(Color(255, 200, 40, 40));
        SolidBrush centre(Color(255, 250, 220, 120));
        g.FillRectangle(&centre, 5, 5, 20, 20);
    }
    int corner = 5;
    RECT grid{10, 150, 210, 210};
    // Draws one piece of the 30 x 30 strip: the first four numbers are the place on the sheet, the
    // last four the part of the source.
    auto piece = [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
        graphics.DrawImage(strip.get(), Rect(x, y, w, h), sx, sy, sw, sh, UnitPixel);
    };
    // For the 200 x 60 box the corners stay 5 x 5, the top and bottom strips stretch from 20 to
    // 190 across, the side strips from 20 to 50 down, and the centre both ways.
    int width = grid.right - grid.left, height = grid.bottom - grid.top;
    piece(grid.left, grid.top, corner, corner, 0, 0, corner, corner);
    piece(grid.left, grid.top + corner, corner, height - 2 * corner, 0, corner, corner, 20);
    piece(grid.left, grid.bottom - corner, corner, corner, 0, 25, corner, corner);
    piece(grid.left + corner, grid.top, width - 2 * corner, corner, corner, 0, 20, corner);
    piece(grid.right - corner, grid.top, corner, corner, 25, 0, corner, corner);
    piece(grid.right - corner, grid.top + corner, corner, height - 2 * corner, 25, corner, corner, 20);
    piece(grid.right - corner, grid.bottom - corner, corner, corner, 25, 25, corner, corner);
    piece(grid.left + corner, grid.bottom - corner, width - 2 * corner, corner, corner, 25, 20, corner);
    piece(grid.left + corner, grid.top + corner, width - 2 * corner, height - 2 * corner, corner, corner, 20,
          20);

    ColorMatrix faded = {
        {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.4f, 0}, {0, 0, 0, 0, 1}}};
    ImageAttributes attributes;
    attributes.SetColorMatrix(&faded);
    graphics.DrawImage(strip.get(), Rect(230, 150, 60, 60), 0, 0, 30, 30, UnitPixel, &attributes);

    graphics.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    Font title(L"微軟正黑體", 18, FontStyleBold, UnitPixel);
    Font body(L"新細明體", 14, FontStyleUnderline, UnitPixel);
    SolidBrush ink(Color(255, 40, 40, 40));
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    graphics.DrawString(L"GDI+ 文字 置中", -1, &title, RectF(300, 150, 170, 30), &centred, &ink);
    StringFormat trimmed(StringFormatFlagsNoWrap);
    trimmed.SetTrimming(StringTrimmingEllipsisCharacter);
    graphics.DrawString(L"選擇權買權賣權搜尋面板與主力籌碼", -1, &body, RectF(300, 185, 170, 24), &trimmed,
                        &ink);
    // No format is given, so the text wraps at the box's width, unlike the line above, which ends
    // in an ellipsis.
    graphics.DrawString(L"換行的文字會在寬度內自動折到下一行，直到用完空間", -1, &body,
                        RectF(10, 220, 200, 90), nullptr, &ink);
    auto gif = Load(MakeGif(8, 8, {0, 1, 2}, {10, 10, 10}));
    for (UINT frame = 0; frame < 3; ++frame) {
        gif->SelectActiveFrame(&FrameDimensionTime, frame);
        // The three frames stand side by side at x = 230, 260 and 290, enlarged from 8 to 24
        // pixels.
        graphics.DrawImage(gif.get(), Rect(230 + static_cast<INT>(frame) * 30, 230, 24, 24));
    }

    std::string path = std::string(LUMORA_PROGRAM_DIR) + "/../gdi-primitives.png";
    EXPECT_TRUE(canvas.SavePng(path)) << path;
    // (60, 30) is the middle of the first filled rectangle, which nothing drawn later covers; the
    // rest of the sheet is judged by eye.
    EXPECT_EQ(canvas.At(60, 30), platform::gdi::ColorRefToArgb(RGB(0, 128, 128)));
    DeleteObject(teal);
    DeleteObject(red);
    DeleteObject(font);
}

TEST(GdiplusTest, RoundedCornerMaskFromSixteenfoldRegionAndHalftone) {
    // How a rounded window builds its corner mask: fill a round-rectangle
    // region at 16 times the size with GDI+, shrink it with HALFTONE, read
    // the pixels back bottom-up.
    const int w = 40, h = 30, r = 8;
    BITMAPINFO big{};
    big.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    big.bmiHeader.biWidth = 16 * w;
    // A positive height makes the rows bottom-up, in memory and in what GetDIBits returns below.
    big.bmiHeader.biHeight = 16 * h;
    big.bmiHeader.biPlanes = 1;
    big.bmiHeader.biBitCount = 32;
    big.bmiHeader.biCompression = BI_RGB;
    BITMAPINFO small = big;
    small.bmiHeader.biWidth = w;
    small.bmiHeader.biHeight = h;

    HDC bigDc = CreateCompatibleDC(nullptr);
    void* bigBits = nullptr;
    HBITMAP bigBitmap = CreateDIBSection(bigDc, &big, DIB_RGB_COLORS, &bigBits, nullptr, 0);
    HGDIOBJ oldBig = SelectObject(bigDc, bigBitmap);
    {
        Graphics graphics(bigDc);
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        graphics.SetPixelOffsetMode(PixelOffsetModeHighQuality);
        graphics.SetCompositingMode(CompositingModeSourceCopy);
        // The last two arguments are the width and height of the corner ellipse, not its radius:
        // 128 here, so corners have a radius of 64, or 4 pixels once shrunk.
        HRGN shape = CreateRoundRectRgn(0, 0, 16 * w, 16 * h, 16 * r, 16 * r);
        Region region(shape);
        SolidBrush white(Color(0xFFFFFFFF));
        ASSERT_EQ(graphics.FillRegion(&white, &region), Ok);
        DeleteObject(shape);
    }
    HDC smallDc = CreateCompatibleDC(nullptr);
    void* smallBits = nullptr;
    HBITMAP smallBitmap = CreateDIBSection(smallDc, &small, DIB_RGB_COLORS, &smallBits, nullptr, 0);
    HGDIOBJ oldSmall = SelectObject(smallDc, smallBitmap);
    // HALFTONE averages the source pixels that fall on each target pixel, here 16 x 16 = 256,
    // which turns the large shape into smooth coverage values. Plain modes would pick or combine
    // whole pixels and leave hard steps.
    SetStretchBltMode(smallDc, HALFTONE);
    ASSERT_TRUE(StretchBlt(smallDc, 0, 0, w, h, bigDc, 0, 0, 16 * w, 16 * h, SRCCOPY));
    // 32-bit rows need no padding, so 40 * 30 * 4 = 4800 bytes hold the mask and pixel x starts at
    // byte x * 4 of its row.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h * 4);
    ASSERT_EQ(GetDIBits(smallDc, smallBitmap, 0, h, mask.data(), &small, DIB_RGB_COLORS), h);

    // Bottom-up rows: picture row y is mask row h - 1 - y.
    auto first = [&](int x, int y) { return mask[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4]; };
    EXPECT_EQ(first(w / 2, h / 2), 255);
    EXPECT_EQ(first(w / 2, 0), 255) << "straight edges are fully inside";
    // All four corners are tried, because a flipped or shifted result could still have one or two
    // of them empty.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
        EXPECT_LT(first(x, y), 32) << x << "," << y;
    }
    // Counts partly covered pixels in the top left 8 x 8 square, which holds the whole curve. The
    // limits of 16 and 240 leave out values that are nearly empty or nearly full.
    int graded = 0;
    for (int y = 0; y < r; ++y) {
        for (int x = 0; x < r; ++x)
            graded += first(x, y) > 16 && first(x, y) < 240;
    }
    EXPECT_GE(graded, 4) << "the corner's edge is smoothed";

    // The original bitmaps go back in first; the new ones can then be deleted, and the device
    // contexts after them.
    SelectObject(bigDc, oldBig);
    SelectObject(smallDc, oldSmall);
    DeleteObject(bigBitmap);
    DeleteObject(smallBitmap);
    DeleteDC(bigDc);
    DeleteDC(smallDc);
}
