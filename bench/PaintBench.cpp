// One 1920 x 1080 frame of 2,000 mixed primitives (fills, nine-grid image
// draws, text runs) painted into a memory DC through the GDI/GDI+ layer,
// against the same scene painted with bare Cairo and Pango calls.
// BM_PaintRatio paints both in the same iterations and reports the ratio.
//
// Text labels ("text") with long titles:
//   BM_LabelPaintRatio/<kind>/<n>  one paint of a 510 x 300 label holding n
//       characters, plain (kind 0) or in two-character colour segments
//       (kind 1), against bare Pango laying out and drawing the same text
//       (colours as attributes) into the same rectangle; ratio = label / bare.
//   BM_AgreementScrollStep/<n>     one wheel step and repaint of the risk
//       agreement's statement ("license.note" as its layout sets it up)
//       holding n characters.
//   BM_LabelFirstPaintRatio/<shape>/<n>  the first paint of a new text
//       against bare Pango (see there).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/system/AppFolder.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"
#include "ui/controls/DuiScrollVertical.h"
#include "ui/controls/DuiText.h"
#include "ui/toolkit/ControlBase.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

// The frame size is shared by the scene generator and both painters. MakeScene places primitives
// against these bounds, so changing one changes the positions as well as the bitmap size.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPrimitives = 2000;
// Width in pixels of the skin's border. It sets both the frame drawn into the 30 x 30 skins and
// the cut lines of NineGrid, so the stretched centre is 30 - 2 * 5 = 20 pixels square.
constexpr int kCorner = 5;

// MakeScene casts i % 4 to this type, so the enumerators must stay numbered 0 to 3. A fifth kind
// would not appear in the scene until that modulus changes too.
enum class Kind { GdiFill, AntialiasedFill, NineGrid, Text };

// One item of the scene. Each item carries a text pointer, but only the Text kind draws it. color
// is 0xAARRGGBB with alpha at 255, which is why the bare painter can ignore the alpha byte.
struct Primitive {
    Kind kind;
    int x, y, w, h;
    std::uint32_t color;
    const wchar_t* text;
};

// MakeScene picks from these with next(6), so that bound has to follow the number of entries.
// BarePainter keeps its UTF-8 copies in the same order.
const wchar_t* const kTexts[] = {L"台股加權指數", L"2330 台積電 612.00 ▲3.00", L"成交量 1,234,567",
                                 L"Bid 17,235.6", L"選擇權 買權 賣權",         L"主力籌碼 +1,024"};

// Builds the same scene on every run, because the seed is fixed. The order of the next() calls is
// part of the result: adding, removing or swapping one shifts all values drawn after it, and
// timings then no longer compare with earlier ones.
std::vector<Primitive> MakeScene() {
    std::vector<Primitive> scene;
    std::uint32_t seed = 12345;
    // A linear congruential step on a 32-bit value that wraps by design. The low 8 bits are
    // dropped because they repeat with short periods in such a generator. The result lies in 0 to
    // bound - 1, so bound must be above zero.
    auto next = [&seed](int bound) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(bound));
    };
    for (int i = 0; i < kPrimitives; ++i) {
        Primitive p;
        // The kinds take turns, which gives 500 of each in 2,000 and makes the painters switch
        // between kinds at every step instead of running one kind in a batch.
        p.kind = static_cast<Kind>(i % 4);
        // Size comes before position because the position's bound depends on it. Widths are 20 to
        // 199 and heights 12 to 71. A width of 100 leaves x in 0 to 1819, so the right edge is at
        // most 1919 and nothing is cut off by the canvas.
        p.w = 20 + next(180);
        p.h = 12 + next(60);
        p.x = next(kWidth - p.w);
        p.y = next(kHeight - p.h);
        p.color = 0xFF000000u | static_cast<std::uint32_t>(next(0xFFFFFF));
        p.text = kTexts[next(6)];
        scene.push_back(p);
    }
    return scene;
}

// Built on the first call and kept until exit. Both painters walk this one vector, so they paint
// equal primitives in equal order, and the overlaps come out alike.
const std::vector<Primitive>& Scene() {
    static const std::vector<Primitive> scene = MakeScene();
    return scene;
}

