// The clipboard between our program and another one on the same X server:
// texts of any size go both ways, large ones in pieces (ICCCM INCR), and a
// reading that the other program leaves unfinished ends empty in bounded
// time. The other program is played on a thread and connection of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/x11/X11Display.h"
#include "platform/string/Encoding.h"
#include "support/XvfbServer.h"

// Xlib last: its macros would spoil the headers above.
#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using testsupport::PumpUntil;

// A text of about `bytes` UTF-8 bytes, Chinese and Latin mixed so that
// pieces end inside characters.
std::wstring LargeText(std::size_t bytes) {
    // The size is counted in UTF-8 bytes and only whole lines are added, so the text may run
    // slightly over: for 200 the loop stops after six lines of 36 bytes, at 216. The line numbers
    // make a lost, repeated or swapped piece show up in a comparison.
    std::wstring text;
    std::size_t size = 0;
    for (int line = 0; size < bytes; ++line) {
        const std::wstring next = L"第" + std::to_wstring(line) + L"行 報價 2330 台積電 +1.5%\n";
        text += next;
        size += platform::ToUtf8(next).size();
    }
    return text;
}

// Another program: owns the clipboard with a text, or pastes from it.
class OtherProgram {
public:
    // Only the name is kept here. The connection is opened on the thread that uses it, so no Xlib
    // connection is shared between threads.
    explicit OtherProgram(const std::string& display) : m_name(display) {}
    // The flag ends the event loop within about one 50 ms poll, and the join keeps the members
    // alive until the thread has left them. An object runs one Offer or one Paste: assigning a
    // second thread while the first is joinable would terminate the process.
    ~OtherProgram() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // Takes the clipboard with `text` and answers requests for it, in pieces
    // of `piece` bytes when it is larger. With `piecesBeforeStopping` it
    // stops sending after that many; `announced` replaces the size INCR
    // announces. Returns once it owns the clipboard.
    void Offer(std::string text, std::size_t piece, int piecesBeforeStopping = -1, long announced = -1) {
        // The promise reports from the thread that the selection is owned. It can only be moved,
        // so it moves into the lambda, which is mutable because ServeOffer changes it.
        std::promise<void> owning;
        std::future<void> owned = owning.get_future();
        m_thread = std::thread([this, text = std::move(text), piece, piecesBeforeStopping, announced,
                                owning = std::move(owning)]() mutable {
            ServeOffer(text, piece, piecesBeforeStopping, announced, owning);
        });
        // Without this wait the test could paste before there is an owner to ask.
        owned.wait();
    }
    // Asks the clipboard's owner for UTF8_STRING and reads its answer.
    void Paste() {
        m_thread = std::thread([this] { ReadClipboard(); });
    }

