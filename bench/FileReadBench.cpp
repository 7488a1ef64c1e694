// Files that layouts name, read through the toolkit at n and 4n controls:
//   images_one_large_file  a dialog of n <img> naming one 60 MB picture (a
//                          1 x 1 PNG carrying a 60 MB ancillary chunk) that
//                          did not change since it was written
//   file_data_over_bound   a dialog of n <animateimg> naming a 128 MB file,
//                          past the bound of files read (sparse: no disk)
//   failed_decode_file     a dialog of n <img> naming one 60 MB file that
//                          does not decode
//   gif_frames_shared      a dialog of n <animateimg> naming one GIF of
//                          40,000 one-pixel frames (--files_gif_frames)
//   gif_large_screens      a dialog of n <animateimg run="1"> in a <div>,
//                          each naming its own GIF of under 90 bytes: a
//                          logical screen of 4,096 x (2,048 - i), three
//                          frames of 1 x 1 (--files_reps=1 is enough)
//   animation_png_tail     a dialog of n <animateimg> naming a 16 x 16 PNG
//                          with 60 MB after its end
//   large_pngs_distinct    a dialog of n <img pos="0,0,10,10"> naming n
//                          different PNGs of 4,096 x 4,096, one flat colour
//                          each (about 50 KB a file)
//   layout_panels_one_file a dialog of n <div xml> naming one layout file of
//                          1 MB (one <text> and a long comment)
//   layout_broken_file     a dialog of n <div xml> naming one 60 MB layout
//                          file that does not parse
//   funcbtn_layout_file    a dialog of n <funcbtn xml> naming one 1 MB
//                          layout file (each button keeps its text)
//   richedit_text_file     a dialog of n <richedit file> naming one 1 MB
//                          UTF-16 text
//   funcbtn_badge_ini      a dialog of n = 16 <funcbtn div> reading their
//                          badge from one 16 MB User_Instructions.Ini
//   funcbtn_badge_long_section  a 400 x 300 dialog of n = 64 <funcbtn div>
//                          reading their badge from a User_Instructions.Ini
//                          of 16 MB that is one [Toolbar] of 1.3 M keys
//   funcbtn_badge_long_section_1mb  the same with n = 1,024 and an ini of
//                          1 MB
//   ini_read_once          one read through the profile calls of an ini of
//                          n = 1.25 M lines "keyNNNNNNN=1" under [Toolbar]
//                          (15.5 MB; 4n: 62 MB), the file stamped anew
//                          before each read: the read's CPU time, what the
//                          table of parsed files holds after it (held_n_mb,
//                          held_4n_mb) and the process's peak resident size
//                          after the 4n read (peak_rss_mb)
//   layout_panels_large_file  a dialog of n = 64 <div xml> naming one 20 MB
//                          layout (one <text> and a 20 MB comment: its tree
//                          holds the text), past what the shared layout
//                          table keeps
//   richedit_large_file    a dialog of n = 4 <richedit file> naming one
//                          64 MiB UTF-16 text, past what the shared bytes
//                          table keeps
//   large_pngs_painted     the same with n = 4 pictures, the dialog loaded
//                          and painted once: the time is the load and the
//                          first paint, heap_n_mb / heap_4n_mb what the
//                          painted dialog holds
//   large_pngs_stages      the same with n = 4, each stage timed on its own
//                          (load_, paint_, resize_, second_ n_ms / 4n_ms:
//                          the load, the first paint, a paint after the
//                          dialog's window grew with every control drawn
//                          anew, a second dialog of the same
//                          body loaded and painted), beside stb_image alone
//                          decoding the same files in the same run (stb_)
//   grey_pngs_stages       the same stages with n = 2 different grey PNGs
//                          of 4,096 x 4,096, 16 KB each (maximal
//                          compression): load_ and paint_ over stb_ are the
//                          ratios load_over_stb_ and paint_over_stb_ at 4n
//   hd_pictures            a 1,920 x 1,080 dialog shown at its size, n = 64
//                          grey PNGs of 2,048 x 2,048 (4 KB each) each named
//                          by three <img> of 1,000 x 560, 800 x 450 and
//                          600 x 340 at (i % 8 * 100, i / 8 % 8 * 60):
//                          ms of the window's load and first
//                          paint (load_), a repaint of the unchanged window
//                          (repaint_), a resize to 1,900 x 1,060 and its
//                          paint (resize_), a second window of the same body
//                          loaded and painted (second_), and the decodes of
//                          that repaint (repaint_decodes_) and of the load
//                          and first paint (load_decodes_), and the most
//                          the resident memory grew over the load and first
//                          paint (peak_n_mb, peak_4n_mb)
//   tiny_pictures          a 1,920 x 1,080 dialog shown at its size with n =
//                          16,384 <img> of 5 x 5 on a grid of 6 pixels,
//                          each naming its own 64 x 64 grey PNG (about 110
//                          bytes; n x 16 KB decoded, twice the decoded
//                          budget at n): ms of the load and first paint,
//                          and the decodes they made (decodes_n, decodes_4n)
//                          (--files_tiny_n sets n)
//   tiny_icons             the same with each picture an icon of one entry,
//                          its PNG (an icon is decoded at the load to be
//                          told, where a PNG's headers tell it)
//   tiny_pictures_own_size the tiny pictures each drawn at its own size,
//                          <img> of 64 x 64 at (i % 30 * 64, i / 30 % 17 *
//                          64): ms of the load and first paint (ms_n,
//                          ms_4n), the decodes of the load (load_decodes_)
//                          and of the first paint (paint_decodes_)
//   tiny_pictures_position_only  the same with pos giving only the place
//                          (an <img> takes no size from its picture, so
//                          nothing is drawn)
//   tiny_pictures_position_and_size  the same with width and height of 64
//   hd_pictures_by_size    the HD shape with unnamed <img>, all n at
//                          1,000 x 560, then all at 800 x 450, then at
//                          600 x 340: the same figures as
//                          tiny_pictures_own_size
//   hd_pictures_interleaved  the same with the three sizes of each picture
//                          one after another
//   hd_pictures_fresh_by_size, hd_pictures_fresh_interleaved  the same two
//                          over pictures written just before each load
//                          (not yet settled), under names of their own
//   load_bound             a 400 x 300 dialog shown at 800 x 600: n = 16
//                          <funcbtn div> reading a User_Instructions.Ini of
//                          n MB, n / 2 <div xml> naming their own 4 MB
//                          layout of 2^20 elements, n <img> naming their own
//                          grey PNG of 4,096 x 4,096 (16 KB): ms of the load
//                          and first paint, and the most the process's
//                          resident memory grew over it (peak_n_mb,
//                          peak_4n_mb)
//   dialog_backgrounds     n = 4 dialogs of 400 x 300 shown at 800 x 600,
//                          each with bkimg naming one grey PNG of 4,096 x
//                          4,096 (16 KB): the time to open and paint them
//                          all, heap_ the heap they hold
// The time is the loading thread's CPU time (user and system) of making the
// dialog, the fastest of --files_reps loads per size (default 3), n and 4n
// taken in turn. heap_mb is the heap the open dialog of 4n controls holds.
// A file read once per version is read by the first load only: the later
// ones find what it gave. With --files_cold=1 failed_decode_file and the
// layout, funcbtn and richedit shapes stamp their file anew before each
// load (outside the time measured), so that every load meets it as the
// first dialog after the program started does.
// e.g. FileReadBench --benchmark_filter=images --files_reps=1

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <stb_image.h>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "core/system/AppFolder.h"
#include "platform/base/Clock.h"
#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/file/BoundedFile.h"
#include "platform/gdiplus/DecodedPicture.h"
#include "platform/profile/Profile.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