// The nine pieces of a nine-grid draw: (destination, source) rectangles.
template <typename Draw>
void NineGrid(const Primitive& p, int sourceSize, Draw draw) {
    // Calls draw(x, y, w, h, sx, sy, sw, sh) nine times with pieces that meet without overlapping.
    // For a 100 x 40 primitive at (0, 0) and a 30 pixel source, the corners are copied 5 x 5, the
    // top edge stretches 20 x 5 to 90 x 5, and the centre stretches 20 x 20 to 90 x 30.
    const int c = kCorner;
    const int inner = sourceSize - 2 * c;
    // Keeps at least one pixel between the corners, so no middle piece gets a zero or negative
    // size. The minimum is 11; the scene's smallest item, 20 x 12, is already above it.
    const int w = std::max(p.w, 2 * c + 1), h = std::max(p.h, 2 * c + 1);
    const int l = p.x, t = p.y, r = p.x + w, b = p.y + h;
    draw(l, t, c, c, 0, 0, c, c);
    draw(l, t + c, c, h - 2 * c, 0, c, c, inner);
    draw(l, b - c, c, c, 0, sourceSize - c, c, c);
    draw(l + c, t, w - 2 * c, c, c, 0, inner, c);
    draw(r - c, t, c, c, sourceSize - c, 0, c, c);
    draw(r - c, t + c, c, h - 2 * c, sourceSize - c, c, c, inner);
    draw(r - c, b - c, c, c, sourceSize - c, sourceSize - c, c, c);
    draw(l + c, b - c, w - 2 * c, c, c, sourceSize - c, inner, c);
    draw(l + c, t + c, w - 2 * c, h - 2 * c, c, c, inner, inner);
}

// ---- Through the GDI/GDI+ layer --------------------------------------------

class LayerPainter {
public:
    // Sets up everything a frame needs, so that PaintFrame pays only for drawing: the target
    // bitmap, the skin with its border and lighter centre, the font and the text format.
    LayerPainter()
        : m_skin(30, 30, Gdiplus::PixelFormat32bppARGB),
          m_font(L"微軟正黑體", 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, kWidth, kHeight);
        // The bitmap selected before is kept, because the destructor has to put it back.
        m_previous = m_dc.SelectObject(&m_bitmap);
        Gdiplus::Graphics skin(&m_skin);
        skin.Clear(Gdiplus::Color(255, 60, 90, 160));
        Gdiplus::SolidBrush centre(Gdiplus::Color(255, 230, 235, 245));
        skin.FillRectangle(&centre, kCorner, kCorner, 30 - 2 * kCorner, 30 - 2 * kCorner);
        // One line, cut with an ellipsis at the box's width. The bare painter asks Pango for the
        // same with its width and ellipsize settings.
        m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                                Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        m_format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    }
    // Members are destroyed after this body, m_bitmap before m_dc. Selecting the previous bitmap
    // first means m_bitmap is no longer in use by the DC when it goes.
    ~LayerPainter() { m_dc.SelectObject(m_previous); }

    // The background fill covers the previous frame, so each frame starts from the same pixels.
    // GDI fills go through m_dc and the rest through a Graphics made on that same DC, in scene
    // order, so later items cover earlier ones.
    void PaintFrame() {
        m_dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(32, 32, 32));
        Gdiplus::Graphics graphics(m_dc.GetSafeHdc());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        for (const Primitive& p : Scene()) {
            switch (p.kind) {
                case Kind::GdiFill:
                    m_dc.FillSolidRect(p.x, p.y, p.w, p.h, Gdiplus::Color(p.color).ToCOLORREF());
                    break;
                case Kind::AntialiasedFill: {
                    // Antialiasing is switched on for the ellipse alone and off again afterwards,
                    // so the setting does not carry over to the items that follow.
                    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
                    Gdiplus::SolidBrush brush{Gdiplus::Color(p.color)};
                    graphics.FillEllipse(&brush, p.x, p.y, p.w, p.h);
                    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
                    break;
                }
                case Kind::NineGrid:
                    NineGrid(p, 30, [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
                        graphics.DrawImage(&m_skin, Gdiplus::Rect(x, y, w, h), sx, sy, sw, sh,
                                           Gdiplus::UnitPixel);
                    });
                    break;
                case Kind::Text: {
                    Gdiplus::SolidBrush brush{Gdiplus::Color(p.color)};
                    Gdiplus::RectF box(static_cast<Gdiplus::REAL>(p.x), static_cast<Gdiplus::REAL>(p.y),
                                       static_cast<Gdiplus::REAL>(p.w), static_cast<Gdiplus::REAL>(p.h));
                    // A length of -1 means the text runs to its terminating null.
                    graphics.DrawString(p.text, -1, &m_font, box, &m_format, &brush);
                    break;
                }
            }
        }
    }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_previous = nullptr;
    Gdiplus::Bitmap m_skin;
    Gdiplus::Font m_font;
    Gdiplus::StringFormat m_format;
};

