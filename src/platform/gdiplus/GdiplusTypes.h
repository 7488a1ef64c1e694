/*
 * Gives the drawing classes a shared vocabulary of small values that are copied member by member
 * and free nothing. Integer and float rectangles come from one template, which is told the
 * concrete type so that results are a Rect or RectF and not the base. Integer points and
 * rectangles convert to float ones implicitly, but not back. The enumerations are unscoped with
 * fixed numbers: several quality settings take their first values from QualityMode, while styles
 * and format flags are bits to be combined.
 */
#pragma once
// The value types, enumerations and status codes of the GDI+ interface the
// shell draws with: colours, points, sizes and rectangles (integer and
// float), the drawing modes of a Graphics, string format flags, pen styles,
// pixel formats, colour matrices and image properties.

#include <algorithm>
#include <cstdint>

#include "platform/base/Guid.h"
#include "platform/base/WinDef.h"

using PROPID = ULONG;
using UINT16 = WORD;
using LANGID = WORD;
constexpr LANGID LANG_NEUTRAL = 0;

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;
using GraphicsState = UINT;

// Ok is zero, so a status used as a condition is true on failure.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// One 32-bit value, laid out as 0xAARRGGBB with straight hexadecimal constants for the named
// colours.
class Color {
public:
    // The fixed underlying type lets a named colour convert to ARGB and so to a Color.
    enum : ARGB {
        AliceBlue = 0xFFF0F8FF,
        Black = 0xFF000000,
        Blue = 0xFF0000FF,
        Gray = 0xFF808080,
        Green = 0xFF008000,
        LightGray = 0xFFD3D3D3,
        Red = 0xFFFF0000,
        // White with an alpha of zero, so code that ignores alpha sees white, not black.
        Transparent = 0x00FFFFFF,
        White = 0xFFFFFFFF,
        Yellow = 0xFFFFFF00,
    };
    enum { AlphaShift = 24, RedShift = 16, GreenShift = 8, BlueShift = 0 };

    Color() : m_argb(Black) {}
    // Implicit on purpose of use: an ARGB or a named colour can be passed where a Color is
    // expected. The value is taken with its alpha, so 0x0000FF00 is a fully transparent green.
    Color(ARGB argb) : m_argb(argb) {}
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}

    // Each byte is widened before shifting, so that a high alpha does not shift into the sign of
    // an int. (255, 0, 128, 0) gives 0xFF008000, the same as Green.
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
    }

    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }
    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    // The cast keeps the low eight bits, which drops the alpha still standing above red.
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    // A COLORREF holds red in its low byte, the reverse of ARGB, so the channels are taken apart
    // and packed again. It has no alpha; the colour becomes opaque.
    void SetFromCOLORREF(COLORREF color) {
        m_argb = MakeARGB(255, GetRValue(color), GetGValue(color), GetBValue(color));
    }
    // Alpha is dropped, so a round trip through COLORREF turns a translucent colour opaque.
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }

private:
    ARGB m_argb;
};

class Point;
class PointF;
class Size;
class SizeF;

class Size {
public:
    Size() = default;
    Size(INT width, INT height) : Width(width), Height(height) {}
    INT Width = 0;
    INT Height = 0;
};

class SizeF {
public:
    SizeF() = default;
    SizeF(REAL width, REAL height) : Width(width), Height(height) {}
    REAL Width = 0;
    REAL Height = 0;
};

// Defined ahead of PointF, whose inline conversion reads its members.
class Point {
public:
    Point() = default;
    Point(INT x, INT y) : X(x), Y(y) {}
    bool Equals(const Point& other) const { return X == other.X && Y == other.Y; }
    INT X = 0;
    INT Y = 0;
};

class PointF {
public:
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
    // Implicit, so a Point can be passed where a PointF is expected. A float holds whole numbers
    // exactly up to 16,777,216; larger coordinates may be rounded.
    PointF(const Point& point) : X(static_cast<REAL>(point.X)), Y(static_cast<REAL>(point.Y)) {}
    // Exact comparison with no tolerance: values that differ by a rounding step are unequal.
    bool Equals(const PointF& other) const { return X == other.X && Y == other.Y; }
    REAL X = 0;
    REAL Y = 0;
};

// The base of Rect and RectF. Self must be the class that derives from it, since Intersect casts
// this to Self. A rectangle is kept as corner and size, and the right and bottom edges are
// derived; nothing normalises a negative size.
template <typename T, typename Self, typename PointType, typename SizeType>
class RectBase {
public:
    RectBase() = default;
    RectBase(T x, T y, T width, T height) : X(x), Y(y), Width(width), Height(height) {}
    RectBase(const PointType& location, const SizeType& size)
        : X(location.X), Y(location.Y), Width(size.Width), Height(size.Height) {}

