#pragma once
// Every text reaches Pango through these two calls. A cluster of one
// combining mark repeated thousands of times costs Pango (HarfBuzz's mark
// attachment looks back over every mark to the base) the square of its
// length. Where the font lays each such mark where the one before it lies,
// the marks past kShownMarks are given no room and no ink: a glyph drawn
// again at one place leaves every pixel as it was once it has been drawn
// there 255 times, so the picture is the whole cluster's, and the text,
// its lines and its characters are unchanged (a caret among the marks that
// take no room is asked for at the cluster's start: CaretIndex). A font that
// stacks the marks (each above the one before) has its clusters laid out
// whole.

#include <cstdint>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoAttrList PangoAttrList;

namespace platform::gdi {

// Marks of a run shaped before the rest may take no room: well past the
// 255 draws that settle every pixel, and a few milliseconds to shape.
inline constexpr int kShownMarks = 512;

// Sets the layout's text, keeping the attributes it holds.
void SetLayoutText(PangoLayout* layout, const char* utf8, int bytes);

// Sets the layout's attributes (none for nullptr) over the text it holds.
// The caller keeps its reference to `attributes`, which is left unchanged.
void SetLayoutAttributes(PangoLayout* layout, PangoAttrList* attributes);

// Where the caret at `index` of the layout's text stands as in the whole
// cluster: Pango places a caret inside a cluster at the cluster's start, but
// one among marks that take no room at their own place, the cluster's end.
// An index among them is answered with the cluster's start; any other as it
// is. (A range's edges need nothing: Pango takes a range from inside a
// cluster from the cluster's end, and the marks that take no room stand
// there.)
int CaretIndex(PangoLayout* layout, int index);

// The most marks of one cluster handed to Pango to shape in a text set on
// this thread, since the thread began or the last reset.
int LongestClusterShaped();
void ResetLongestClusterShaped();

// While one is alive, layouts on this thread shape every cluster whole
// (what the shortened ones are checked against); ShapingClustersWhole says
// whether one is.
bool ShapingClustersWhole();
class WholeClusters {
public:
    WholeClusters();
    ~WholeClusters();
    WholeClusters(const WholeClusters&) = delete;
    WholeClusters& operator=(const WholeClusters&) = delete;
};

}  // namespace platform::gdi