int g_reps = 3;
int g_gifFrames = 40000;
bool g_cold = false;

using benchtoolkit::Canvas;
using benchtoolkit::CloseDialog;
using benchtoolkit::HeapBytes;
using benchtoolkit::MegaBytes;
using benchtoolkit::OpenDialog;
using benchtoolkit::RunAtNAnd4N;
using benchtoolkit::RunCost;
using benchtoolkit::RunPaintAtNAnd4N;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;
using benchtoolkit::WaitUntilStamped;

void PutBigEndian(std::string& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// A PNG chunk; the CRC is not checked by the decoder, so it is left 0.
void PutChunk(std::string& bytes, const char* type, const std::string& data) {
    PutBigEndian(bytes, static_cast<std::uint32_t>(data.size()));
    bytes.append(type, 4);
    bytes += data;
    PutBigEndian(bytes, 0);
}

// big.png: one opaque pixel and a 60 MB ancillary chunk.
std::string WriteLargePicture() {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, 1);
    PutBigEndian(header, 1);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    PutChunk(png, "IHDR", header);
    PutChunk(png, "prVt", std::string(60u << 20, 'x'));
    // zlib of one row: filter 0 and three bytes.
    PutChunk(png, "IDAT", std::string("\x78\x01\x01\x04\x00\xfb\xff\x00\x10\x20\x30\x00\xa4\x00\x61", 15));
    PutChunk(png, "IEND", std::string());
    const std::string path = (Ui().Folder() / "big.png").string();
    std::ofstream(path, std::ios::binary) << png;
    WaitUntilStamped(path);
    return path;
}

// over.gif: 128 MB of nothing, past the bound of files read.
std::string WriteFileOverBound() {
    const std::string path = (Ui().Folder() / "over.gif").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, off_t{128} << 20) != 0) {
        std::abort();
    }
    ::close(fd);
    return path;
}

// bad.png: 60 MB that no decoder reads.
std::string WriteUndecodableFile() {
    const std::string path = (Ui().Folder() / "bad.png").string();
    std::ofstream(path, std::ios::binary) << std::string(60u << 20, 'x');
    WaitUntilStamped(path);
    return path;
}

// many.gif: a 1 x 1 screen and `frames` frames of one pixel each.
std::string WriteManyFrameGif(int frames) {
    std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif += std::string("\xff\x00\x00\x00\x00\xff", 6);  // red, blue
    for (int i = 0; i < frames; ++i) {
        gif += std::string("\x21\xf9\x04\x00\x03\x00\x00\x00", 8);  // 30 ms
        gif += std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        // LZW code size 2: clear, the colour, end.
        gif += i % 2 == 0 ? std::string("\x02\x02\x44\x01\x00", 5) : std::string("\x02\x02\x4c\x01\x00", 5);
    }
    gif.push_back('\x3b');
    const std::string path = (Ui().Folder() / "many.gif").string();
    std::ofstream(path, std::ios::binary) << gif;
    WaitUntilStamped(path);
    return path;
}

// gd0.gif .. gd{count-1}.gif: GIF i names a logical screen of 4,096 x
// (2,048 - i) and draws three frames of one pixel on it.
std::string WriteLargeScreenGifs(int count) {
    for (int i = 0; i < count; ++i) {
        const int height = 2048 - i;
        std::string gif("GIF89a\x00\x10", 8);
        gif.push_back(static_cast<char>(height & 0xFF));
        gif.push_back(static_cast<char>(height >> 8));
        gif += std::string("\x80\x00\x00", 3);
        gif += std::string("\xff\x00\x00\x00\x00\xff", 6);  // red, blue
        for (int frame = 0; frame < 3; ++frame) {
            gif += std::string("\x21\xf9\x04\x00\x03\x00\x00\x00", 8);  // 30 ms
            gif += std::string("\x2c", 1);
            gif.push_back(static_cast<char>(frame + i % 7));
            gif += std::string("\x00\x00\x00\x01\x00\x01\x00\x00", 8);
            gif += frame % 2 == 0 ? std::string("\x02\x02\x44\x01\x00", 5)
                                  : std::string("\x02\x02\x4c\x01\x00", 5);
        }
        gif.push_back('\x3b');
        const std::string path = (Ui().Folder() / ("gd" + std::to_string(i) + ".gif")).string();
        std::ofstream(path, std::ios::binary) << gif;
        WaitUntilStamped(path);
    }
    return (Ui().Folder() / "gd").string();
}

// A PNG of width x height 8-bit pixels of `colourType` (0 grey, 2 RGB) from
// their filtered rows `raw`, deflated at the highest level.
std::string PngOfFilteredRows(int width, int height, char colourType, const std::string& raw) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += '\x08';
    header += colourType;
    header += std::string(3, '\0');
    PutChunk(png, "IHDR", header);
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", std::string());
    return png;
}

// The same, every row the filtered `row`.
std::string PngOfRows(int width, int height, char colourType, const std::string& row) {
    std::string raw;
    raw.reserve(row.size() * height);
    for (int y = 0; y < height; ++y) {
        raw += row;
    }
    return PngOfFilteredRows(width, height, colourType, raw);
}

// A PNG of width x height 8-bit RGB pixels of one colour.
std::string FlatPng(int width, int height, std::uint32_t rgb) {
    std::string row(1 + 3 * static_cast<std::size_t>(width), '\0');
    for (int x = 0; x < width; ++x) {
        row[1 + 3 * x] = static_cast<char>(rgb >> 16);
        row[2 + 3 * x] = static_cast<char>(rgb >> 8);
        row[3 + 3 * x] = static_cast<char>(rgb);
    }
    return PngOfRows(width, height, '\x02', row);
}

// tail.png: a 16 x 16 picture, then 60 MB after its end.
std::string WritePictureWithTail() {
    const std::string path = (Ui().Folder() / "tail.png").string();
    std::ofstream(path, std::ios::binary) << FlatPng(16, 16, 0x3060A0) << std::string(60u << 20, 't');
    WaitUntilStamped(path);
    return path;
}

// A grey PNG of one level, deflated at the highest level.
std::string GreyPng(int width, int height, std::uint8_t level) {
    std::string row(1 + static_cast<std::size_t>(width), static_cast<char>(level));
    row[0] = '\0';
    return PngOfRows(width, height, '\x00', row);
}

// <stem><i>.png for i below count: grey PNGs of side x side, each its own
// level.
std::string WriteGreyPictures(const std::string& stem, int count, int side) {
    for (int i = 0; i < count; ++i) {
        const std::string path = (Ui().Folder() / (stem + std::to_string(i) + ".png")).string();
        std::ofstream(path, std::ios::binary) << GreyPng(side, side, static_cast<std::uint8_t>(40 + i % 200));
        WaitUntilStamped(path);
    }
    return (Ui().Folder() / stem).string();
}