    T GetLeft() const { return X; }
    T GetTop() const { return Y; }
    T GetRight() const { return X + Width; }
    T GetBottom() const { return Y + Height; }
    // The pointer must not be null here, nor in GetSize and GetBounds.
    void GetLocation(PointType* point) const { *point = PointType(X, Y); }
    void GetSize(SizeType* size) const { *size = SizeType(Width, Height); }
    void GetBounds(Self* rect) const { *rect = Self(X, Y, Width, Height); }
    // A negative size counts as empty, which is how Intersect recognises rectangles that do not
    // meet.
    bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
    bool Equals(const Self& other) const {
        return X == other.X && Y == other.Y && Width == other.Width && Height == other.Height;
    }
    // The left and top edges are inside, the right and bottom ones are not: with X 10 and Width 5,
    // x from 10 to 14 is inside and 15 is not. Rectangles side by side thus never both claim a
    // point, and an empty one contains none.
    bool Contains(T x, T y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
    bool Contains(const PointType& point) const { return Contains(point.X, point.Y); }
    // Each side moves out by the amount, so the size grows by twice as much: X 10 and Width 20
    // inflated by 3 become 7 and 26. Negative amounts shrink, and may leave a negative size.
    void Inflate(T dx, T dy) {
        X -= dx;
        Y -= dy;
        Width += 2 * dx;
        Height += 2 * dy;
    }
    void Offset(T dx, T dy) {
        X += dx;
        Y += dy;
    }
    // Replaces this rectangle with the common part, even when there is none.
    bool Intersect(const Self& other) {
        return Intersect(*static_cast<Self*>(this), *static_cast<Self*>(this), other);
    }
    // The edges are worked out in locals before result is written, so result may be a or b. Spans
    // 0 to 10 and 6 to 20 give X 6 and Width 4. Spans 0 to 10 and 15 to 20 give X 15 and Width -5,
    // and the call returns false with that stored.
    static bool Intersect(Self& result, const Self& a, const Self& b) {
        T right = std::min(a.GetRight(), b.GetRight());
        T bottom = std::min(a.GetBottom(), b.GetBottom());
        T left = std::max(a.X, b.X);
        T top = std::max(a.Y, b.Y);
        result = Self(left, top, right - left, bottom - top);
        return !result.IsEmptyArea();
    }
    // The smallest rectangle around both, including any gap: spans 0 to 10 and 15 to 20 give 0 to
    // 20. As in Intersect, result may be one of the inputs.
    static bool Union(Self& result, const Self& a, const Self& b) {
        T right = std::max(a.GetRight(), b.GetRight());
        T bottom = std::max(a.GetBottom(), b.GetBottom());
        T left = std::min(a.X, b.X);
        T top = std::min(a.Y, b.Y);
        result = Self(left, top, right - left, bottom - top);
        return !result.IsEmptyArea();
    }

    T X = 0;
    T Y = 0;
    T Width = 0;
    T Height = 0;
};

class Rect : public RectBase<INT, Rect, Point, Size> {
public:
    using RectBase::RectBase;
};

class RectF : public RectBase<REAL, RectF, PointF, SizeF> {
public:
    using RectBase::RectBase;
    // Implicit, so calls taking a RectF accept a Rect; large coordinates round as they do in
    // PointF.
    RectF(const Rect& rect)
        : RectBase(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                   static_cast<REAL>(rect.Height)) {}
};

// For fonts, UnitToPixels scales point, inch, document and millimetre sizes by the DPI and leaves
// world and pixel sizes alone; Font::Resolve refuses UnitDisplay.
enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

// The values from -1 to 2 are shared by the smoothing, pixel offset, compositing quality and
// interpolation modes below, so these numbers must stay in step with them.
enum QualityMode { QualityModeInvalid = -1, QualityModeDefault = 0, QualityModeLow = 1, QualityModeHigh = 2 };

enum SmoothingMode {
    SmoothingModeInvalid = QualityModeInvalid,
    SmoothingModeDefault = QualityModeDefault,
    SmoothingModeHighSpeed = QualityModeLow,
    SmoothingModeHighQuality = QualityModeHigh,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
    // The same value as SmoothingModeAntiAlias, so the two cannot be told apart, nor both be cases
    // of one switch.
    SmoothingModeAntiAlias8x4 = SmoothingModeAntiAlias,
    SmoothingModeAntiAlias8x8 = 5,
};

enum PixelOffsetMode {
    PixelOffsetModeInvalid = QualityModeInvalid,
    PixelOffsetModeDefault = QualityModeDefault,
    PixelOffsetModeHighSpeed = QualityModeLow,
    PixelOffsetModeHighQuality = QualityModeHigh,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};

enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };

enum CompositingQuality {
    CompositingQualityInvalid = QualityModeInvalid,
    CompositingQualityDefault = QualityModeDefault,
    CompositingQualityHighSpeed = QualityModeLow,
    CompositingQualityHighQuality = QualityModeHigh,
    CompositingQualityGammaCorrected = 3,
    CompositingQualityAssumeLinear = 4,
};

