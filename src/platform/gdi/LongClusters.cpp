#include "platform/gdi/LongClusters.h"

#include <pango/pango.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::gdi {
namespace {

thread_local int t_wholeClusters = 0;
thread_local int t_longestClusterShaped = 0;

// The last marks of the shaped ones that must lie at one place, glyph for
// glyph, before the rest may go: each pixel is settled after 255 draws.
constexpr int kSettledMarks = 256;

// What our own shapes hold, to tell them from a caller's.
char g_hiddenMarksTag;

// A run of one mark repeated past kShownMarks, in bytes of the layout's text.
struct MarkRun {
    int base = 0;         // the letter the run follows
    int firstHidden = 0;  // after kShownMarks of its marks
    int end = 0;
    int marks = 0;
    bool hidden = false;  // its marks past kShownMarks take no room
};

// The runs of a layout's text, kept with the layout for the attributes
// set after it (found again when its text is set, or when the text Pango
// holds is no longer the one they were found in).
struct LayoutRuns {
    const char* text = nullptr;  // Pango's copy they were found in
    std::size_t bytes = 0;
    std::vector<MarkRun> runs;
};

GQuark RunsQuark() {
    static const GQuark quark = g_quark_from_static_string("lumora-long-mark-runs");
    return quark;
}

void FreeRuns(gpointer runs) {
    delete static_cast<LayoutRuns*>(runs);
}

std::vector<MarkRun> FindRuns(const char* text, int bytes) {
    std::vector<MarkRun> runs;
    const char* end = text + bytes;
    const char* base = nullptr;  // the letter a run of marks follows
    const char* place = text;
    while (place < end) {
        const gunichar mark = g_utf8_get_char(place);
        if (!g_unichar_ismark(mark)) {
            base = place;
            place = g_utf8_next_char(place);
            continue;
        }
        const char* hidden = nullptr;
        int count = 0;
        while (place < end && g_utf8_get_char(place) == mark) {
            if (count == kShownMarks) {
                hidden = place;
            }
            ++count;
            place = g_utf8_next_char(place);
        }
        // Only a run straight after its letter: one after other marks is
        // placed by them too.
        if (hidden != nullptr && base != nullptr) {
            MarkRun run;
            run.base = static_cast<int>(base - text);
            run.firstHidden = static_cast<int>(hidden - text);
            run.end = static_cast<int>(std::min(place, end) - text);
            run.marks = count;
            runs.push_back(run);
        }
        base = nullptr;
    }
    return runs;
}

gboolean IsOurs(PangoAttribute* attribute, gpointer) {
    return attribute->klass->type == PANGO_ATTR_SHAPE &&
           reinterpret_cast<PangoAttrShape*>(attribute)->data == &g_hiddenMarksTag;
}

gboolean NoteOurs(PangoAttribute* attribute, gpointer found) {
    if (IsOurs(attribute, nullptr)) {
        *static_cast<bool*>(found) = true;
    }
    return FALSE;
}

// The caller's attributes without any shapes of ours (a list read back
// from a layout and set again holds them), as a new reference.
PangoAttrList* WithoutOurs(PangoAttrList* attributes) {
    if (attributes == nullptr) {
        return nullptr;
    }
    bool found = false;
    pango_attr_list_filter(attributes, NoteOurs, &found);
    if (!found) {
        return pango_attr_list_ref(attributes);
    }
    PangoAttrList* copy = pango_attr_list_copy(attributes);
    PangoAttrList* removed = pango_attr_list_filter(copy, IsOurs, nullptr);
    if (removed != nullptr) {
        pango_attr_list_unref(removed);
    }
    return copy;
}

// Whether the font lays the run's last shaped marks at one place, glyph for
// glyph: the base and the run's first kShownMarks marks laid out alone in
// the layout's font and attributes (a mark's place hangs only on what comes
// before it).
bool MarksLieAtOnePlace(PangoLayout* layout, PangoAttrList* attributes, const MarkRun& run) {
    PangoLayout* probe = pango_layout_new(pango_layout_get_context(layout));
    pango_layout_set_font_description(probe, pango_layout_get_font_description(layout));
    pango_layout_set_text(probe, pango_layout_get_text(layout) + run.base, run.firstHidden - run.base);
    if (attributes != nullptr) {
        PangoAttrList* from = pango_attr_list_copy(attributes);
        pango_attr_list_update(from, 0, run.base, 0);
        pango_layout_set_attributes(probe, from);
        pango_attr_list_unref(from);
    }
    bool atOnePlace = false;
    PangoLayoutLine* line = pango_layout_get_line_readonly(probe, 0);
    // The base and its marks one run in one font.
    if (line != nullptr && line->runs != nullptr && line->runs->next == nullptr) {
        const auto* laid = static_cast<const PangoGlyphItem*>(line->runs->data);
        const PangoGlyphString* glyphs = laid->glyphs;
        const int count = glyphs->num_glyphs;
        if (count > kSettledMarks) {
            // The run's last marks, in the order the text holds them.
            const int from = (laid->item->analysis.level % 2) != 0 ? 0 : count - kSettledMarks;
            const PangoGlyphInfo& model = glyphs->glyphs[from];
            atOnePlace = (model.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && model.glyph != PANGO_GLYPH_EMPTY;
            for (int i = from; atOnePlace && i < from + kSettledMarks; ++i) {
                const PangoGlyphInfo& glyph = glyphs->glyphs[i];
                atOnePlace = glyph.glyph == model.glyph && glyph.geometry.width == 0 &&
                             glyph.geometry.x_offset == model.geometry.x_offset &&
                             glyph.geometry.y_offset == model.geometry.y_offset;
            }
        }
    }
    g_object_unref(probe);
    return atOnePlace;
}

std::vector<MarkRun>& RunsOf(PangoLayout* layout) {
    const char* text = pango_layout_get_text(layout);
    const std::size_t bytes = std::strlen(text);
    auto* kept = static_cast<LayoutRuns*>(g_object_get_qdata(G_OBJECT(layout), RunsQuark()));
    if (kept == nullptr || kept->text != text || kept->bytes != bytes) {
        kept = new LayoutRuns;
        kept->text = text;
        kept->bytes = bytes;
        kept->runs = FindRuns(text, static_cast<int>(bytes));
        g_object_set_qdata_full(G_OBJECT(layout), RunsQuark(), kept, FreeRuns);
    }
    return kept->runs;
}

}  // namespace

void SetLayoutText(PangoLayout* layout, const char* utf8, int bytes) {
    pango_layout_set_text(layout, utf8, bytes);
    // The runs found in the text before go (Pango's new copy may stand
    // where the old one stood, at its length).
    g_object_set_qdata(G_OBJECT(layout), RunsQuark(), nullptr);
    // Marks hidden in the text before would hide others now: the held
    // attributes stay without them until attributes are set for this text.
    PangoAttrList* held = pango_layout_get_attributes(layout);
    if (held != nullptr) {
        PangoAttrList* own = WithoutOurs(held);
        if (own != held) {
            pango_layout_set_attributes(layout, own);
        }
        pango_attr_list_unref(own);
    }
}

void SetLayoutAttributes(PangoLayout* layout, PangoAttrList* attributes) {
    PangoAttrList* own = WithoutOurs(attributes);
    std::vector<MarkRun>& runs = RunsOf(layout);
    if (runs.empty()) {
        pango_layout_set_attributes(layout, own);
        if (own != nullptr) {
            pango_attr_list_unref(own);
        }
        return;
    }
    PangoAttrList* merged = nullptr;
    for (MarkRun& run : runs) {
        const bool hide = t_wholeClusters == 0 && MarksLieAtOnePlace(layout, own, run);
        run.hidden = hide;
        t_longestClusterShaped = std::max(t_longestClusterShaped, hide ? kShownMarks : run.marks);
        if (!hide) {
            continue;
        }
        if (merged == nullptr) {
            merged = own != nullptr ? pango_attr_list_copy(own) : pango_attr_list_new();
        }
        PangoRectangle none = {0, 0, 0, 0};
        PangoAttribute* shape =
            pango_attr_shape_new_with_data(&none, &none, &g_hiddenMarksTag, nullptr, nullptr);
        shape->start_index = static_cast<guint>(run.firstHidden);
        shape->end_index = static_cast<guint>(run.end);
        pango_attr_list_insert(merged, shape);
    }
    pango_layout_set_attributes(layout, merged != nullptr ? merged : own);
    if (merged != nullptr) {
        pango_attr_list_unref(merged);
    }
    if (own != nullptr) {
        pango_attr_list_unref(own);
    }
}

int CaretIndex(PangoLayout* layout, int index) {
    const auto* kept = static_cast<LayoutRuns*>(g_object_get_qdata(G_OBJECT(layout), RunsQuark()));
    if (kept == nullptr || kept->text != pango_layout_get_text(layout)) {
        return index;
    }
    for (const MarkRun& run : kept->runs) {
        if (run.hidden && index >= run.firstHidden && index < run.end) {
            return run.base;
        }
    }
    return index;
}

int LongestClusterShaped() {
    return t_longestClusterShaped;
}

void ResetLongestClusterShaped() {
    t_longestClusterShaped = 0;
}

bool ShapingClustersWhole() {
    return t_wholeClusters > 0;
}

WholeClusters::WholeClusters() {
    ++t_wholeClusters;
}

WholeClusters::~WholeClusters() {
    --t_wholeClusters;
}

}  // namespace platform::gdi
