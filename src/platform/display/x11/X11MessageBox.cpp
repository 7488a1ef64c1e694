/*
 * Shows a modal message box painted with Cairo and Pango on an X connection of its own, and
 * returns the ID of the chosen button. The box is measured when constructed, then created and
 * mapped, then run: a loop that takes turns between X events and the calling thread's messages
 * until there is an answer or the window is lost. Event handling changes the focused, hovered and
 * pressed button, and drawing repaints the whole box from that state. The answer 0 stands for
 * "none yet", and is what the caller gets when the server cannot be reached or the window goes
 * away. The box must be gone before its connection is closed.
 */
#include "platform/display/x11/X11MessageBox.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/display/Surface.h"
#include "platform/display/x11/X11Image.h"
#include "platform/display/x11/X11ModalPump.h"
#include "platform/gdi/LongClusters.h"
#include "platform/string/Encoding.h"

// Xlib last: its macros (None, Status, Bool, ...) would spoil the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace platform {
namespace {

// Sizes at 96 DPI.
constexpr int kPadding = 22;  // around the icon and the text
constexpr int kIconSide = 32;
constexpr int kIconGap = 14;     // between the icon and the text
constexpr int kTextWidth = 440;  // the text wraps here: about 34 Chinese characters
constexpr int kFontPixels = 13;
constexpr int kBandHeight = 48;  // the button band at the bottom
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;
constexpr int kButtonMargin = 12;  // right of the last button
constexpr int kMinimumWidth = 240;
// Pango tries the families in this order, so the second serves characters that the first lacks or
// a system without the first.
constexpr const char* kFontFamilies = "Noto Sans CJK TC,DejaVu Sans";
// The default-button bits of a message-box type (MB_DEFBUTTON1..4).
constexpr UINT kDefaultButtonMask = 0x00000F00;
constexpr UINT kSystemModal = 0x00001000;

// Colours, 0xRRGGBB.
constexpr unsigned kBackground = 0xFFFFFF;
constexpr unsigned kBand = 0xF0F0F0;
constexpr unsigned kText = 0x1A1A1A;
constexpr unsigned kButtonFace = 0xE1E1E1;
constexpr unsigned kButtonEdge = 0xADADAD;
constexpr unsigned kButtonHover = 0xE5F1FB;
constexpr unsigned kButtonPressed = 0xCCE4F7;
constexpr unsigned kAccent = 0x0078D7;

// Rounds to the nearest pixel: 13 at 144 DPI is 19.5 and becomes 20; at 96 DPI values stay as they
// are.
int Scaled(int value, int dpi) {
    return static_cast<int>(std::lround(value * dpi / 96.0));
}

// Cairo wants channels from 0 to 1: 0x0078D7 becomes 0, 120 / 255 and 215 / 255.
void SetColour(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// The box's measures in window pixels, already scaled. Measure fills them once; creation and every
// repaint read them, so the window's size and its picture agree.
struct Placement {
    int width = 0;
    int height = 0;
    RECT icon{};  // empty: no icon
    RECT text{};
};

// Pango's layout of the box's text, wrapped at `wrapWidth` and cut (with
// an ellipsis) past `maxHeight` pixels.
struct TextLayout {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoLayout* layout = nullptr;

    // One pixel of surface is enough, since it only supplies the context that Pango measures with;
    // Draw shows the layout on a context of its own.
    TextLayout(const std::string& utf8, int fontPixels, int wrapWidth, int maxHeight) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cr = cairo_create(surface);
        layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string(kFontFamilies);
        // An absolute size is in device pixels, so Pango does not apply a resolution on top of the
        // scaling already done by Scaled.
        pango_font_description_set_absolute_size(font, fontPixels * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        // Breaks between words, and inside a word only when it is too long for a line, so a long
        // path cannot run out of the box.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        // The height limit works only together with the ellipsis mode set next; a positive value
        // is a limit in Pango units, not a number of lines.
        pango_layout_set_height(layout, maxHeight * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        gdi::SetLayoutText(layout, utf8.c_str(), static_cast<int>(utf8.size()));
        gdi::SetLayoutAttributes(layout, nullptr);
    }
    ~TextLayout() {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // A copy would release the same three objects a second time.
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    SIZE PixelSize() const {
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        return SIZE{width, height};
    }
};

// Line breaks as the text gives them ("\r\n" and "\r" included), as UTF-8.
std::string BoxText(const std::wstring& text) {
    std::wstring lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            lines += L'\n';
            // Skips the LF of a CR LF pair so that it makes one break: "a\r\nb\rc" becomes
            // "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
        } else {
            lines += text[i];
        }
    }
    return ToUtf8(lines);
}

// One box on a borrowed connection. Create must run before Run, and each object serves for one
// answer, as m_answer is not reset.
class MessageBoxWindow {
public:
    MessageBoxWindow(::Display* display, const std::wstring& text, UINT type, int dpi, const RECT& workArea)
        : m_display(display),
          m_type(type),
          m_dpi(dpi),
          m_buttons(X11MessageBox::ButtonsOf(type)),
          m_text(BoxText(text)) {
        // The default-button bits count from 0: 0x100 gives index 1. An index past the last
        // button, such as 3 in a box of three, falls back to the first.
        const std::size_t preferred = (type & kDefaultButtonMask) >> 8;
        m_focus = preferred < m_buttons.size() ? static_cast<int>(preferred) : 0;
        // Comes last because it reads the buttons, the text, the type and the DPI.
        Measure(workArea);
    }
    ~MessageBoxWindow() {
        // The ID is 0 when Create was not called or the window was already destroyed; destroying
        // it again would raise an X error.
        if (m_window != 0) {
            XDestroyWindow(m_display, m_window);
            XFlush(m_display);
        }
    }
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    void Create(unsigned long owner, const RECT* ownerRect, const RECT& workArea,
                const std::wstring& caption);
    // Waits for the person's answer, handling the thread's messages meanwhile.
    int Run();

private:
    void Measure(const RECT& workArea);
    void SetProperties(unsigned long owner, const std::wstring& caption, int x, int y);
    void Handle(XEvent& event);
    void HandleKey(XKeyEvent& key);
    int ButtonAt(int x, int y) const;
    void Draw();
    void DrawIcon(cairo_t* cr) const;
    void DrawButton(cairo_t* cr, std::size_t index, const RECT& rect) const;
    Atom Intern(const char* name) const { return XInternAtom(m_display, name, False); }

    ::Display* m_display;
    UINT m_type;
    int m_dpi;
    std::vector<X11MessageBox::Button> m_buttons;
    std::string m_text;
    Placement m_place;
    // Same order and count as m_buttons, so an index from ButtonAt is good for both.
    std::vector<RECT> m_buttonRects;
    Window m_window = 0;
    // Index of the button that Enter or space chooses; it stays within m_buttons.
    int m_focus = 0;
    // Index of the button under the pointer, or -1.
    int m_hover = -1;
    // Index of the button where the left press began, or -1; a release counts only on the same
    // one.
    int m_pressed = -1;
    // Any value other than 0 ends Run.
    int m_answer = 0;
    // Set when the window is destroyed or the connection fails, so that Run ends without an
    // answer.
    bool m_closedByServer = false;
};

void MessageBoxWindow::Measure(const RECT& workArea) {
    const int padding = Scaled(kPadding, m_dpi);
    const bool icon = (m_type & MB_ICONMASK) != 0;
    const int iconSide = icon ? Scaled(kIconSide, m_dpi) : 0;
    const int iconGap = icon ? Scaled(kIconGap, m_dpi) : 0;
    const int band = Scaled(kBandHeight, m_dpi);
    const int screenWidth = std::max<int>(1, workArea.right - workArea.left);
    const int screenHeight = std::max<int>(1, workArea.bottom - workArea.top);
    // At 96 DPI with an icon, a work area 1920 wide leaves 1920 - 44 - 32 - 14 = 1830, so the text
    // wraps at 440; one 300 wide leaves 210. The floor of 80 keeps the width positive on a tiny
    // area.
    const int wrap = std::max(Scaled(80, m_dpi), std::min(Scaled(kTextWidth, m_dpi),
                                                          screenWidth - 2 * padding - iconSide - iconGap));
    // A very long text is cut so that the box and its buttons stay on the screen.
    const int maxTextHeight =
        std::max(Scaled(kFontPixels * 2, m_dpi), screenHeight - band - 2 * padding - 40);
    // At 96 DPI a work area 1080 high allows 1080 - 48 - 44 - 40 = 948 pixels of text; the rest is
    // cut with an ellipsis.
    TextLayout layout(m_text, Scaled(kFontPixels, m_dpi), wrap, maxTextHeight);
    const SIZE text = layout.PixelSize();

    const int count = static_cast<int>(m_buttons.size());
    // Three buttons at 96 DPI need 3 * 96 + 2 * 8 + 2 * 12 = 328 pixels.
    const int buttonsWidth = count * Scaled(kButtonWidth, m_dpi) +
                             std::max(0, count - 1) * Scaled(kButtonGap, m_dpi) +
                             2 * Scaled(kButtonMargin, m_dpi);
    const int contentHeight = std::max<int>(text.cy, iconSide);
    // The widest of text, buttons and minimum decides, and the next statement caps it at the work
    // area.
    m_place.width = std::max({static_cast<int>(text.cx) + iconSide + iconGap + 2 * padding, buttonsWidth,
                              Scaled(kMinimumWidth, m_dpi)});
    m_place.width = std::min(m_place.width, screenWidth);
    m_place.height = contentHeight + 2 * padding + band;
    if (icon) {
        const int top = padding + (contentHeight - iconSide) / 2;
        m_place.icon = RECT{padding, top, padding + iconSide, top + iconSide};
    }
    const int textLeft = padding + iconSide + iconGap;
    // The lower of icon and text is centred on the taller one: a text of 17 beside an icon of 32
    // starts at 22 + 15 / 2 = 29.
    const int textTop = padding + (contentHeight - static_cast<int>(text.cy)) / 2;
    // The right edge uses the wrap width and not the measured one, so that Draw wraps at the same
    // width and gets the same lines.
    m_place.text = RECT{textLeft, textTop, textLeft + wrap, textTop + static_cast<int>(text.cy)};
    // Needs the final width and height, as the buttons are placed from the right and bottom edges.
    m_buttonRects = X11MessageBox::PlaceButtons(m_place.width, m_place.height, m_type, m_dpi);
}

void MessageBoxWindow::Create(unsigned long owner, const RECT* ownerRect, const RECT& workArea,
                              const std::wstring& caption) {
    // An empty owner rectangle counts as none, and the box is then centred on the work area.
    const bool onOwner =
        ownerRect != nullptr && ownerRect->right > ownerRect->left && ownerRect->bottom > ownerRect->top;
    const RECT& centre = onOwner ? *ownerRect : workArea;
    int x = static_cast<int>((centre.left + centre.right) / 2) - m_place.width / 2;
    int y = static_cast<int>((centre.top + centre.bottom) / 2) - m_place.height / 2;
    // The left and top limits are applied last, so they win when the box is larger than the work
    // area and its upper left corner stays in view. An owner from 100 to 900 and a box 400 wide
    // give x = 500 - 200 = 300 before the limits.
    x = std::max<int>(workArea.left, std::min<int>(x, workArea.right - m_place.width));
    y = std::max<int>(workArea.top, std::min<int>(y, workArea.bottom - m_place.height));

    const int screen = DefaultScreen(m_display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(m_display, screen);
    // Handle depends on these: StructureNotifyMask brings both MapNotify and DestroyNotify. Client
    // messages from the window manager arrive without a mask.
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | LeaveWindowMask | StructureNotifyMask | FocusChangeMask;
    // CopyFromParent takes the root window's depth and visual, which are the defaults that Draw
    // passes to PutSurface; the two must stay the same.
    m_window =
        XCreateWindow(m_display, RootWindow(m_display, screen), x, y, static_cast<unsigned>(m_place.width),
                      static_cast<unsigned>(m_place.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWEventMask, &attributes);
    // Set before mapping, because window managers read these properties when the window is first
    // mapped.
    SetProperties(owner, caption, x, y);
    XMapRaised(m_display, m_window);
    XFlush(m_display);
}

void MessageBoxWindow::SetProperties(unsigned long owner, const std::wstring& caption, int x, int y) {
    const std::string title = ToUtf8(caption);
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty name{};
    if (Xutf8TextListToTextProperty(m_display, list, 1, XUTF8StringStyle, &name) == Success) {
        // XSetWMName copies the text to the server, so the block allocated by the conversion is
        // freed here.
        XSetWMName(m_display, m_window, &name);
        XFree(name.value);
    }
    // Window managers that follow EWMH take the title from this UTF-8 property; the WM_NAME set
    // above serves the others.
    XChangeProperty(m_display, m_window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XClassHint classHint{const_cast<char*>("lumora"), const_cast<char*>("Lumora")};
    XSetClassHint(m_display, m_window, &classHint);

    // A fixed size at the place chosen here.
    XSizeHints size{};
    size.flags = USPosition | USSize | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    // Equal minimum and maximum tell the window manager that the size cannot change, which the
    // layout relies on: it is not measured again.
    size.width = size.min_width = size.max_width = m_place.width;
    size.height = size.min_height = size.max_height = m_place.height;
    XSetWMNormalHints(m_display, m_window, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(m_display, m_window, &hints);
    // Names the owner so that the window manager keeps the box above it. Without an owner there is
    // no window to be modal to, and the modal state below is left out too.
    if (owner != 0) {
        XSetTransientForHint(m_display, m_window, owner);
    }

    const Atom dialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(m_display, m_window, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    // The states can be written straight to the property only while the window is unmapped; later
    // changes would have to be requested from the window manager by message.
    std::vector<Atom> states;
    if (owner != 0) {
        states.push_back(Intern("_NET_WM_STATE_MODAL"));
    }
    if (m_type & (MB_TOPMOST | kSystemModal)) {
        states.push_back(Intern("_NET_WM_STATE_ABOVE"));
    }
    if (!states.empty()) {
        XChangeProperty(m_display, m_window, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
    }
    // With this protocol a click on the close button arrives in Handle as a client message.
    // Without it the window manager would cut the whole connection.
    Atom protocols = Intern("WM_DELETE_WINDOW");
    XSetWMProtocols(m_display, m_window, &protocols, 1);

    // Move, and close only where closing answers: no resize, minimise or maximise.
    struct {
        // The fields are C longs because format 32 is passed that way, and the count of 5 below
        // must match them. The functions value is 4 | 32 = 36 for an OK/Cancel box and 4 for
        // Yes/No, whose CancelAnswer is 0.
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } motif{1 | 2, 4 | (X11MessageBox::CancelAnswer(m_type) != 0 ? 32ul : 0ul), 2 | 8, 0, 0};
    const Atom motifHints = Intern("_MOTIF_WM_HINTS");
    XChangeProperty(m_display, m_window, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&motif), 5);
}

// Returns the chosen button's ID, or 0 when the window or the connection was lost.
int MessageBoxWindow::Run() {
    X11ModalPump pump;
    const int connection = ConnectionNumber(m_display);
    while (m_answer == 0 && !m_closedByServer) {
        // Empties the X queue first but stops at an answer, so input queued behind it cannot
        // change the result.
        while (m_answer == 0 && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            Handle(event);
        }
        if (m_answer != 0 || m_closedByServer) {
            break;
        }
        pump.HandleThreadMessages();
        XFlush(m_display);
        // Events may have been read into Xlib's own queue by now. The socket would then show
        // nothing new, and poll would sleep although there is work.
        if (XPending(m_display) > 0) {
            continue;
        }
        pollfd watched{connection, POLLIN, 0};
        // The pump supplies the time limit, so thread messages get their turn without X traffic. A
        // timeout or an interrupted wait just starts the next round; a hangup or socket error ends
        // the box.
        if (poll(&watched, 1, pump.WaitMs()) > 0 && (watched.revents & (POLLHUP | POLLERR))) {
            m_closedByServer = true;
        }
    }
    return m_answer;
}

void MessageBoxWindow::Handle(XEvent& event) {
    switch (event.type) {
        case Expose:
            // A count above 0 announces further exposures. As Draw repaints everything, only the
            // last of a series needs it.
            if (event.xexpose.count == 0) {
                Draw();
            }
            break;
        case MapNotify:
            // Focus is requested here and not right after mapping, because X refuses it with an
            // error for a window that is not yet viewable.
            XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
            break;
        case FocusIn:
        case FocusOut:
            Draw();
            break;
        case MotionNotify: {
            const int hover = ButtonAt(event.xmotion.x, event.xmotion.y);
            // Pointer moves are frequent and Draw sends the full picture, so it runs only when the
            // hovered button changes.
            if (hover != m_hover) {
                m_hover = hover;
                Draw();
            }
            break;
        }
        case LeaveNotify:
            if (m_hover != -1) {
                m_hover = -1;
                Draw();
            }
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1) {
                m_pressed = ButtonAt(event.xbutton.x, event.xbutton.y);
                // A press beside the buttons leaves the focus alone, which keeps m_focus a valid
                // index for the Enter key.
                if (m_pressed >= 0) {
                    m_focus = m_pressed;
                }
                Draw();
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                const int released = ButtonAt(event.xbutton.x, event.xbutton.y);
                // Releasing elsewhere takes the press back. The first test matters when both press
                // and release miss the buttons: -1 == -1 would otherwise index the list.
                if (released >= 0 && released == m_pressed) {
                    m_answer = m_buttons[static_cast<std::size_t>(released)].answer;
                }
                m_pressed = -1;
                Draw();
            }
            break;
        case KeyPress:
            HandleKey(event.xkey);
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == Intern("WM_DELETE_WINDOW")) {
                // For types that cannot be cancelled this assigns 0, and the box stays open.
                m_answer = X11MessageBox::CancelAnswer(m_type);
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == m_window) {
                // Clearing the ID keeps the destructor and later Draw calls from using a window
                // that no longer exists.
                m_window = 0;
                m_closedByServer = true;
            }
            break;
        default:
            break;
    }
}

void MessageBoxWindow::HandleKey(XKeyEvent& key) {
    KeySym symbol = NoSymbol;
    char typed[8] = {};
    // Only the key symbol is used. Modifiers are already applied to it, so Y can arrive as 'y' or
    // 'Y', and Shift+Tab commonly as XK_ISO_Left_Tab.
    XLookupString(&key, typed, sizeof typed, &symbol, nullptr);
    const int count = static_cast<int>(m_buttons.size());
    switch (symbol) {
        case XK_Return:
        case XK_KP_Enter:
        case XK_space:
            m_answer = m_buttons[static_cast<std::size_t>(m_focus)].answer;
            return;
        case XK_Escape:
            // Yields 0 for Yes/No and Abort/Retry/Ignore, so Escape has no effect there.
            m_answer = X11MessageBox::CancelAnswer(m_type);
            return;
        case XK_Tab:
        case XK_Right:
        case XK_Down:
            // Wraps past the end: with three buttons, index 2 goes to 0.
            m_focus = (m_focus + 1) % count;
            Draw();
            return;
        case XK_ISO_Left_Tab:
        case XK_Left:
        case XK_Up:
            // Adding the count first keeps the remainder from going negative: from 0 with three
            // buttons, (0 + 3 - 1) % 3 = 2.
            m_focus = (m_focus + count - 1) % count;
            Draw();
            return;
        default:
            break;
    }
    // Folds small letters to capitals, the form kept in Button::letter, so shortcuts work with and
    // without Shift or Caps Lock.
    if (symbol >= XK_a && symbol <= XK_z) {
        symbol = symbol - XK_a + XK_A;
    }
    for (const X11MessageBox::Button& button : m_buttons) {
        // Letter 0 marks a button without a shortcut, as OK and Cancel are; it must not be
        // compared.
        if (button.letter != 0 && static_cast<KeySym>(button.letter) == symbol) {
            m_answer = button.answer;
            return;
        }
    }
}

// Right and bottom edges do not belong to a button. The gaps, the margin and the rest of the box
// give -1.
int MessageBoxWindow::ButtonAt(int x, int y) const {
    for (std::size_t i = 0; i < m_buttonRects.size(); ++i) {
        const RECT& r = m_buttonRects[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void MessageBoxWindow::Draw() {
    // Events still queued behind a DestroyNotify can lead here after the window is gone.
    if (m_window == 0) {
        return;
    }
    Surface picture(m_place.width, m_place.height);
    // Cairo paints directly into the memory of `picture`, so `picture` must outlive the surface.
    // The complete image is built there and sent in one go, so no half-drawn box appears.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        picture.Data(), CAIRO_FORMAT_ARGB32, picture.Width(), picture.Height(), picture.Stride());
    cairo_t* cr = cairo_create(surface);
    SetColour(cr, kBackground);
    cairo_paint(cr);
    const int band = Scaled(kBandHeight, m_dpi);
    SetColour(cr, kBand);
    cairo_rectangle(cr, 0, m_place.height - band, m_place.width, band);
    cairo_fill(cr);

    DrawIcon(cr);
    const RECT& text = m_place.text;
    // The width is the one used for measuring, so the lines break alike. The limit is one pixel
    // above the measured height, so a text that just fitted is not cut here.
    TextLayout layout(m_text, Scaled(kFontPixels, m_dpi), static_cast<int>(text.right - text.left),
                      static_cast<int>(text.bottom - text.top) + 1);
    cairo_move_to(cr, text.left, text.top);
    SetColour(cr, kText);
    pango_cairo_show_layout(cr, layout.layout);
    for (std::size_t i = 0; i < m_buttons.size() && i < m_buttonRects.size(); ++i) {
        DrawButton(cr, i, m_buttonRects[i]);
    }
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush completes it before PutSurface reads the pixels.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    const int screen = DefaultScreen(m_display);
    PutSurface(m_display, m_window, DefaultVisual(m_display, screen), DefaultDepth(m_display, screen),
               picture);
    XFlush(m_display);
}

void MessageBoxWindow::DrawIcon(cairo_t* cr) const {
    const UINT icon = m_type & MB_ICONMASK;
    const RECT& r = m_place.icon;
    // Without an icon Measure leaves the rectangle empty.
    if (icon == 0 || r.right <= r.left) {
        return;
    }
    const double side = static_cast<double>(r.right - r.left);
    const double cx = r.left + side / 2;
    const double cy = r.top + side / 2;
    const char* mark = nullptr;
    unsigned markColour = 0xFFFFFF;
    if (icon == MB_ICONWARNING) {
        // A yellow triangle with a dark "!".
        cairo_move_to(cr, cx, r.top + side * 0.06);
        cairo_line_to(cr, r.right - side * 0.02, r.bottom - side * 0.08);
        cairo_line_to(cr, r.left + side * 0.02, r.bottom - side * 0.08);
        cairo_close_path(cr);
        SetColour(cr, 0xFFB900);
        cairo_fill(cr);
        mark = "!";
        markColour = 0x1A1A1A;
    } else {
        cairo_arc(cr, cx, cy, side / 2, 0, 2 * M_PI);
        // Errors get a red disc with a cross and return early; the question and every other
        // remaining icon value share the blue disc and get a letter mark below.
        SetColour(cr, icon == MB_ICONERROR ? 0xE81123 : 0x0063B1);
        cairo_fill(cr);
        if (icon == MB_ICONERROR) {
            // With a side of 32 an arm is 6.4, so the cross runs from 9.6 to 22.4 within the icon.
            const double arm = side * 0.2;
            cairo_set_line_width(cr, side * 0.1);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            SetColour(cr, 0xFFFFFF);
            cairo_move_to(cr, cx - arm, cy - arm);
            cairo_line_to(cr, cx + arm, cy + arm);
            cairo_move_to(cr, cx + arm, cy - arm);
            cairo_line_to(cr, cx - arm, cy + arm);
            cairo_stroke(cr);
            return;
        }
        mark = icon == MB_ICONQUESTION ? "?" : "i";
    }
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Bold");
    // The rectangle is already scaled for the DPI, so the mark is sized from it alone: 32 gives
    // 19.2 pixels.
    pango_font_description_set_absolute_size(font, side * 0.6 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, mark, -1);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    SetColour(cr, markColour);
    // Centred on the icon; the "!" is moved down by a tenth of the side, 3.2 pixels of 32, as the
    // triangle is wider towards its base.
    cairo_move_to(cr, cx - width / 2.0, cy - height / 2.0 + (icon == MB_ICONWARNING ? side * 0.1 : 0));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

void MessageBoxWindow::DrawButton(cairo_t* cr, std::size_t index, const RECT& rect) const {
    const int i = static_cast<int>(index);
    // Cairo centres a line on its path, so half a pixel inwards makes a one-pixel edge fill whole
    // pixels. For a button from 10 to 106 the path runs from 10.5 to 105.5 and the edge stays
    // inside the rectangle.
    const double x = rect.left + 0.5;
    const double y = rect.top + 0.5;
    const double w = rect.right - rect.left - 1.0;
    const double h = rect.bottom - rect.top - 1.0;
    // Pressed goes before hovered, since a button being pressed is normally under the pointer as
    // well.
    SetColour(cr, i == m_pressed ? kButtonPressed : i == m_hover ? kButtonHover : kButtonFace);
    cairo_rectangle(cr, x, y, w, h);
    // Keeps the path, which the stroke below uses for the edge.
    cairo_fill_preserve(cr);
    const bool focused = i == m_focus;
    SetColour(cr, focused || i == m_hover || i == m_pressed ? kAccent : kButtonEdge);
    cairo_set_line_width(cr, focused ? 2.0 : 1.0);
    cairo_stroke(cr);

    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(kFontFamilies);
    pango_font_description_set_absolute_size(font, Scaled(kFontPixels, m_dpi) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    const std::string label = ToUtf8(m_buttons[index].label);
    pango_layout_set_text(layout, label.c_str(), static_cast<int>(label.size()));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    SetColour(cr, kText);
    cairo_move_to(cr, rect.left + (rect.right - rect.left - width) / 2.0,
                  rect.top + (rect.bottom - rect.top - height) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

}  // namespace

// The order is the one on screen from left to right, the one the arrow keys follow, and the one
// the default-button index counts in. Types not listed get a single OK, so the list is never
// empty, which the focus arithmetic relies on.
std::vector<X11MessageBox::Button> X11MessageBox::ButtonsOf(UINT type) {
    const Button ok{IDOK, L"確定", 0};
    const Button cancel{IDCANCEL, L"取消", 0};
    const Button yes{IDYES, L"是(Y)", L'Y'};
    const Button no{IDNO, L"否(N)", L'N'};
    const Button retry{IDRETRY, L"重試(R)", L'R'};
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {ok, cancel};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, L"中止(A)", L'A'}, retry, {IDIGNORE, L"略過(I)", L'I'}};
        case MB_YESNOCANCEL:
            return {yes, no, cancel};
        case MB_YESNO:
            return {yes, no};
        case MB_RETRYCANCEL:
            return {retry, cancel};
        case MB_CANCELTRYCONTINUE:
            return {cancel, {IDTRYAGAIN, L"再試一次(T)", L'T'}, {IDCONTINUE, L"繼續(C)", L'C'}};
        default:
            return {ok};
    }
}

// Lays the row out from the right edge. Two buttons in a box of 240 by 124 at 96 DPI: top = 124 -
// 48 + 10 = 86 and left = 240 - 12 - 192 - 8 = 28, giving 28 to 124 and 132 to 228, which leaves
// the margin of 12.
std::vector<RECT> X11MessageBox::PlaceButtons(int width, int height, UINT type, int dpi) {
    const int count = static_cast<int>(ButtonsOf(type).size());
    const int buttonWidth = Scaled(kButtonWidth, dpi);
    const int buttonHeight = Scaled(kButtonHeight, dpi);
    const int gap = Scaled(kButtonGap, dpi);
    const int band = Scaled(kBandHeight, dpi);
    const int top = height - band + (band - buttonHeight) / 2;
    int left = width - Scaled(kButtonMargin, dpi) - count * buttonWidth - (count - 1) * gap;
    std::vector<RECT> rects;
    for (int i = 0; i < count; ++i) {
        rects.push_back(RECT{left, top, left + buttonWidth, top + buttonHeight});
        left += buttonWidth + gap;
    }
    return rects;
}

// The answer for Escape and for closing the window; it also decides whether a close function is
// offered. 0 means the person must pick a button. A box with only OK is answered by IDOK. A new
// type in ButtonsOf needs its case here as well.
int X11MessageBox::CancelAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL:
        case MB_CANCELTRYCONTINUE:
            return IDCANCEL;
        case MB_YESNO:
        case MB_ABORTRETRYIGNORE:
            return 0;
        default:
            return IDOK;
    }
}

// Blocks until the box is answered or lost. Having its own connection means that Run's loop takes
// no events meant for the program's other windows. A DPI of 0 or less is taken as 96.
int X11MessageBox::Show(const char* displayName, unsigned long owner, const RECT* ownerRect,
                        const RECT& workArea, int dpi, const std::wstring& text, const std::wstring& caption,
                        UINT type) {
    ::Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        std::fprintf(stderr, "lumora x11: the message box cannot reach the X server\n");
        return 0;
    }
    int answer = 0;
    {
        // The inner block ends the box's life before XCloseDisplay, because its destructor still
        // sends requests on the connection.
        MessageBoxWindow box(display, text, type, dpi > 0 ? dpi : 96, workArea);
        box.Create(owner, ownerRect, workArea, caption);
        answer = box.Run();
    }
    XCloseDisplay(display);
    return answer;
}

}  // namespace platform