// ---- Bare Cairo and Pango ---------------------------------------------------

class BarePainter {
public:
    // Repeats LayerPainter's set-up with bare calls: the same canvas size, the same skin colours
    // and border, and the same font family and size. A change to one constructor needs the same
    // change in the other, or the ratio compares different work.
    BarePainter() {
        m_target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        m_skin = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 30);
        cairo_t* cr = cairo_create(m_skin);
        cairo_set_source_rgb(cr, 60 / 255.0, 90 / 255.0, 160 / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 230 / 255.0, 235 / 255.0, 245 / 255.0);
        cairo_rectangle(cr, kCorner, kCorner, 30 - 2 * kCorner, 30 - 2 * kCorner);
        cairo_fill(cr);
        cairo_destroy(cr);
        // Borrowed, not owned: the destructor releases the font and the surfaces but leaves the
        // context alone.
        m_context = platform::gdi::ThreadTextContext();
        m_font = pango_font_description_new();
        pango_font_description_set_family(m_font, platform::gdi::ResolveFontFamily(L"微軟正黑體").c_str());
        // An absolute size is in device units, so this is 14 pixels, matching UnitPixel in
        // LayerPainter.
        pango_font_description_set_absolute_size(m_font, 14 * PANGO_SCALE);
        // Converted once here, so that a frame's time holds no UTF-8 conversion. Entry i belongs
        // to kTexts[i], which the lookup in PaintFrame relies on.
        for (const wchar_t* text : kTexts)
            m_utf8.push_back(platform::ToUtf8(text));
    }
    ~BarePainter() {
        pango_font_description_free(m_font);
        cairo_surface_destroy(m_skin);
        cairo_surface_destroy(m_target);
    }

    void PaintFrame() {
        cairo_t* cr = cairo_create(m_target);
        cairo_set_source_rgb(cr, 32 / 255.0, 32 / 255.0, 32 / 255.0);
        cairo_paint(cr);
        for (const Primitive& p : Scene()) {
            // Splits 0xAARRGGBB into Cairo's 0 to 1 channels: 0xFF336699 gives 0.2, 0.4 and 0.6.
            auto setColor = [&] {
                cairo_set_source_rgb(cr, ((p.color >> 16) & 0xFF) / 255.0, ((p.color >> 8) & 0xFF) / 255.0,
                                     (p.color & 0xFF) / 255.0);
            };
            switch (p.kind) {
                case Kind::GdiFill:
                    setColor();
                    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
                    cairo_fill(cr);
                    break;
                case Kind::AntialiasedFill:
                    setColor();
                    // An ellipse is a unit circle under a scale. For x = 10, y = 20, w = 100, h =
                    // 40 the centre is (60, 40) and the scale (50, 20). Cairo transforms points as
                    // they are added and does not save the path with the state, so the path
                    // survives cairo_restore and is filled under the normal matrix.
                    cairo_save(cr);
                    cairo_translate(cr, p.x + p.w / 2.0, p.y + p.h / 2.0);
                    cairo_scale(cr, p.w / 2.0, p.h / 2.0);
                    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
                    cairo_restore(cr);
                    cairo_fill(cr);
                    break;
                case Kind::NineGrid:
                    NineGrid(p, 30, [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
                        // The clip is set in canvas coordinates before the matrix changes. After
                        // that, the origin is the piece's corner and one source pixel covers w /
                        // sw by h / sh canvas pixels. The restore removes the clip and the matrix
                        // before the next piece.
                        cairo_save(cr);
                        cairo_rectangle(cr, x, y, w, h);
                        cairo_clip(cr);
                        cairo_translate(cr, x, y);
                        cairo_scale(cr, static_cast<double>(w) / sw, static_cast<double>(h) / sh);
                        // Only the piece's own part of the skin becomes the source. Together with
                        // the pad mode below, filtering at the edges repeats the piece's border
                        // pixels and does not mix in colour from the neighbouring piece.
                        cairo_surface_t* part = cairo_surface_create_for_rectangle(m_skin, sx, sy, sw, sh);
                        cairo_set_source_surface(cr, part, 0, 0);
                        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
                        cairo_paint(cr);
                        // Drops this function's reference only; the source pattern holds its own
                        // for as long as it needs the surface.
                        cairo_surface_destroy(part);
                        cairo_restore(cr);
                    });
                    break;
                case Kind::Text: {
                    PangoLayout* layout = pango_layout_new(m_context);
                    pango_layout_set_font_description(layout, m_font);
                    // Finds the UTF-8 copy by comparing pointers, not characters. The loop ends
                    // because MakeScene takes p.text from kTexts itself; a primitive with a text
                    // from elsewhere would break that.
                    std::size_t index = 0;
                    while (kTexts[index] != p.text)
                        ++index;
                    pango_layout_set_text(layout, m_utf8[index].c_str(), -1);
                    // Ellipsizing takes effect only once a width is set. Pango widths are in units
                    // of 1 / PANGO_SCALE pixel.
                    pango_layout_set_width(layout, p.w * PANGO_SCALE);
                    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                    // The width limit does not bound the height. A box may be only 12 pixels high,
                    // less than a line of 14 pixel text, so the clip cuts off what hangs below.
                    cairo_save(cr);
                    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
                    cairo_clip(cr);
                    setColor();
                    cairo_move_to(cr, p.x, p.y);
                    pango_cairo_show_layout(cr, layout);
                    cairo_restore(cr);
                    g_object_unref(layout);
                    break;
                }
            }
        }
        cairo_destroy(cr);
        // Makes sure pending drawing has reached the image before the frame counts as done.
        cairo_surface_flush(m_target);
    }