// large<i>.png for i below count, each of its own colour.
std::string WriteLargePictures(int count) {
    for (int i = 0; i < count; ++i) {
        const std::string path = (Ui().Folder() / ("large" + std::to_string(i) + ".png")).string();
        std::ofstream(path, std::ios::binary)
            << FlatPng(4096, 4096, 0x102030u + static_cast<std::uint32_t>(i));
        WaitUntilStamped(path);
    }
    return (Ui().Folder() / "large").string();
}

// layout.xml (the panel layout: one <text> and a comment of 1 MB) and
// broken.xml (60 MB of an element never closed), both named in
// an index read beside the bench's own as "bench_layout" and "bench_broken".
struct LayoutFiles {
    std::string layout;
    std::string broken;
};

LayoutFiles WriteLayoutFiles() {
    const std::filesystem::path folder = Ui().Folder() / "xml";
    const std::string layout = (folder / "layout.xml").string();
    std::ofstream(layout, std::ios::binary) << "<div><text name=\"inner\" pos=\"0,0,10,10\" title=\"x\"/><!--"
                                            << std::string(1u << 20, 'p') << "--></div>";
    const std::string broken = (folder / "broken.xml").string();
    std::ofstream(broken, std::ios::binary)
        << "<div><text pos=\"0,0,10,10\"/>" << std::string(60u << 20, 'p');
    const std::string index = (folder / "bench_index.xml").string();
    std::ofstream(index, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
           "<res type=\"xml\" name=\"bench_layout\" file=\"xml\\layout.xml\"/>"
           "<res type=\"xml\" name=\"bench_broken\" file=\"xml\\broken.xml\"/></root>";
    DuiSystem::Instance()->LoadResourceXml(CString(platform::FromUtf8(index).c_str()), CString());
    WaitUntilStamped(layout);
    WaitUntilStamped(broken);
    return LayoutFiles{layout, broken};
}

const LayoutFiles& LayoutFilesOnce() {
    static const LayoutFiles files = WriteLayoutFiles();
    return files;
}

// `name`: `bytes` of UTF-16 text.
std::string WriteUtf16Text(const char* name, std::size_t bytes) {
    const std::string path = (Ui().Folder() / name).string();
    std::string text;
    text.reserve(bytes + 6);
    while (text.size() < bytes) {
        text += std::string("a\0b\0 \0", 6);
    }
    text.resize(bytes);
    std::ofstream(path, std::ios::binary) << text;
    WaitUntilStamped(path);
    return path;
}

// USER\UPDATE\User_Instructions.Ini of `bytes`: the buttons' badges d0..,
// then entries of another section.
std::string WriteBadgeIni(std::size_t bytes = std::size_t{16} << 20) {
    const std::filesystem::path folder = Ui().Folder() / "USER" / "UPDATE";
    std::filesystem::create_directories(folder);
    std::string text = "[Toolbar]\r\n";
    for (int i = 0; i < 256; ++i) {
        text += "d" + std::to_string(i) + "=1\r\n";
    }
    text += "[Other]\r\n";
    text.reserve(bytes + 128);
    for (int i = 0; text.size() < bytes - 64; ++i) {
        std::string line = "k" + std::to_string(i) + "=";
        line += std::string(62 - line.size(), 'v') + "\r\n";
        text += line;
    }
    const std::string path = (folder / "User_Instructions.Ini").string();
    std::ofstream(path, std::ios::binary) << text;
    WaitUntilStamped(path);
    return path;
}

// USER\UPDATE\User_Instructions.Ini of `bytes`: one [Toolbar] section of
// keys "d0", "d1"... (1.3 M of them in 16 MB), the buttons' badges first.
std::string WriteLongSectionIni(std::size_t bytes) {
    const std::filesystem::path folder = Ui().Folder() / "USER" / "UPDATE";
    std::filesystem::create_directories(folder);
    std::string text = "[Toolbar]\r\n";
    text.reserve(bytes + 32);
    for (int i = 0; text.size() < bytes; ++i) {
        text += "d" + std::to_string(i) + "=1\r\n";
    }
    const std::string path = (folder / "User_Instructions.Ini").string();
    std::ofstream(path, std::ios::binary) << text;
    WaitUntilStamped(path);
    return path;
}

// bigc.xml: one <text> and a 20 MB comment, named "bench_large".
std::string WriteLargeLayout() {
    const std::filesystem::path folder = Ui().Folder() / "xml";
    const std::string layout = (folder / "bigc.xml").string();
    std::ofstream(layout, std::ios::binary) << "<div><text name=\"inner\" pos=\"0,0,10,10\" title=\"x\"/><!--"
                                            << std::string(20u << 20, 'p') << "--></div>";
    const std::string index = (folder / "bench_large_index.xml").string();
    std::ofstream(index, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
           "<res type=\"xml\" name=\"bench_large\" file=\"xml\\bigc.xml\"/></root>";
    DuiSystem::Instance()->LoadResourceXml(CString(platform::FromUtf8(index).c_str()), CString());
    WaitUntilStamped(layout);
    return layout;
}

double Load(const std::wstring& body, double* heapMb, int width = 800, int height = 600) {
    const double heapBefore = HeapBytes();
    const double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body, width, height);
    const double seconds = ThreadSeconds() - start;
    if (dialog == nullptr) {
        return -1.0;
    }
    if (heapMb) {
        *heapMb = (HeapBytes() - heapBefore) / (1024.0 * 1024.0);
    }
    CloseDialog(dialog);
    return seconds;
}

std::wstring Repeat(int n, const std::function<std::wstring(int)>& control) {
    std::wstring body;
    for (int i = 0; i < n; ++i) {
        body += control(i);
    }
    return body;
}

// The file's times set to now, a new version of the same bytes, once the
// clock that stamps files has passed it.
void StampAnew(const std::string& path) {
    ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    WaitUntilStamped(path);
}

// `fresh`, when given under --files_cold, names the file stamped anew
// before each load.
void RunShape(benchmark::State& state, int n, const std::function<std::wstring(int)>& control,
              const std::string& fresh = std::string(), int width = 800, int height = 600) {
    double heapMb = 0.0;
    if (RunAtNAnd4N(state, n, g_reps, [&](int size) {
            if (g_cold && !fresh.empty()) {
                StampAnew(fresh);
            }
            return Load(Repeat(size, control), size == n ? nullptr : &heapMb, width, height);
        })) {
        state.counters["heap_mb"] = heapMb;
    }
}

void ImagesOneLargeFile(benchmark::State& state) {
    static const std::wstring path = platform::FromUtf8(WriteLargePicture());
    RunShape(state, 4, [](int i) {
        return L"<img name=\"p" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" image=\"" + path + L"\"/>";
    });
}

void FileDataOverBound(benchmark::State& state) {
    static const std::wstring path = platform::FromUtf8(WriteFileOverBound());
    RunShape(state, 1, [](int i) {
        return L"<animateimg name=\"a" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" img-gif=\"" + path +
               L"\"/>";
    });
}

void FailedDecodeFile(benchmark::State& state) {
    static const std::string file = WriteUndecodableFile();
    static const std::wstring path = platform::FromUtf8(file);
    RunShape(
        state, 4,
        [](int i) {
            return L"<img name=\"p" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" image=\"" + path + L"\"/>";
        },
        file);
}

void GifFramesShared(benchmark::State& state) {
    static const std::wstring path = platform::FromUtf8(WriteManyFrameGif(g_gifFrames));
    RunShape(state, 2, [](int i) {
        return L"<animateimg name=\"a" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" img-gif=\"" + path +
               L"\"/>";
    });
}

void GifLargeScreens(benchmark::State& state) {
    static const std::wstring stem = platform::FromUtf8(WriteLargeScreenGifs(64));
    const auto control = [](int i) {
        return L"<animateimg name=\"a" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" img-gif=\"" + stem +
               std::to_wstring(i) + L".gif\" run=\"1\"/>";
    };
    double heapMb = 0.0;
    if (RunAtNAnd4N(state, 16, g_reps, [&](int size) {
            return Load(L"<div name=\"d\" pos=\"0,0,-0,-0\">" + Repeat(size, control) + L"</div>",
                        size == 16 ? nullptr : &heapMb);
        })) {
        state.counters["heap_mb"] = heapMb;
    }
}

void AnimationPngTail(benchmark::State& state) {
    static const std::wstring path = platform::FromUtf8(WritePictureWithTail());
    RunShape(state, 4, [](int i) {
        return L"<animateimg name=\"a" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" img-gif=\"" + path +
               L"\"/>";
    });
}

void LargePngsDistinct(benchmark::State& state) {
    static const std::wstring stem = platform::FromUtf8(WriteLargePictures(8));
    RunShape(state, 2, [](int i) {
        return L"<img name=\"p" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" image=\"" + stem +
               std::to_wstring(i) + L".png\"/>";
    });
}

void LayoutPanelsOneFile(benchmark::State& state) {
    RunShape(
        state, 4,
        [](int i) {
            return L"<div name=\"d" + std::to_wstring(i) + L"\" pos=\"0,0,50,50\" xml=\"bench_layout\"/>";
        },
        LayoutFilesOnce().layout);
}

void LayoutBrokenFile(benchmark::State& state) {
    RunShape(
        state, 4,
        [](int i) {
            return L"<div name=\"d" + std::to_wstring(i) + L"\" pos=\"0,0,50,50\" xml=\"bench_broken\"/>";
        },
        LayoutFilesOnce().broken);
}

void FuncbtnLayoutFile(benchmark::State& state) {
    RunShape(
        state, 4,
        [](int i) {
            return L"<funcbtn name=\"f" + std::to_wstring(i) + L"\" pos=\"0,0,50,20\" xml=\"bench_layout\"/>";
        },
        LayoutFilesOnce().layout);
}

void RichEditTextFile(benchmark::State& state) {
    static const std::string file = WriteUtf16Text("text.txt", std::size_t{1} << 20);
    static const std::wstring path = platform::FromUtf8(file);
    RunShape(
        state, 4,
        [](int i) {
            return L"<richedit name=\"r" + std::to_wstring(i) + L"\" pos=\"0,0,100,40\" file=\"" + path +
                   L"\"/>";
        },
        file);
}

void FuncbtnBadgeIni(benchmark::State& state) {
    static const std::string file = WriteBadgeIni();
    RunShape(
        state, 16,
        [](int i) {
            return L"<funcbtn name=\"f" + std::to_wstring(i) + L"\" pos=\"0,0,50,20\" div=\"d" +
                   std::to_wstring(i) + L"\"/>";
        },
        file);
}

// The badges read in a dialog of the small size, the ini written anew when
// another size of it was the last written.
void FuncbtnBadgeLongSection(benchmark::State& state, int n, std::size_t bytes) {
    static std::size_t written = 0;
    static std::string file;
    if (written != bytes) {
        file = WriteLongSectionIni(bytes);
        written = bytes;
    }
    RunShape(
        state, n,
        [](int i) {
            return L"<funcbtn name=\"f" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" title=\"f\" div=\"d" +
                   std::to_wstring(i) + L"\"/>";
        },
        file, benchtoolkit::kPaintWidth, benchtoolkit::kPaintHeight);
}

void FuncbtnBadgeLongSection16Mb(benchmark::State& state) {
    FuncbtnBadgeLongSection(state, 64, std::size_t{16} << 20);
}

void FuncbtnBadgeLongSection1Mb(benchmark::State& state) {
    FuncbtnBadgeLongSection(state, 1024, std::size_t{1} << 20);
}

// An ini of `lines` entries "keyNNNNNNN=1" under [Toolbar], one line feed
// each (13 bytes a line), in the program folder.
std::string WriteKeyLinesIni(int lines) {
    const std::string path = (Ui().Folder() / ("keys" + std::to_string(lines) + ".ini")).string();
    std::string text = "[Toolbar]\n";
    text.reserve(static_cast<std::size_t>(lines) * 13 + 16);
    char line[32];
    for (int i = 0; i < lines; ++i) {
        text.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof(line), "key%07d=1\n", i)));
    }
    std::ofstream(path, std::ios::binary) << text;
    WaitUntilStamped(path);
    return path;
}

