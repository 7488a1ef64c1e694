// One 1920 x 1080 frame of 2,000 mixed primitives (fills, nine-grid image
// draws, text runs) painted into a memory DC through the GDI/GDI+ layer,
// against the same scene painted with bare Cairo and Pango calls.
// BM_PaintRatio paints both in the same iterations and reports the ratio.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/TextLayout.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/string/Encoding.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPrimitives = 2000;
constexpr int kCorner = 5;

enum class Kind { GdiFill, AntialiasedFill, NineGrid, Text };

struct Primitive {
    Kind kind;
    int x, y, w, h;
    std::uint32_t color;
    const wchar_t* text;
};

const wchar_t* const kTexts[] = {L"台股加權指數", L"2330 台積電 612.00 ▲3.00", L"成交量 1,234,567",
                                 L"Bid 17,235.6", L"選擇權 買權 賣權",         L"主力籌碼 +1,024"};

std::vector<Primitive> MakeScene() {
    std::vector<Primitive> scene;
    std::uint32_t seed = 12345;
    auto next = [&seed](int bound) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(bound));
    };
    for (int i = 0; i < kPrimitives; ++i) {
        Primitive p;
        p.kind = static_cast<Kind>(i % 4);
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

const std::vector<Primitive>& Scene() {
    static const std::vector<Primitive> scene = MakeScene();
    return scene;
}

// The nine pieces of a nine-grid draw: (destination, source) rectangles.
template <typename Draw>
void NineGrid(const Primitive& p, int sourceSize, Draw draw) {
    const int c = kCorner;
    const int inner = sourceSize - 2 * c;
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
    LayerPainter()
        : m_skin(30, 30, Gdiplus::PixelFormat32bppARGB),
          m_font(L"微軟正黑體", 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, kWidth, kHeight);
        m_previous = m_dc.SelectObject(&m_bitmap);
        Gdiplus::Graphics skin(&m_skin);
        skin.Clear(Gdiplus::Color(255, 60, 90, 160));
        Gdiplus::SolidBrush centre(Gdiplus::Color(255, 230, 235, 245));
        skin.FillRectangle(&centre, kCorner, kCorner, 30 - 2 * kCorner, 30 - 2 * kCorner);
        m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                                Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        m_format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    }
    ~LayerPainter() { m_dc.SelectObject(m_previous); }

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
        m_context = platform::gdi::ThreadTextContext();
        m_font = pango_font_description_new();
        pango_font_description_set_family(m_font, platform::gdi::ResolveFontFamily(L"微軟正黑體").c_str());
        pango_font_description_set_absolute_size(m_font, 14 * PANGO_SCALE);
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
                    cairo_save(cr);
                    cairo_translate(cr, p.x + p.w / 2.0, p.y + p.h / 2.0);
                    cairo_scale(cr, p.w / 2.0, p.h / 2.0);
                    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
                    cairo_restore(cr);
                    cairo_fill(cr);
                    break;
                case Kind::NineGrid:
                    NineGrid(p, 30, [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
                        cairo_save(cr);
                        cairo_rectangle(cr, x, y, w, h);
                        cairo_clip(cr);
                        cairo_translate(cr, x, y);
                        cairo_scale(cr, static_cast<double>(w) / sw, static_cast<double>(h) / sh);
                        cairo_surface_t* part = cairo_surface_create_for_rectangle(m_skin, sx, sy, sw, sh);
                        cairo_set_source_surface(cr, part, 0, 0);
                        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
                        cairo_paint(cr);
                        cairo_surface_destroy(part);
                        cairo_restore(cr);
                    });
                    break;
                case Kind::Text: {
                    PangoLayout* layout = pango_layout_new(m_context);
                    pango_layout_set_font_description(layout, m_font);
                    std::size_t index = 0;
                    while (kTexts[index] != p.text)
                        ++index;
                    pango_layout_set_text(layout, m_utf8[index].c_str(), -1);
                    pango_layout_set_width(layout, p.w * PANGO_SCALE);
                    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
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
        cairo_surface_flush(m_target);
    }

private:
    cairo_surface_t* m_target = nullptr;
    cairo_surface_t* m_skin = nullptr;
    PangoContext* m_context = nullptr;
    PangoFontDescription* m_font = nullptr;
    std::vector<std::string> m_utf8;
};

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
    double frames = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = layerSeconds / frames * 1000;
    state.counters["bare_ms"] = bareSeconds / frames * 1000;
    state.counters["ratio"] = bareSeconds > 0 ? layerSeconds / bareSeconds : 0;
}
BENCHMARK(BM_PaintRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