private:
    cairo_surface_t* m_target = nullptr;
    cairo_surface_t* m_skin = nullptr;
    PangoContext* m_context = nullptr;
    PangoFontDescription* m_font = nullptr;
    std::vector<std::string> m_utf8;
};

// The painter is built before the loop, so its set-up is not timed. Counting primitives as items
// makes the report show primitives per second beside the time per frame.
void BM_PaintFrameLayer(benchmark::State& state) {
    LayerPainter painter;
    for (auto _ : state)
        painter.PaintFrame();
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}
BENCHMARK(BM_PaintFrameLayer)->Unit(benchmark::kMillisecond);

void BM_PaintFrameBareCairo(benchmark::State& state) {
    BarePainter painter;
    for (auto _ : state)
        painter.PaintFrame();
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}
BENCHMARK(BM_PaintFrameBareCairo)->Unit(benchmark::kMillisecond);

// Both painters in the same iterations, so the ratio compares like with like.
void BM_PaintRatio(benchmark::State& state) {
    // The loop times each painter by hand, as the benchmark's own clock covers the two together.
    // One reading, middle, ends the first interval and starts the second, so no time falls between
    // them.
    LayerPainter layer;
    BarePainter bare;
    double layerSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        layer.PaintFrame();
        auto middle = std::chrono::steady_clock::now();
        bare.PaintFrame();
        auto end = std::chrono::steady_clock::now();
        layerSeconds += std::chrono::duration<double>(middle - start).count();
        bareSeconds += std::chrono::duration<double>(end - middle).count();
    }
    // The sums become means per frame in milliseconds: 0.5 s over 100 frames is 5 ms. The ratio
    // divides the sums directly, which equals the ratio of the means.
    double frames = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = layerSeconds / frames * 1000;
    state.counters["bare_ms"] = bareSeconds / frames * 1000;
    state.counters["ratio"] = bareSeconds > 0 ? layerSeconds / bareSeconds : 0;
}
BENCHMARK(BM_PaintRatio)->Unit(benchmark::kMillisecond);

// ---- Text labels with long titles ------------------------------------------