// One read of the file's last key, the file stamped anew before it: its CPU
// time, and the heap the table of parsed files holds for it (in MB).
RunCost ReadIniOnce(const std::string& path, const std::string& small, int lines) {
    StampAnew(path);
    wchar_t value[16] = {};
    // A small file read first takes the place of the last large one, so
    // that the heap measured is what this read keeps.
    GetPrivateProfileStringW(L"Toolbar", L"key", L"", value, 16, platform::FromUtf8(small).c_str());
    const double heapBefore = HeapBytes();
    const std::wstring key = L"key" + std::to_wstring(10000000 + lines - 1).substr(1);
    const double start = ThreadSeconds();
    GetPrivateProfileStringW(L"Toolbar", key.c_str(), L"", value, 16, platform::FromUtf8(path).c_str());
    RunCost cost;
    cost.seconds = ThreadSeconds() - start;
    cost.measured = MegaBytes(HeapBytes() - heapBefore);
    return std::wstring(value) == L"1" ? cost : RunCost{};
}

void IniReadOnce(benchmark::State& state) {
    constexpr int kLines = 1'250'000;
    static const std::string atN = WriteKeyLinesIni(kLines);
    static const std::string at4N = WriteKeyLinesIni(4 * kLines);
    static const std::string small = WriteKeyLinesIni(1);
    if (benchtoolkit::RunAtNAnd4NMeasuring(
            state, kLines, g_reps,
            [](int size) { return ReadIniOnce(size == kLines ? atN : at4N, small, size); }, "held_n_mb",
            "held_4n_mb")) {
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}

void LayoutPanelsLargeFile(benchmark::State& state) {
    static const std::string file = WriteLargeLayout();
    RunShape(
        state, 64,
        [](int i) {
            return L"<div name=\"d" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" xml=\"bench_large\"/>";
        },
        file);
}

void RichEditLargeFile(benchmark::State& state) {
    static const std::string file = WriteUtf16Text("large.txt", std::size_t{64} << 20);
    static const std::wstring path = platform::FromUtf8(file);
    RunShape(
        state, 4,
        [](int i) {
            return L"<richedit name=\"r" + std::to_wstring(i) + L"\" pos=\"0,0,100,40\" file=\"" + path +
                   L"\"/>";
        },
        file);
}

// The load and first paint of a dialog, and the heap it holds once painted.
RunCost LoadAndPaint(const std::wstring& body) {
    const double heapBefore = HeapBytes();
    const double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body);
    if (dialog == nullptr) {
        return {};
    }
    RunCost cost;
    {
        Canvas canvas(800, 600);
        canvas.Paint(dialog);
        cost.seconds = ThreadSeconds() - start;
    }
    cost.measured = MegaBytes(HeapBytes() - heapBefore);
    CloseDialog(dialog);
    return cost;
}