    // The thread sets this flag after its last write to the results. They are plain members, so
    // they may be read only once this has returned true.
    bool Done() const { return m_done; }
    const std::string& Received() const { return m_received; }  // once done
    bool ReceivedInPieces() const { return m_inPieces; }         // once done
    bool Refused() const { return m_refused; }                   // once done

private:
    // The next event of the connection; false once stopped or after 10 s.
    bool Next(::Display* connection, XEvent* event) {
        // The limit applies to each wait for an event, not to the whole transfer, so a long
        // transfer may take longer as long as events keep coming.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            // Xlib may already have read events into its own queue, where poll on the socket would
            // not see them, so the queue is checked first.
            if (XPending(connection) > 0) {
                XNextEvent(connection, event);
                return true;
            }
            pollfd fd{ConnectionNumber(connection), POLLIN, 0};
            // The short timeout lets the loop notice m_stop even when the server sends nothing.
            poll(&fd, 1, 50);
        }
        return false;
    }

    void ServeOffer(const std::string& text, std::size_t piece, int piecesBeforeStopping, long announced,
                    std::promise<void>& owning) {
        ::Display* connection = XOpenDisplay(m_name.c_str());
        // The window is never mapped; it exists only to own the selection.
        const ::Window window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(connection, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(connection, "UTF8_STRING", False);
        const Atom incr = XInternAtom(connection, "INCR", False);
        XSetSelectionOwner(connection, clipboard, window, CurrentTime);
        // Waits until the server has handled the ownership request, so that the promise is not
        // fulfilled too early.
        XSync(connection, False);
        owning.set_value();
        ::Window requestor = 0;
        Atom property = 0;
        // Bytes and pieces handed over so far. They are not reset, so one offer serves one
        // transfer in pieces.
        std::size_t sent = 0;
        int pieces = 0;
        XEvent event;
        while (Next(connection, &event)) {
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                // The zeroed reply has no property, which tells the requestor that it was refused.
                // Only a request for UTF8_STRING fills the property in.
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                if (request.target == utf8) {
                    reply.xselection.property = request.property;
                    if (text.size() <= piece) {
                        XChangeProperty(connection, request.requestor, request.property, utf8, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
                    } else {
                        requestor = request.requestor;
                        property = request.property;
                        // The reader asks for each piece by deleting the property on its own
                        // window, so we must watch that window. This has to happen before the INCR
                        // property is written, or the first deletion could go unseen.
                        XSelectInput(connection, requestor, PropertyChangeMask);
                        // Xlib takes data of format 32 as an array of long, whatever the size of
                        // long, so this has to be a long.
                        const long size = announced >= 0 ? announced : static_cast<long>(text.size());
                        XChangeProperty(connection, requestor, property, incr, 32, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(&size), 1);
                    }
                }
                // Sent after the property is written, because the requestor reads it as soon as
                // this event arrives.
                XSendEvent(connection, request.requestor, False, 0, &reply);
                XFlush(connection);
            } else if (event.type == PropertyNotify && event.xproperty.window == requestor &&
                       event.xproperty.atom == property && event.xproperty.state == PropertyDelete) {
                // The default of -1 never matches, as the count starts at 0. With 2, two deletions
                // are answered and the third is ignored.
                if (pieces == piecesBeforeStopping) {
                    continue;  // leaves the reader waiting
                }
                // Once everything is sent the length is 0, and the empty property written then
                // marks the end. A text of just over 1048576 bytes in pieces of 100000 goes out as
                // ten full pieces, one with the rest, and an empty one.
                const std::size_t length = std::min(piece, text.size() - sent);
                XChangeProperty(connection, requestor, property, utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data() + sent), static_cast<int>(length));
                XFlush(connection);
                sent += length;
                ++pieces;
                if (length == 0) {
                    // No window has the id 0, so later deletions no longer match.
                    requestor = 0;  // the empty piece ended it
                }
            }
        }
        XDestroyWindow(connection, window);
        XCloseDisplay(connection);
    }

    void ReadClipboard() {
        ::Display* connection = XOpenDisplay(m_name.c_str());
        const ::Window window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, 0);
        // Selected before the request, so that no piece arrives unnoticed.
        XSelectInput(connection, window, PropertyChangeMask);
        const Atom property = XInternAtom(connection, "PASTED", False);
        const Atom incr = XInternAtom(connection, "INCR", False);
        XConvertSelection(connection, XInternAtom(connection, "CLIPBOARD", False),
                          XInternAtom(connection, "UTF8_STRING", False), property, window, CurrentTime);
        XFlush(connection);
        // Reads and deletes the property: its type and bytes.
        auto take = [&](Atom* type) {
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            std::string bytes;
            // Passing True deletes the property once it has been read to its end, and in a
            // transfer by pieces that asks for the next one. The length counts units of 32 bits,
            // so 1 << 24 allows 64 MiB in a single read.
            XGetWindowProperty(connection, window, property, 0, 1 << 24, True, AnyPropertyType, type, &format,
                               &count, &after, &data);
            // The INCR announcement has format 32, so it yields no bytes and is recognised by its
            // type alone.
            if (data && format == 8) {
                bytes.assign(reinterpret_cast<const char*>(data), count);
            }
            if (data) {
                XFree(data);
            }
            return bytes;
        };
        XEvent event;
        // Writing the first property also causes a PropertyNotify. It is ignored while this is
        // false, so the announcement is not taken for a piece.
        bool reading = false;
        while (!m_done && Next(connection, &event)) {
            if (event.type == SelectionNotify) {
                // An answer without a property means that the owner refused the conversion.
                if (event.xselection.property == 0) {
                    m_refused = true;
                    break;
                }
                Atom type = 0;
                const std::string bytes = take(&type);
                if (type == incr) {
                    m_inPieces = true;
                    reading = true;  // deleting the property asked for the pieces
                } else {
                    m_received = bytes;
                    break;
                }
            } else if (reading && event.type == PropertyNotify && event.xproperty.atom == property &&
                       event.xproperty.state == PropertyNewValue) {
                Atom type = 0;
                const std::string bytes = take(&type);
                // An empty piece is the end mark of the transfer, not a piece of text.
                if (bytes.empty()) {
                    break;
                }
                m_received += bytes;
            }
        }
        XDestroyWindow(connection, window);
        XCloseDisplay(connection);
        // Set last, and also after a timeout or a refusal. Done therefore means only that the
        // reading has ended, and the test still has to compare the text.
        m_done = true;
    }

    std::string m_name;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::string m_received;
    bool m_inPieces = false;
    bool m_refused = false;
};