constexpr int kLabelLeft = 28;
// The label spans 28 to 538 across and 58 to 358 down at its default size, so it lies inside the
// 560 x 460 canvas.
constexpr int kLabelTop = 58;
constexpr int kLabelWidth = 510;
constexpr int kLabelHeight = 300;
constexpr int kCanvasWidth = 560;
constexpr int kCanvasHeight = 460;
constexpr const wchar_t* kStatementSentence =
    L"投資人應審慎評估本身財務狀況與風險承受能力，並詳閱相關交易規則與公開說明書。";

// n characters of the statement, a new paragraph every 120.
std::wstring StatementText(int n) {
    // Each pass adds one character, so the length equals i and the result has exactly n. A newline
    // takes the place of a sentence character instead of being added: n = 1000 holds 8 newlines,
    // at 119, 239 and so on to 959.
    const std::wstring sentence(kStatementSentence);
    std::wstring text;
    for (int i = 0; static_cast<int>(text.size()) < n; ++i) {
        text += (i % 120 == 119) ? L'\n' : sentence[static_cast<std::size_t>(i) % sentence.size()];
    }
    return text;
}

// The same n characters as two-character segments in alternating colours.
std::wstring ColouredTitle(const std::wstring& text) {
    // "abcde" becomes ab in the first colour, cd in the second and e in the first, as substr stops
    // at the end. Each tag adds 9 characters, so 1,000 characters of text make a title of 5,500.
    // BareLabelPainter repeats both the split and the colours.
    std::wstring title;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        title += (i / 2) % 2 == 0 ? L"<#D03030>" : L"<#208040>";
        title += text.substr(i, 2);
    }
    return title;
}