void LargePngsPainted(benchmark::State& state) {
    static const std::wstring stem = platform::FromUtf8(WriteLargePictures(16));
    RunPaintAtNAnd4N(
        state, 4, g_reps,
        [](int size) {
            return LoadAndPaint(Repeat(size, [](int i) {
                return L"<img name=\"p" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" image=\"" + stem +
                       std::to_wstring(i) + L".png\"/>";
            }));
        },
        benchtoolkit::Ratio::kReport);
}

// What one run of the stages took, in seconds.
struct StageTimes {
    double load = -1.0;
    double paint = 0.0;
    double resize = 0.0;
    double second = 0.0;
    double stb = 0.0;
};

// stb_image alone decoding the files as the picture loader asks (four
// channels), each read whole first (outside the time).
double BareDecodeSeconds(const std::string& stem, int count) {
    double seconds = 0.0;
    for (int i = 0; i < count; ++i) {
        std::ifstream file(stem + std::to_string(i) + ".png", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const double start = ThreadSeconds();
        int width = 0;
        int height = 0;
        int components = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                  static_cast<int>(bytes.size()), &width, &height, &components, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
        seconds += ThreadSeconds() - start;
    }
    return seconds;
}

StageTimes LargePictureStages(const std::string& stem, int count) {
    const std::wstring wideStem = platform::FromUtf8(stem);
    const std::wstring body = Repeat(count, [&wideStem](int i) {
        return L"<img name=\"p" + std::to_wstring(i) + L"\" pos=\"0,0,10,10\" image=\"" + wideStem +
               std::to_wstring(i) + L".png\"/>";
    });
    StageTimes times;
    times.stb = BareDecodeSeconds(stem, count);
    double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body);
    if (dialog == nullptr) {
        return times;
    }
    times.load = ThreadSeconds() - start;
    {
        Canvas canvas(800, 600);
        times.paint = canvas.Paint(dialog);
    }
    {
        // Grown, and every picture drawn anew as when a resize moves the
        // controls (a window made but not shown keeps them where they are).
        ::SetWindowPos(dialog->GetSafeHwnd(), nullptr, 0, 0, 820, 620, SWP_NOMOVE | SWP_NOZORDER);
        Ui().Display().RunUntilIdle();
        for (CControlBase* control : dialog->GetBodyControls()) {
            control->SetUpdate(FALSE);
        }
        Canvas canvas(820, 620);
        times.resize = canvas.Paint(dialog);
    }
    start = ThreadSeconds();
    CDlgBase* second = OpenDialog(body);
    if (second != nullptr) {
        Canvas canvas(800, 600);
        canvas.Paint(second);
        times.second = ThreadSeconds() - start;
        CloseDialog(second);
    }
    CloseDialog(dialog);
    return times;
}

// The least of a stage's times so far (0: none yet).
double LeastTime(double was, double now) {
    return was <= 0.0 ? now : std::min(was, now);
}

// Runs the stages at n and 4n `g_reps` times per iteration, keeping in
// best[0] and best[1] what `keep` takes of each run; false when a run failed.
template <class Stages, class Run, class Keep, class Timed>
bool RunBestAtNAnd4N(benchmark::State& state, int n, Stages (&best)[2], Run run, Keep keep, Timed timed) {
    for (auto _ : state) {
        for (int rep = 0; rep < g_reps; ++rep) {
            for (int k = 0; k < 2; ++k) {
                const Stages times = run(k == 0 ? n : 4 * n);
                if (times.load < 0.0) {
                    state.SkipWithError("the shape failed");
                    return false;
                }
                keep(best[k], times);
            }
        }
        state.SetIterationTime(timed(best[0]) + timed(best[1]));
    }
    return true;
}

void RunStages(benchmark::State& state, const std::string& stem, int n) {
    StageTimes best[2];
    const bool ran = RunBestAtNAnd4N(
        state, n, best, [&](int size) { return LargePictureStages(stem, size); },
        [](StageTimes& kept, const StageTimes& times) {
            kept.load = LeastTime(kept.load, times.load);
            kept.paint = LeastTime(kept.paint, times.paint);
            kept.resize = LeastTime(kept.resize, times.resize);
            kept.second = LeastTime(kept.second, times.second);
            kept.stb = LeastTime(kept.stb, times.stb);
        },
        [](const StageTimes& kept) { return kept.load; });
    if (!ran) {
        return;
    }
    state.counters["n"] = n;
    for (int k = 0; k < 2; ++k) {
        const std::string size = k == 0 ? "_n_ms" : "_4n_ms";
        state.counters["load" + size] = best[k].load * 1000.0;
        state.counters["paint" + size] = best[k].paint * 1000.0;
        state.counters["resize" + size] = best[k].resize * 1000.0;
        state.counters["second" + size] = best[k].second * 1000.0;
        state.counters["stb" + size] = best[k].stb * 1000.0;
    }
    if (best[1].stb > 0.0) {
        state.counters["load_over_stb_4n"] = best[1].load / best[1].stb;
        state.counters["paint_over_stb_4n"] = (best[1].load + best[1].paint) / best[1].stb;
    }
}

void LargePngsStages(benchmark::State& state) {
    static const std::string stem = WriteLargePictures(16);
    RunStages(state, stem, 4);
}

void GreyPngsStages(benchmark::State& state) {
    static const std::string stem = WriteGreyPictures("grey", 8, 4096);
    RunStages(state, stem, 2);
}

// The resident memory of the process, in MB: now (VmRSS) or its most
// since the last ResetResidentPeak (VmHWM).
double ResidentMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::atof(line.c_str() + key.size()) / 1024.0;
        }
    }
    return 0.0;
}

void ResetResidentPeak() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// What one run of the shown HD window took, in seconds, and the decodes of
// its repaint.
struct ShownStages {
    double load = -1.0;
    double repaint = 0.0;
    double resize = 0.0;
    double second = 0.0;
    double repaintDecodes = 0.0;
    double loadDecodes = 0.0;
    double peakMb = 0.0;  // what the resident memory grew over the load and first paint
};

std::wstring HdPicturesBody(const std::wstring& stem, int pictures) {
    static const int kSizes[3][2] = {{1000, 560}, {800, 450}, {600, 340}};
    std::wstring body;
    for (int size = 0; size < 3; ++size) {
        for (int i = 0; i < pictures; ++i) {
            const int x = i % 8 * 100;
            const int y = i / 8 % 8 * 60;
            body += L"<img name=\"p" + std::to_wstring(size * pictures + i) + L"\" pos=\"" +
                    std::to_wstring(x) + L"," + std::to_wstring(y) + L"," +
                    std::to_wstring(x + kSizes[size][0]) + L"," + std::to_wstring(y + kSizes[size][1]) +
                    L"\" image=\"" + stem + std::to_wstring(i) + L".png\"/>";
        }
    }
    return body;
}

