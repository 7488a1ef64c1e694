// Files that layouts name, read through the toolkit at n and 4n controls:
//   images_one_large_file  a dialog of n <img> naming one 60 MB picture (a
//                          1 x 1 PNG carrying a 60 MB ancillary chunk) that
//                          did not change since it was written
//   file_data_over_bound   a dialog of n <animateimg> naming a 128 MB file,
//                          past the bound of files read (sparse: no disk)
// The time is the loading thread's CPU time (user and system) of making the
// dialog, the fastest of --files_reps loads per size (default 3), n and 4n
// taken in turn. heap_mb is the heap the open dialog of 4n controls holds.
// e.g. FileReadBench --benchmark_filter=images --files_reps=1

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchToolkit.h"
#include "core/system/AppFolder.h"
#include "platform/base/Clock.h"
#include "platform/display/Display.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/string/Encoding.h"
#include "ui/toolkit/DlgBase.h"
#include "ui/toolkit/DuiControlFactory.h"
#include "ui/toolkit/DuiSystem.h"

namespace {

int g_reps = 3;

using benchtoolkit::CloseDialog;
using benchtoolkit::HeapBytes;
using benchtoolkit::OpenDialog;
using benchtoolkit::RunAtNAnd4N;
using benchtoolkit::ThreadSeconds;
using benchtoolkit::Ui;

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

// Waits until the clock that stamps files passed the file's last change, so
// that the toolkit may know this version by its identity (as a file
// installed before the program started).
void WaitUntilStamped(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return;
    }
    const long long margin = info.st_ctim.tv_nsec == 0 ? 2'000'000'000LL : 0;
    const long long changed = info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec + margin;
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec * 1'000'000'000LL + now.tv_nsec > changed) {
            return;
        }
        const timespec tick{0, 1'000'000};
        ::nanosleep(&tick, nullptr);
    }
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

double Load(const std::wstring& body, double* heapMb) {
    const double heapBefore = HeapBytes();
    const double start = ThreadSeconds();
    CDlgBase* dialog = OpenDialog(body);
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

void RunShape(benchmark::State& state, int n, const std::function<std::wstring(int)>& control) {
    double heapMb = 0.0;
    if (RunAtNAnd4N(state, n, g_reps,
                    [&](int size) { return Load(Repeat(size, control), size == n ? nullptr : &heapMb); })) {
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

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--files_reps=", 13) == 0) {
            g_reps = std::max(1, std::atoi(argv[i] + 13));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    Ui().RegisterApplicationControls();
    for (const auto& [name, run] :
         {std::pair<const char*, void (*)(benchmark::State&)>{"images_one_large_file", ImagesOneLargeFile},
          {"file_data_over_bound", FileDataOverBound}}) {
        benchtoolkit::RegisterOnce(std::string("BM_Files/") + name, run);
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