// A scratch program folder with a scroll bar image, and one toolkit object
// for as long as it lives.
class LabelToolkit {
public:
    LabelToolkit() {
        // mkdtemp replaces the X's in the string itself, which is why pattern is a modifiable copy
        // and is the folder's name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-paintbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_folder = pattern;
        std::filesystem::create_directories(m_folder / "xml");
        std::filesystem::create_directories(m_folder / "Log");
        std::filesystem::create_directories(m_folder / "skins");
        cairo_surface_t* bar = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 24);
        cairo_t* cr = cairo_create(bar);
        cairo_set_source_rgb(cr, 0.6, 0.65, 0.75);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(bar, (m_folder / "skins" / "scroll.png").c_str());
        cairo_surface_destroy(bar);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the toolkit object is made. The name IDB_SCROLL_V is the one the
        // scrolling labels ask for in img-scroll.
        std::ofstream(m_folder / "xml" / "resource.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
               "<res type=\"img\" name=\"IDB_SCROLL_V\" file=\"skins\\scroll.png\"/></root>";
        // Set after the files exist and before the DuiSystem is made, so that lookups relative to
        // the program folder find them from the start.
        SetAppFolderForTesting(CString(platform::FromUtf8(m_folder.string()).c_str()));
        // The pointer is not kept; the destructor ends the object through the static Release.
        new DuiSystem(nullptr, nullptr, 1028, L"", 1116, 102, L"");
    }
    // Undoes the constructor in reverse: the toolkit goes first, then the folder setting, and the
    // files last. The error_code overload keeps a failed removal from throwing out of a
    // destructor.
    ~LabelToolkit() {
        DuiSystem::Release();
        SetAppFolderForTesting(CString());
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

private:
    std::filesystem::path m_folder;
};

// The parent of a label: a repaint request marks the label's picture stale,
// as a dialog does.
class LabelHost : public CControlBase {
public:
    LabelHost() : CControlBase(nullptr, nullptr) { StoreRect(RECT{0, 0, kCanvasWidth, kCanvasHeight}); }
    // Nothing is painted here. The call only clears the child's flag, and the picture is made
    // again at the next Draw that LabelPainter issues.
    int OnControlUpdate(int, int, int, int, BOOL update, CControlBase* child) override {
        if (update && child != nullptr) {
            child->SetUpdate(FALSE);
        }
        return 0;
    }
};

// One label under a host, painted into a memory DC the size of the
// agreement's dialog.
class LabelPainter {
public:
    // Prepares the canvas, the host and the label, then paints once so that the benchmark loop
    // starts with a label that has already been drawn. Width and height are in pixels.
    LabelPainter(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& attributes,
                 const std::wstring& title, int width = kLabelWidth, int height = kLabelHeight) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, kCanvasWidth, kCanvasHeight);
        m_previous = m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(0, 0, kCanvasWidth, kCanvasHeight, RGB(250, 250, 250));
        m_text = new CDuiText(nullptr, &m_host);
        m_host.AddControl(m_text);
        m_text->SetAttribute(L"fontname", L"微軟正黑體", TRUE);
        m_text->SetAttribute(L"fontwidth", L"12", TRUE);
        m_text->SetAttribute(L"crtext", L"FF303030", TRUE);
        // Applied after the three defaults above, so a caller's attribute can replace one of them.
        for (const auto& [name, value] : attributes) {
            m_text->SetAttribute(name, value, TRUE);
        }
        m_text->SetRect(kLabelLeft, kLabelTop, kLabelLeft + width, kLabelTop + height);
        m_text->SetTitle(title.c_str());
        Paint();  // the layout made when the text changed
    }
    ~LabelPainter() { m_dc.SelectObject(m_previous); }

    // A new text and its first paint.
    void Show(const std::wstring& title) {
        // Changes the text and paints within one call, so a timing around Show covers both the
        // layout of the new text and its drawing.
        m_text->SetTitle(title.c_str());
        Paint();
    }
    // A paint with the label's picture stale, as after a scroll step.
    void Paint() {
        // Without this the label could draw from the picture it already has, and the timing would
        // miss the painting itself.
        m_text->SetUpdate(FALSE);
        m_text->Draw(m_dc, CRect(0, 0, kCanvasWidth, kCanvasHeight));
    }
    // One wheel step, down until the end and then up again.
    void ScrollStep() {
        // A step that leaves the position unchanged has met an end, so the direction flips and a
        // second step is sent; that call then scrolls twice but still draws once. Unlike Paint, it
        // does not clear the flag itself, but leaves that to the repaint request reaching
        // LabelHost.
        CDuiScrollVertical* bar = m_text->GetScrollBar();
        const int before = bar->GetScrollCurrentPos();
        // The second argument is the direction, 1 for down and 0 for up. The point lies 10 pixels
        // inside the label's top left corner.
        m_text->OnScroll(TRUE, m_down ? 1 : 0, CPoint(kLabelLeft + 10, kLabelTop + 10), 1);
        if (bar->GetScrollCurrentPos() == before) {
            m_down = !m_down;
            m_text->OnScroll(TRUE, m_down ? 1 : 0, CPoint(kLabelLeft + 10, kLabelTop + 10), 1);
        }
        m_text->Draw(m_dc, CRect(0, 0, kCanvasWidth, kCanvasHeight));
    }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_previous = nullptr;
    LabelHost m_host;
    CDuiText* m_text = nullptr;  // owned by the host
    bool m_down = true;
};