// Opens the dialog shown at its size and waits for its first paint.
CDlgBase* ShowDialog(const std::wstring& body, int width, int height) {
    CDlgBase* dialog = OpenDialog(body, width, height);
    if (dialog != nullptr) {
        dialog->ShowWindow(SW_SHOW);
        ::UpdateWindow(dialog->GetSafeHwnd());
        Ui().Display().RunUntilIdle();
    }
    return dialog;
}

ShownStages HdPictureStages(const std::wstring& stem, int pictures) {
    const std::wstring body = HdPicturesBody(stem, pictures);
    ShownStages times;
    ResetResidentPeak();
    const double residentBefore = ResidentMb("VmRSS");
    const std::uint64_t loadDecodes = platform::gdiplus::PictureDecodeCount();
    double start = ThreadSeconds();
    CDlgBase* dialog = ShowDialog(body, 1920, 1080);
    if (dialog == nullptr) {
        return times;
    }
    times.load = ThreadSeconds() - start;
    times.loadDecodes = static_cast<double>(platform::gdiplus::PictureDecodeCount() - loadDecodes);
    times.peakMb = ResidentMb("VmHWM") - residentBefore;
    const HWND window = dialog->GetSafeHwnd();
    // The first repaint settles what the budgets keep; the second is timed.
    for (int paint = 0; paint < 2; ++paint) {
        const std::uint64_t decodes = platform::gdiplus::PictureDecodeCount();
        start = ThreadSeconds();
        ::InvalidateRect(window, nullptr, FALSE);
        ::UpdateWindow(window);
        times.repaint = ThreadSeconds() - start;
        times.repaintDecodes = static_cast<double>(platform::gdiplus::PictureDecodeCount() - decodes);
    }
    start = ThreadSeconds();
    ::SetWindowPos(window, nullptr, 0, 0, 1900, 1060, SWP_NOMOVE | SWP_NOZORDER);
    ::UpdateWindow(window);
    Ui().Display().RunUntilIdle();
    times.resize = ThreadSeconds() - start;
    start = ThreadSeconds();
    CDlgBase* second = ShowDialog(body, 1920, 1080);
    times.second = ThreadSeconds() - start;
    if (second != nullptr) {
        CloseDialog(second);
    }
    CloseDialog(dialog);
    return times;
}

void HdPictures(benchmark::State& state) {
    const int n = 64;
    static const std::wstring stem = platform::FromUtf8(WriteGreyPictures("hd", 4 * n, 2048));
    ShownStages best[2];
    const bool ran = RunBestAtNAnd4N(
        state, n, best, [&](int size) { return HdPictureStages(stem, size); },
        [](ShownStages& kept, const ShownStages& times) {
            kept.load = LeastTime(kept.load, times.load);
            kept.repaint = LeastTime(kept.repaint, times.repaint);
            kept.resize = LeastTime(kept.resize, times.resize);
            kept.second = LeastTime(kept.second, times.second);
            kept.repaintDecodes = std::max(kept.repaintDecodes, times.repaintDecodes);
            kept.loadDecodes = std::max(kept.loadDecodes, times.loadDecodes);
            kept.peakMb = std::max(kept.peakMb, times.peakMb);
        },
        [](const ShownStages& kept) { return kept.repaint; });
    if (!ran) {
        return;
    }
    state.counters["n"] = n;
    for (int k = 0; k < 2; ++k) {
        const std::string size = k == 0 ? "_n" : "_4n";
        state.counters["load" + size + "_ms"] = best[k].load * 1000.0;
        state.counters["repaint" + size + "_ms"] = best[k].repaint * 1000.0;
        state.counters["resize" + size + "_ms"] = best[k].resize * 1000.0;
        state.counters["second" + size + "_ms"] = best[k].second * 1000.0;
        state.counters["repaint_decodes" + size] = best[k].repaintDecodes;
        state.counters["load_decodes" + size] = best[k].loadDecodes;
        state.counters["peak" + size + "_mb"] = best[k].peakMb;
    }
}

// Opens `count` dialogs with the background, each shown at 800 x 600 and
// painted; the time and the heap they hold, then closes them.
RunCost OpenBackgroundDialogs(const std::wstring& path, int count) {
    const double heapBefore = HeapBytes();
    const double start = ThreadSeconds();
    std::vector<CDlgBase*> dialogs;
    for (int i = 0; i < count; ++i) {
        const std::wstring layout = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg name=\"back" +
                                    std::to_wstring(i) + L"\" width=\"400\" height=\"300\" bkimg=\"" + path +
                                    L"\"><body></body></dlg>";
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(CString(layout.c_str()), nullptr, CString(), FALSE);
        if (dialog == nullptr) {
            break;
        }
        dialogs.push_back(dialog);
        ::SetWindowPos(dialog->GetSafeHwnd(), nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
        dialog->ShowWindow(SW_SHOW);
        ::UpdateWindow(dialog->GetSafeHwnd());
        Ui().Display().RunUntilIdle();
    }
    RunCost cost;
    if (static_cast<int>(dialogs.size()) == count) {
        cost.seconds = ThreadSeconds() - start;
        cost.measured = MegaBytes(HeapBytes() - heapBefore);
    }
    for (CDlgBase* dialog : dialogs) {
        CloseDialog(dialog);
    }
    return cost;
}

void DialogBackgrounds(benchmark::State& state) {
    static const std::wstring path = platform::FromUtf8(WriteGreyPictures("back", 1, 4096) + "0.png");
    RunPaintAtNAnd4N(
        state, 4, g_reps, [](int size) { return OpenBackgroundDialogs(path, size); },
        benchtoolkit::Ratio::kReport);
}

// Grey 64 x 64 PNGs xml/q<i>.png for i below count, each its own: the
// first row tells i.
void WriteTinyPictures(int count) {
    static int written = 0;
    std::string path;
    for (int i = written; i < count; ++i) {
        std::string row(1 + 64, static_cast<char>(40 + i % 200));
        row[0] = '\0';
        std::string first = row;
        first[1] = static_cast<char>(i & 0xFF);
        first[2] = static_cast<char>((i >> 8) & 0xFF);
        first[3] = static_cast<char>((i >> 16) & 0xFF);
        std::string raw = first;
        for (int y = 1; y < 64; ++y) {
            raw += row;
        }
        const std::string png = PngOfFilteredRows(64, 64, '\0', raw);
        path = (Ui().Folder() / "xml" / ("q" + std::to_string(i) + ".png")).string();
        std::ofstream(path, std::ios::binary) << png;
    }
    written = std::max(written, count);
    if (!path.empty()) {
        WaitUntilStamped(path);
    }
}

// The same pictures as icons, xml/c<i>.ico: an icon of one entry, the PNG.
void WriteTinyIcons(int count) {
    static int written = 0;
    WriteTinyPictures(count);
    std::string path;
    for (int i = written; i < count; ++i) {
        std::ifstream in((Ui().Folder() / "xml" / ("q" + std::to_string(i) + ".png")).string(),
                         std::ios::binary);
        const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string icon("\0\0\1\0\1\0", 6);
        icon += std::string("\x40\x40\0\0\1\0\x20\0", 8);
        const auto putWord = [&icon](std::uint32_t value) {
            for (int k = 0; k < 4; ++k) {
                icon += static_cast<char>(value >> (8 * k));
            }
        };
        putWord(static_cast<std::uint32_t>(png.size()));
        putWord(22);
        icon += png;
        path = (Ui().Folder() / "xml" / ("c" + std::to_string(i) + ".ico")).string();
        std::ofstream(path, std::ios::binary) << icon;
    }
    written = std::max(written, count);
    if (!path.empty()) {
        WaitUntilStamped(path);
    }
}

std::wstring TinyPicturesBody(int count, const wchar_t* stem = L"q", const wchar_t* extension = L"png") {
    std::wstring body;
    body.reserve(static_cast<std::size_t>(count) * 64);
    for (int i = 0; i < count; ++i) {
        const int x = i % 320 * 6;
        const int y = i / 320 % 173 * 6;
        body += L"<img pos=\"" + std::to_wstring(x) + L"," + std::to_wstring(y) + L"," +
                std::to_wstring(x + 5) + L"," + std::to_wstring(y + 5) + L"\" image=\"xml/" + stem +
                std::to_wstring(i) + L"." + extension + L"\"/>";
    }
    return body;
}

int g_tinyN = 16384;

// Shows the dialog of the body at its size: the load and first paint's
// time, and the decodes they made.
RunCost ShowCountingDecodes(const std::wstring& body, int width, int height) {
    const std::uint64_t decodes = platform::gdiplus::PictureDecodeCount();
    const double start = ThreadSeconds();
    CDlgBase* dialog = ShowDialog(body, width, height);
    RunCost cost;
    if (dialog == nullptr) {
        return cost;
    }
    cost.seconds = ThreadSeconds() - start;
    cost.measured = static_cast<double>(platform::gdiplus::PictureDecodeCount() - decodes);
    CloseDialog(dialog);
    return cost;
}

void TinyPictures(benchmark::State& state) {
    WriteTinyPictures(4 * g_tinyN);
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, g_tinyN, g_reps,
        [](int size) { return ShowCountingDecodes(TinyPicturesBody(size), 1920, 1080); }, "decodes_n",
        "decodes_4n");
}