class X11ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = testsupport::FindXvfb();
        if (program.empty()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_TRUE(m_server.Start(program)) << "no Xvfb could be started";
        std::unique_ptr<platform::X11Display> opened = platform::X11Display::Open(m_server.Name().c_str());
        ASSERT_NE(opened, nullptr);
        // Hands over ownership; from here on the tests reach the display through CurrentDisplay().
        platform::InstallDisplay(std::move(opened));
    }
    // Runs before m_server is destroyed, so the X11 display is replaced while its server is still
    // up. It also runs after a skipped setup.
    void TearDown() override { platform::InstallDisplay(std::make_unique<platform::HeadlessDisplay>()); }

    testsupport::XvfbServer m_server;
};

TEST_F(X11ClipboardTest, TextsCopiedInAnotherProgramPasteWholeInOnePieceOrMany) {
    struct Case {
        std::size_t bytes;
        std::size_t piece;
    };
    // A short text in one property; a megabyte in pieces of odd sizes.
    const Case cases[] = {{200, 4096}, {1 << 20, 100000}, {1 << 20, 4093}};
    // The 216 byte text fits into one piece of 4096. Pieces of 4093 bytes cut the large text into
    // 257 parts, many of them ending inside a three-byte character, so the bytes must be joined
    // before they are decoded.
    for (const Case& test : cases) {
        const std::wstring text = LargeText(test.bytes);
        OtherProgram other(m_server.Name());
        other.Offer(platform::ToUtf8(text), test.piece);
        const std::optional<std::wstring> pasted = platform::CurrentDisplay().ClipboardText();
        ASSERT_TRUE(pasted.has_value()) << test.bytes << " bytes in pieces of " << test.piece;
        EXPECT_EQ(pasted->size(), text.size());
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of a megabyte.
        EXPECT_TRUE(*pasted == text) << test.bytes << " bytes in pieces of " << test.piece;
    }
}

TEST_F(X11ClipboardTest, AnUnfinishedOrOversizedTransferPastesNothing) {
    {
        // Two pieces, then silence: the paste gives up.
        OtherProgram other(m_server.Name());
        // 131072 bytes arrive before the silence, and even so the result has to be empty rather
        // than a partial text.
        other.Offer(platform::ToUtf8(LargeText(1 << 20)), 65536, 2);
        EXPECT_FALSE(platform::CurrentDisplay().ClipboardText().has_value());
    }
    {
        // Announced larger than we take: refused at once.
        OtherProgram other(m_server.Name());
        // Only the announcement is huge, 1 GiB; the text itself is about one megabyte. The refusal
        // therefore has to come from the announced size.
        other.Offer(platform::ToUtf8(LargeText(1 << 20)), 65536, -1, 1L << 30);
        EXPECT_FALSE(platform::CurrentDisplay().ClipboardText().has_value());
    }
    // A later copy still pastes.
    OtherProgram other(m_server.Name());
    // These 14 bytes fit into one property, so this checks that the two failed transfers left
    // nothing behind that blocks a plain paste.
    other.Offer("2330 台積電", 4096);
    EXPECT_EQ(platform::CurrentDisplay().ClipboardText(), std::optional<std::wstring>(L"2330 台積電"));
}

TEST_F(X11ClipboardTest, TextsWeCopyReachAnotherProgramWholeInOnePieceOrMany) {
    struct Case {
        std::size_t bytes;
        bool inPieces;
    };
    // The second field is the way we are expected to send: the short text in one property, the
    // megabyte through INCR.
    const Case cases[] = {{200, false}, {1 << 20, true}};
    for (const Case& test : cases) {
        const std::wstring text = LargeText(test.bytes);
        platform::CurrentDisplay().SetClipboardText(text);
        OtherProgram other(m_server.Name());
        other.Paste();
        // This thread holds our side of the transfer, so it pumps events while the other thread
        // reads instead of blocking on it.
        ASSERT_TRUE(PumpUntil([&] { return other.Done(); })) << test.bytes << " bytes";
        EXPECT_FALSE(other.Refused());
        EXPECT_EQ(other.ReceivedInPieces(), test.inPieces) << test.bytes << " bytes";
        EXPECT_EQ(other.Received().size(), platform::ToUtf8(text).size());
        EXPECT_TRUE(other.Received() == platform::ToUtf8(text)) << test.bytes << " bytes";
    }
}

}  // namespace