// Bare Pango: the same text laid out at the label's width and drawn into
// the label's rectangle, colours as attributes.
class BareLabelPainter {
public:
    // The UTF-8 text, the font and the colour attributes are made here, outside the timing. text
    // must be the plain text without colour tags, since the colours are worked out from the
    // character positions.
    BareLabelPainter(const std::wstring& text, bool coloured, int width = kLabelWidth,
                     int height = kLabelHeight)
        : m_utf8(platform::ToUtf8(text)), m_width(width), m_height(height) {
        m_target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvasWidth, kCanvasHeight);
        m_font = pango_font_description_new();
        pango_font_description_set_family(m_font, platform::gdi::ResolveFontFamily(L"微軟正黑體").c_str());
        pango_font_description_set_absolute_size(m_font, 12 * PANGO_SCALE);
        if (coloured) {
            m_attributes = pango_attr_list_new();
            const std::size_t total = m_utf8.size();
            // Pango counts attribute ranges in UTF-8 bytes, not characters. For three Chinese
            // characters of 3 bytes each, the first segment covers bytes 0 to 6 and the second 6
            // to 9, the end being exclusive.
            std::size_t byte = 0;
            for (std::size_t i = 0; i < text.size(); i += 2) {
                const std::size_t length = platform::ToUtf8(text.substr(i, 2)).size();
                const bool red = (i / 2) % 2 == 0;
                // Pango's channels have 16 bits, so each byte is doubled: D0 becomes D0D0. The
                // colours are the D03030 and 208040 of ColouredTitle.
                PangoAttribute* colour = pango_attr_foreground_new(
                    red ? 0xD0D0 : 0x2020, red ? 0x3030 : 0x8080, red ? 0x3030 : 0x4040);
                colour->start_index = static_cast<guint>(byte);
                colour->end_index = static_cast<guint>(std::min(total, byte + length));
                // The list takes over the attribute, so it is not freed separately; the destructor
                // releases the list.
                pango_attr_list_insert(m_attributes, colour);
                byte += length;
            }
        }
    }
    ~BareLabelPainter() {
        if (m_attributes != nullptr) {
            pango_attr_list_unref(m_attributes);
        }
        pango_font_description_free(m_font);
        cairo_surface_destroy(m_target);
    }

    // Makes a new layout on each call, so the bare time always includes laying out the whole text,
    // also the part that falls below the rectangle and is clipped.
    void Paint() {
        cairo_t* cr = cairo_create(m_target);
        PangoLayout* layout = pango_layout_new(platform::gdi::ThreadTextContext());
        pango_layout_set_font_description(layout, m_font);
        pango_layout_set_text(layout, m_utf8.data(), static_cast<int>(m_utf8.size()));
        pango_layout_set_width(layout, m_width * PANGO_SCALE);
        // Breaks between words where possible and inside a word where it would not fit the width.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (m_attributes != nullptr) {
            // The layout takes its own reference, so releasing the layout below leaves
            // m_attributes usable for the next paint.
            pango_layout_set_attributes(layout, m_attributes);
        }
        cairo_rectangle(cr, kLabelLeft, kLabelTop, m_width, m_height);
        cairo_clip(cr);
        // Close to the label's crtext of 303030, since 0x30 / 255 is about 0.19.
        cairo_set_source_rgb(cr, 0.19, 0.19, 0.19);
        cairo_move_to(cr, kLabelLeft, kLabelTop);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_flush(m_target);
    }

private:
    std::string m_utf8;
    int m_width = kLabelWidth;
    int m_height = kLabelHeight;
    cairo_surface_t* m_target = nullptr;
    PangoFontDescription* m_font = nullptr;
    PangoAttrList* m_attributes = nullptr;
};

// Both painters in the same iterations, so the ratio compares like with like.
void BM_LabelPaintRatio(benchmark::State& state) {
    // The arguments are the colour flag and the character count. The label receives the tagged
    // title, while Pango receives the plain text and a flag, so both show the same characters.
    const bool coloured = state.range(0) != 0;
    const std::wstring text = StatementText(static_cast<int>(state.range(1)));
    // Declared before the label so that it is destroyed after it: the label must not outlive the
    // toolkit object and the scratch folder.
    LabelToolkit toolkit;
    LabelPainter label({}, coloured ? ColouredTitle(text) : text);
    BareLabelPainter bare(text, coloured);
    double labelSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        label.Paint();
        auto middle = std::chrono::steady_clock::now();
        bare.Paint();
        auto end = std::chrono::steady_clock::now();
        labelSeconds += std::chrono::duration<double>(middle - start).count();
        bareSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double paints = static_cast<double>(state.iterations());
    state.counters["label_ms"] = labelSeconds / paints * 1000;
    state.counters["bare_ms"] = bareSeconds / paints * 1000;
    state.counters["ratio"] = bareSeconds > 0 ? labelSeconds / bareSeconds : 0;
}
// Each colour mode runs with each length, eight runs in all.
BENCHMARK(BM_LabelPaintRatio)
    ->ArgNames({"coloured", "n"})
    ->ArgsProduct({{0, 1}, {1000, 4000, 10000, 40000}})
    ->Unit(benchmark::kMillisecond);