void TinyIcons(benchmark::State& state) {
    WriteTinyIcons(4 * g_tinyN);
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, g_tinyN, g_reps,
        [](int size) { return ShowCountingDecodes(TinyPicturesBody(size, L"c", L"ico"), 1920, 1080); },
        "decodes_n", "decodes_4n");
}

// The decodes of a load and, apart, of the first paint that follows it,
// and the time of both.
struct SplitDecodes {
    double load = -1.0;
    double loadDecodes = 0.0;
    double paintDecodes = 0.0;
};

SplitDecodes ShowSplittingDecodes(const std::wstring& body, int width, int height) {
    SplitDecodes cost;
    const std::uint64_t before = platform::gdiplus::PictureDecodeCount();
    const double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body, width, height);
    if (dialog == nullptr) {
        return cost;
    }
    const std::uint64_t loaded = platform::gdiplus::PictureDecodeCount();
    dialog->ShowWindow(SW_SHOW);
    ::UpdateWindow(dialog->GetSafeHwnd());
    Ui().Display().RunUntilIdle();
    cost.load = ThreadSeconds() - start;
    cost.loadDecodes = static_cast<double>(loaded - before);
    cost.paintDecodes = static_cast<double>(platform::gdiplus::PictureDecodeCount() - loaded);
    CloseDialog(dialog);
    return cost;
}

// Runs the body at n and 4n files alternately: the least time, the most
// decodes at the load and at the first paint.
void RunSplittingDecodes(benchmark::State& state, int n, const std::function<std::wstring(int)>& body) {
    SplitDecodes best[2];
    const bool ran = RunBestAtNAnd4N(
        state, n, best, [&](int size) { return ShowSplittingDecodes(body(size), 1920, 1080); },
        [](SplitDecodes& kept, const SplitDecodes& times) {
            kept.load = LeastTime(kept.load, times.load);
            kept.loadDecodes = std::max(kept.loadDecodes, times.loadDecodes);
            kept.paintDecodes = std::max(kept.paintDecodes, times.paintDecodes);
        },
        [](const SplitDecodes& kept) { return kept.load; });
    if (!ran) {
        return;
    }
    state.counters["n"] = n;
    for (int k = 0; k < 2; ++k) {
        const std::string size = k == 0 ? "_n" : "_4n";
        state.counters["ms" + size] = best[k].load * 1000.0;
        state.counters["load_decodes" + size] = best[k].loadDecodes;
        state.counters["paint_decodes" + size] = best[k].paintDecodes;
    }
}

// How a tiny picture's <img> is placed at its own size of 64 x 64.
enum class OwnSize { kFourItems, kPositionOnly, kPositionAndSize };

std::wstring TinyOwnSizeBody(int count, OwnSize placing) {
    std::wstring body;
    body.reserve(static_cast<std::size_t>(count) * 72);
    for (int i = 0; i < count; ++i) {
        const int x = i % 30 * 64;
        const int y = i / 30 % 17 * 64;
        std::wstring pos = std::to_wstring(x) + L"," + std::to_wstring(y);
        if (placing == OwnSize::kFourItems) {
            pos += L"," + std::to_wstring(x + 64) + L"," + std::to_wstring(y + 64);
        }
        body += L"<img pos=\"" + pos + L"\"";
        if (placing == OwnSize::kPositionAndSize) {
            body += L" width=\"64\" height=\"64\"";
        }
        body += L" image=\"xml/q" + std::to_wstring(i) + L".png\"/>";
    }
    return body;
}

void TinyPicturesOwnSize(benchmark::State& state, OwnSize placing) {
    WriteTinyPictures(4 * g_tinyN);
    RunSplittingDecodes(state, g_tinyN, [placing](int size) { return TinyOwnSizeBody(size, placing); });
}

// The HD shape's <img>, with no names: all the pictures at each size in
// turn, or the three sizes of each picture in turn.
std::wstring HdPicturesOrderedBody(const std::wstring& stem, int pictures, bool interleaved) {
    static const int kSizes[3][2] = {{1000, 560}, {800, 450}, {600, 340}};
    std::wstring body;
    for (int outer = 0; outer < (interleaved ? pictures : 3); ++outer) {
        for (int inner = 0; inner < (interleaved ? 3 : pictures); ++inner) {
            const int i = interleaved ? outer : inner;
            const int size = interleaved ? inner : outer;
            const int x = i % 8 * 100;
            const int y = i / 8 % 8 * 60;
            body += L"<img pos=\"" + std::to_wstring(x) + L"," + std::to_wstring(y) + L"," +
                    std::to_wstring(x + kSizes[size][0]) + L"," + std::to_wstring(y + kSizes[size][1]) +
                    L"\" image=\"" + stem + std::to_wstring(i) + L".png\"/>";
        }
    }
    return body;
}