enum InterpolationMode {
    InterpolationModeInvalid = QualityModeInvalid,
    InterpolationModeDefault = QualityModeDefault,
    InterpolationModeLowQuality = QualityModeLow,
    InterpolationModeHighQuality = QualityModeHigh,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

// Bits to combine: bold with underline is 1 | 4 = 5, and BoldItalic is just 1 | 2. Test a style
// with &, not ==.
enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

// Independent bits: NoWrap with NoClip is 0x1000 | 0x4000 = 0x5000.
enum StringFormatFlags {
    StringFormatFlagsDirectionRightToLeft = 0x0001,
    StringFormatFlagsDirectionVertical = 0x0002,
    StringFormatFlagsNoFitBlackBox = 0x0004,
    StringFormatFlagsDisplayFormatControl = 0x0020,
    StringFormatFlagsNoFontFallback = 0x0400,
    StringFormatFlagsMeasureTrailingSpaces = 0x0800,
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000,
};

enum StringTrimming {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
    StringTrimmingEllipsisPath = 5,
};

enum HotkeyPrefix { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };

enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

enum DashStyle {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5,
};

enum LineCap {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
    LineCapNoAnchor = 0x10,
    LineCapSquareAnchor = 0x11,
    LineCapRoundAnchor = 0x12,
    LineCapDiamondAnchor = 0x13,
    LineCapArrowAnchor = 0x14,
};

// The numbers agree with the LineCap values of the same shapes, which is why 1, the square cap
// there, is skipped.
enum DashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };

enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };

enum PenAlignment { PenAlignmentCenter = 0, PenAlignmentInset = 1 };

enum CombineMode {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};

// Tile modes combine two bits, 1 for flipping along x and 2 along y, so FlipXY is 3; Clamp stands
// apart.
enum WrapMode {
    WrapModeTile = 0,
    WrapModeTileFlipX = 1,
    WrapModeTileFlipY = 2,
    WrapModeTileFlipXY = 3,
    WrapModeClamp = 4
};

enum LinearGradientMode {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};

// Prepend makes the new transform act on points before the existing one, Append after it. The
// order matters: scaling by 2 and then moving by 10 takes 5 to 20, the other way round to 30.
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

enum ImageType { ImageTypeUnknown = 0, ImageTypeBitmap = 1, ImageTypeMetafile = 2 };

// Bits: locking for both reading and writing is 1 | 2 = 3.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

enum ColorMatrixFlags {
    ColorMatrixFlagsDefault = 0,
    ColorMatrixFlagsSkipGrays = 1,
    ColorMatrixFlagsAltGray = 2
};

enum ColorAdjustType {
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap = 1,
    ColorAdjustTypeBrush = 2,
    ColorAdjustTypePen = 3,
    ColorAdjustTypeText = 4,
};

// Flags found within the formats below. Bits 8 to 15 of a format hold its bits per pixel: 0x18 is
// 24 and 0x20 is 32.
constexpr PixelFormat PixelFormatIndexed = 0x00010000;
constexpr PixelFormat PixelFormatAlpha = 0x00040000;
constexpr PixelFormat PixelFormatPAlpha = 0x00080000;
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
// Carries the alpha flag but not the premultiplied one: colour channels are independent of alpha.
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
// Carries both alpha flags: colour channels are already multiplied by alpha, so half-transparent
// white stores about 128 in each channel, not 255.
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// A 5 x 5 colour transform applied to (r, g, b, a, 1) as a row vector, each
// channel in 0..1: m[3][3] scales alpha.
struct ColorMatrix {
    // The row is the input channel and the column the output one. The last row meets the constant
    // 1, so it adds an offset: m[4][0] = 0.5 raises red by half its range.
    REAL m[5][5];
};

// Describes pixels in memory that it does not own; destroying it frees nothing.
struct BitmapData {
    UINT Width = 0;
    UINT Height = 0;
    // Bytes from one row to the next, not pixels: a row of 10 pixels at 32 bits needs at least 40.
    INT Stride = 0;
    // Qualified because the member takes the same name as the type and would otherwise change what
    // that name means inside the struct.
    Gdiplus::PixelFormat PixelFormat = 0;
    void* Scan0 = nullptr;
    UINT_PTR Reserved = 0;
};

// length counts the bytes at value, not its elements, and type tells how to read them: 12 bytes of
// PropertyTagTypeLong are 3 entries. The struct does not free value.
struct PropertyItem {
    PROPID id = 0;
    ULONG length = 0;
    WORD type = 0;
    void* value = nullptr;
};

// Frame delays are in hundredths of a second, so an entry of 10 is a tenth of a second.
constexpr PROPID PropertyTagFrameDelay = 0x5100;
constexpr PROPID PropertyTagLoopCount = 0x5101;
constexpr WORD PropertyTagTypeShort = 3;
constexpr WORD PropertyTagTypeLong = 4;

// Frame dimension of animated images (GetFrameCount, SelectActiveFrame).
inline const GUID FrameDimensionTime = {
    0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
// Tells pages from animation frames. Being inline, each of these identifiers is one object across
// all the sources that include it.
inline const GUID FrameDimensionPage = {
    0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};

using DebugEventProc = void (*)(int level, char* message);

// The default version, 1, is the one GdiplusStartup accepts; a default-constructed input therefore
// passes, and the other fields do not affect the result.
struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    DebugEventProc DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

// Nothing needs starting here; the calls keep the interface's contract
// (a token per start-up) so callers run unchanged.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

}  // namespace Gdiplus