void BM_AgreementScrollStep(benchmark::State& state) {
    LabelToolkit toolkit;
    // Takes the default 510 x 300 size. The constructor has already painted the text once, so the
    // loop measures scrolling and repainting, not the first layout.
    LabelPainter note(
        {{L"auto-changeline", L"true"}, {L"img-scroll", L"skin:IDB_SCROLL_V"}, {L"scroll-width", L"8"}},
        StatementText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        note.ScrollStep();
    }
}
BENCHMARK(BM_AgreementScrollStep)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The first paint of a new text, which a person meets whenever a label is
// given one (the agreement's statement from the server, an announcement):
// each iteration gives the label a text it has not laid out (two texts in
// turn) and bare Pango lays out and draws the same text at the same width.
//   BM_LabelFirstPaintRatio/<shape>/<n>
//     shape 0  plain: n characters of the statement in 510 x 300
//     shape 1  words: n "ab cd " words in 200 x 300
//     shape 2  coloured: n "<#FF0000>ab" segments in 510 x 300
//     shape 3  agreement: n characters of the statement in a 504 x 300
//              label that scrolls ("license.note"), bare Pango at its text
//              width (496)
// label_ms and bare_ms are the least of the iterations for each, ratio
// their quotient.
std::wstring Repeated(const wchar_t* piece, int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

void BM_LabelFirstPaintRatio(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes;
    // text is what Pango lays out and title what the label is given; they differ only when there
    // are colour tags. width is the label's whole width and textWidth the part left for text,
    // which differ only when a scroll bar takes 8 pixels.
    std::wstring text;
    std::wstring title;
    int width = kLabelWidth;
    int textWidth = kLabelWidth;
    switch (shape) {
        case 0:
            text = StatementText(n);
            title = text;
            break;
        case 1:
            // Here n counts pieces, not characters: 2,000 pieces of 6 characters make 12,000.
            text = Repeated(L"ab cd ", n);
            title = text;
            width = textWidth = 200;
            break;
        case 2:
            // Two characters per segment fits BareLabelPainter's split, so Pango gets one
            // attribute for each tag in the title: 2,000 segments give 4,000 characters of text
            // and a title of 22,000.
            text = Repeated(L"ab", n);
            title = Repeated(L"<#FF0000>ab", n);
            break;
        default:
            attributes = {{L"auto-changeline", L"true"},
                          {L"img-scroll", L"skin:IDB_SCROLL_V"},
                          {L"scroll-width", L"8"}};
            text = StatementText(n);
            title = text;
            width = 504;
            textWidth = 504 - 8;
            break;
    }
    // Two texts in turn, so that each paint meets a text new to the label.
    const std::wstring titles[2] = {title, title + L"。"};
    // The added full stop makes the second text unequal to the first at the cost of one character,
    // so the two turns do nearly the same work.
    const std::wstring texts[2] = {text, text + L"。"};
    LabelToolkit toolkit;
    // Starts with an empty title, so the constructor's own paint does not lay out either text and
    // the first timed Show meets a new one.
    LabelPainter label(attributes, L"", width, kLabelHeight);
    BareLabelPainter bare[2] = {{texts[0], shape == 2, textWidth}, {texts[1], shape == 2, textWidth}};
    // Larger than any real measurement, so the first iteration replaces it. Taking the least keeps
    // a pause caused by other work on the machine out of the result, which a mean would include.
    double labelLeast = 1e9;
    double bareLeast = 1e9;
    int turn = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        label.Show(titles[turn]);
        auto middle = std::chrono::steady_clock::now();
        bare[turn].Paint();
        auto end = std::chrono::steady_clock::now();
        labelLeast = std::min(labelLeast, std::chrono::duration<double>(middle - start).count());
        bareLeast = std::min(bareLeast, std::chrono::duration<double>(end - middle).count());
        // Alternates between 0 and 1, so the label is never given the text it already holds.
        turn = 1 - turn;
    }
    state.counters["label_ms"] = labelLeast * 1000;
    state.counters["bare_ms"] = bareLeast * 1000;
    state.counters["ratio"] = bareLeast > 0 ? labelLeast / bareLeast : 0;
}
BENCHMARK(BM_LabelFirstPaintRatio)
    ->ArgNames({"shape", "n"})
    ->Args({0, 5000})
    ->Args({0, 20000})
    ->Args({1, 2000})
    ->Args({1, 8000})
    ->Args({2, 2000})
    ->Args({2, 8000})
    ->Args({3, 5000})
    ->Args({3, 20000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
