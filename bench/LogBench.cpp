// The log's cost to its callers (format and append one line) and the rate at
// which its writer puts lines into the files, each next to spdlog's
// asynchronous file logger doing the same work in the same process.
//
// Both loggers are measured warm, as in a running program: freed memory stays
// with the process and one untimed burst runs first. Otherwise the first touch
// of fresh pages (about 12 us a page on virtual machines such as the build
// machine) dominates whichever logger happens to allocate during the loop.
#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchMain.h"
#include "core/log/Log_File.h"
#include "platform/string/Encoding.h"

namespace {

namespace fs = std::filesystem;

// A typical line of the start-up stages, with Chinese text.
constexpr wchar_t kWideText[] =
    L"[Patch]GetServerInfo OK 台股報價伺服器 quote.example.com:443 回應 code=00000 id=12345";
const std::string kUtf8Text = platform::ToUtf8(kWideText);

// Lines per run: below both loggers' queue capacity, so neither drops nor blocks.
constexpr int kLinesPerRun = 50000;
constexpr std::size_t kSpdlogQueue = 1 << 17;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "lumora-logbench-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            m_path = pattern;
        }
    }
    ~TempFolder() {
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    const fs::path& Path() const { return m_path; }
    CString Wide() const { return CString(platform::FromUtf8(m_path.string())); }

private:
    fs::path m_path;
};

struct SpdlogSetup {
    explicit SpdlogSetup(const fs::path& folder) {
        pool = std::make_shared<spdlog::details::thread_pool>(kSpdlogQueue, 1);
        auto sink =
            std::make_shared<spdlog::sinks::basic_file_sink_mt>((folder / "spdlog.log").string(), true);
        logger = std::make_shared<spdlog::async_logger>("bench", std::move(sink), pool,
                                                        spdlog::async_overflow_policy::block);
        logger->set_pattern("%Y/%m/%d %H:%M:%S %e = %L = %v");
    }
    // Dropping the pool waits until its worker has written every queued line;
    // the sink closes its file with the last reference.
    void Finish() {
        logger.reset();
        pool.reset();
    }
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<spdlog::async_logger> logger;
};

// One object per benchmark run, shared by its threads.
std::unique_ptr<TempFolder> g_folder;
std::unique_ptr<CLog_File> g_log;
std::unique_ptr<SpdlogSetup> g_spdlog;

void BM_Enqueue_Lumora(benchmark::State& state) {
    if (state.thread_index() == 0) {
        g_folder = std::make_unique<TempFolder>();
        g_log = std::make_unique<CLog_File>();
        g_log->Init(g_folder->Wide(), g_folder->Wide() + L"\\Log");
    }
    for (auto _ : state) {
        g_log->Write(kWideText, L'I');
    }
    if (state.thread_index() == 0) {
        g_log.reset();
        g_folder.reset();
    }
}

void BM_Enqueue_Spdlog(benchmark::State& state) {
    if (state.thread_index() == 0) {
        g_folder = std::make_unique<TempFolder>();
        g_spdlog = std::make_unique<SpdlogSetup>(g_folder->Path());
    }
    for (auto _ : state) {
        g_spdlog->logger->info(kUtf8Text);
    }
    if (state.thread_index() == 0) {
        g_spdlog->Finish();
        g_spdlog.reset();
        g_folder.reset();
    }
}

// From the first line queued until every line is in the closed files.
void BM_Throughput_Lumora(benchmark::State& state) {
    for (auto _ : state) {
        TempFolder folder;
        CLog_File log;
        log.Init(folder.Wide(), folder.Wide() + L"\\Log");
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLinesPerRun; ++i) {
            log.Write(kWideText, L'I');
        }
        log.Stop();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

void BM_Throughput_Spdlog(benchmark::State& state) {
    for (auto _ : state) {
        TempFolder folder;
        SpdlogSetup setup(folder.Path());
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLinesPerRun; ++i) {
            setup.logger->info(kUtf8Text);
        }
        setup.Finish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

}  // namespace

BENCHMARK(BM_Enqueue_Lumora)->Iterations(kLinesPerRun)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Enqueue_Spdlog)->Iterations(kLinesPerRun)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Enqueue_Lumora)
    ->Threads(4)
    ->Iterations(kLinesPerRun / 4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Enqueue_Spdlog)
    ->Threads(4)
    ->Iterations(kLinesPerRun / 4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Throughput_Lumora)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Throughput_Spdlog)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    {
        TempFolder folder;
        CLog_File log;
        log.Init(folder.Wide(), folder.Wide() + L"\\Log");
        SpdlogSetup setup(folder.Path());
        for (int i = 0; i < kLinesPerRun; ++i) {
            log.Write(kWideText, L'I');
            setup.logger->info(kUtf8Text);
        }
        setup.Finish();
    }
    return bench::RunRegisteredBenchmarks(argc, argv);
}