void HdPicturesOrdered(benchmark::State& state, bool interleaved) {
    const int n = 64;
    static const std::wstring stem = platform::FromUtf8(WriteGreyPictures("hdv", 4 * n, 2048));
    RunSplittingDecodes(state, n,
                        [interleaved](int size) { return HdPicturesOrderedBody(stem, size, interleaved); });
}

// The HD shape over pictures written just before the load (not yet
// settled), with a stem of their own each run.
void HdPicturesFresh(benchmark::State& state, bool interleaved) {
    const int n = 64;
    static int run = 0;
    RunSplittingDecodes(state, n, [interleaved](int size) {
        const std::string stem = "hdf" + std::to_string(run++) + "_";
        for (int i = 0; i < size; ++i) {
            const std::string path = (Ui().Folder() / (stem + std::to_string(i) + ".png")).string();
            std::ofstream(path, std::ios::binary) << GreyPng(2048, 2048, static_cast<std::uint8_t>(40 + i % 200));
        }
        return HdPicturesOrderedBody(platform::FromUtf8((Ui().Folder() / stem).string()), size, interleaved);
    });
}

// xml/d<i>.xml for i below count: a <text> and 2^20 empty elements, 4 MB.
void WriteDenseLayouts(int count) {
    static int written = 0;
    for (int i = written; i < count; ++i) {
        const std::string path = (Ui().Folder() / "xml" / ("d" + std::to_string(i) + ".xml")).string();
        std::string text =
            "<div pos=\"0,0,-0,-0\"><text pos=\"0,0,10,10\" title=\"x" + std::to_string(i) + "\"/><zz>";
        text.reserve(text.size() + (std::size_t{4} << 20) + 16);
        for (int k = 0; k < (1 << 20); ++k) {
            text += "<a/>";
        }
        text += "</zz></div>";
        std::ofstream(path, std::ios::binary) << text;
        WaitUntilStamped(path);
    }
    written = std::max(written, count);
}

std::wstring LoadBoundBody(int n, const std::wstring& stem) {
    std::wstring body = L"<div name=\"d\" pos=\"0,0,-0,-0\">";
    for (int i = 0; i < 16; ++i) {
        body += L"<funcbtn pos=\"0,0,10,10\" title=\"f\" div=\"d" + std::to_wstring(i) + L"\"/>";
    }
    for (int i = 0; i < n / 2; ++i) {
        body += L"<div pos=\"0,0,10,10\" xml=\"d" + std::to_wstring(i) + L".xml\"/>";
    }
    for (int i = 0; i < n; ++i) {
        body += L"<img pos=\"0,0,10,10\" image=\"" + stem + std::to_wstring(i) + L".png\"/>";
    }
    return body + L"</div>";
}

// The load and first show of the small dialog at 800 x 600, and the most
// the process's resident memory grew over them.
RunCost ShowMeasuringPeak(const std::wstring& body) {
    ResetResidentPeak();
    const double before = ResidentMb("VmRSS");
    const double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body, 400, 300);
    RunCost cost;
    if (dialog == nullptr) {
        return cost;
    }
    ::SetWindowPos(dialog->GetSafeHwnd(), nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    dialog->ShowWindow(SW_SHOW);
    ::UpdateWindow(dialog->GetSafeHwnd());
    Ui().Display().RunUntilIdle();
    cost.seconds = ThreadSeconds() - start;
    cost.measured = ResidentMb("VmHWM") - before;
    CloseDialog(dialog);
    return cost;
}

void LoadBound(benchmark::State& state) {
    const int n = 16;
    static const std::wstring stem = platform::FromUtf8(WriteGreyPictures("bound", 4 * n, 4096));
    WriteDenseLayouts(4 * n / 2);
    benchtoolkit::RunAtNAnd4NMeasuring(
        state, n, g_reps,
        [](int size) {
            WriteBadgeIni(static_cast<std::size_t>(size == n ? 16 : 62) << 20);
            return ShowMeasuringPeak(LoadBoundBody(size, stem));
        },
        "peak_n_mb", "peak_4n_mb");
}

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--files_reps=", 13) == 0) {
            g_reps = std::max(1, std::atoi(argv[i] + 13));
        } else if (std::strncmp(argv[i], "--files_cold=", 13) == 0) {
            g_cold = std::atoi(argv[i] + 13) != 0;
        } else if (std::strncmp(argv[i], "--files_tiny_n=", 15) == 0) {
            g_tinyN = std::max(1, std::atoi(argv[i] + 15));
        } else if (std::strncmp(argv[i], "--files_gif_frames=", 19) == 0) {
            g_gifFrames = std::max(2, std::atoi(argv[i] + 19));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    Ui().RegisterApplicationControls();
    for (const auto& [name, run] :
         {std::pair<const char*, void (*)(benchmark::State&)>{"images_one_large_file", ImagesOneLargeFile},
          {"file_data_over_bound", FileDataOverBound},
          {"failed_decode_file", FailedDecodeFile},
          {"gif_frames_shared", GifFramesShared},
          {"gif_large_screens", GifLargeScreens},
          {"animation_png_tail", AnimationPngTail},
          {"large_pngs_distinct", LargePngsDistinct},
          {"layout_panels_one_file", LayoutPanelsOneFile},
          {"layout_broken_file", LayoutBrokenFile},
          {"funcbtn_layout_file", FuncbtnLayoutFile},
          {"richedit_text_file", RichEditTextFile},
          {"funcbtn_badge_ini", FuncbtnBadgeIni},
          {"funcbtn_badge_long_section", FuncbtnBadgeLongSection16Mb},
          {"funcbtn_badge_long_section_1mb", FuncbtnBadgeLongSection1Mb},
          {"ini_read_once", IniReadOnce},
          {"layout_panels_large_file", LayoutPanelsLargeFile},
          {"richedit_large_file", RichEditLargeFile},
          {"large_pngs_painted", LargePngsPainted},
          {"large_pngs_stages", LargePngsStages},
          {"grey_pngs_stages", GreyPngsStages},
          {"hd_pictures", HdPictures},
          {"dialog_backgrounds", DialogBackgrounds},
          {"tiny_pictures", TinyPictures},
          {"tiny_icons", TinyIcons},
          {"tiny_pictures_own_size",
           [](benchmark::State& s) { TinyPicturesOwnSize(s, OwnSize::kFourItems); }},
          {"tiny_pictures_position_only",
           [](benchmark::State& s) { TinyPicturesOwnSize(s, OwnSize::kPositionOnly); }},
          {"tiny_pictures_position_and_size",
           [](benchmark::State& s) { TinyPicturesOwnSize(s, OwnSize::kPositionAndSize); }},
          {"hd_pictures_by_size", [](benchmark::State& s) { HdPicturesOrdered(s, false); }},
          {"hd_pictures_interleaved", [](benchmark::State& s) { HdPicturesOrdered(s, true); }},
          {"hd_pictures_fresh_by_size", [](benchmark::State& s) { HdPicturesFresh(s, false); }},
          {"hd_pictures_fresh_interleaved", [](benchmark::State& s) { HdPicturesFresh(s, true); }},
          {"load_bound", LoadBound}}) {
        benchtoolkit::RegisterOnce(std::string("BM_Files/") + name, run);
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
