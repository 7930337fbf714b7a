// Save File As of a large worksheet file (a third-octave sheet of levels,
// 280 MB and 1 GB) by a program that only views it, while the program that
// writes it (another process, through the program's own connection and its
// 2 s wait for a lock) stores a new level every 0.5 s or every 0.1 s, each
// one a change to the file, from before the copy starts until after it
// ends; and with no writer. Time: the copy, from the command to the copy
// under its name; counters: copying the bytes and syncing them (cp_sync_ms),
// the ratio, the writer's longest wait for a commit, its edits and the
// edits refused (which must stay 0).
#include "platform/db/file_copy.h"
#include "platform/db/database.h"
#include "platform/db/sheet_layout.h"

#include "bench/scratch_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBands = 30;

struct SheetFile {
    std::string path;
    long long rows = 0;
};

// A worksheet file of at least `megabytes`, made once per size.
const SheetFile& sheetFile(int megabytes) {
    static std::map<int, SheetFile> files;
    SheetFile& f = files[megabytes];
    if (!f.path.empty()) return f;
    f.path = bench::scratchFile("copy-" + std::to_string(megabytes) + ".bwdb");
    auto db = db::Database::create(f.path);
    db->createTable(db::sheetsListTableDef());
    db->createTable(db::worksheetTableDef("Site", kBands));
    std::string fields = "Code, Description", values = "n, 'Spectrum number ' || n";
    for (int j = 1; j <= kBands; ++j) {
        fields += ", L" + std::to_string(j);
        values += ", 30.5 + ((n * 13 + " + std::to_string(j * 7) + ") % 50) * 0.7";
    }
    const long long batch = 20000;
    while (db->scalar("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size")
               .toLong() < megabytes * 1048576LL) {
        db->Execute("WITH RECURSIVE k(n) AS (SELECT ? UNION ALL SELECT n + 1 FROM k WHERE n < ?) "
                    "INSERT INTO \"Site\" (" +
                        fields + ") SELECT " + values + " FROM k",
                    {db::Value(f.rows + 1), db::Value(f.rows + batch)});
        f.rows += batch;
    }
    return f;
}

struct WriterReport {
    int stored = 0;
    int refused = 0;
    double longestCommitMs = 0;
};

// The writing program: stores a new level every `periodMs` until told to
// stop (a byte on `stop`), then reports.
[[noreturn]] void writeEdits(const SheetFile& file, int periodMs, int ready, int stop, int report) {
    WriterReport r;
    try {
        auto db = db::Database::open(file.path);
        (void)!write(ready, "r", 1);
        for (int i = 0;; ++i) {
            const auto t0 = Clock::now();
            try {
                db::Database::Transaction tx(*db);
                // A value the file never held: every edit changes the file.
                db->Execute("UPDATE \"Site\" SET L5 = ? WHERE Code = ?",
                            {db::Value(1000.0 + i), db::Value(1 + (i * 7919LL) % file.rows)});
                tx.commit();
                ++r.stored;
            } catch (const std::exception&) {
                ++r.refused;
            }
            r.longestCommitMs =
                std::max(r.longestCommitMs,
                         std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            pollfd p{stop, POLLIN, 0};
            if (poll(&p, 1, periodMs) > 0) break;
        }
    } catch (const std::exception&) {
        r.refused = -1;
    }
    (void)!write(report, &r, sizeof r);
    _exit(0);
}

// Copying the bytes of the file and syncing them, as `cp` and `sync` do.
double copyAndSyncMs(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    const auto t0 = Clock::now();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    const int fd = ::open(to.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    fs::remove(to);
    return ms;
}

void BM_SaveFileAs(benchmark::State& state) {
    namespace fs = std::filesystem;
    const SheetFile& file = sheetFile(static_cast<int>(state.range(0)));
    const int periodMs = static_cast<int>(state.range(1));
    const std::string dest = bench::scratchFile("saved.bwdb");
    const std::string plain = bench::scratchFile("plain.bwdb");
    double cpMs = 0, copyMs = 0, longest = 0, stored = 0, refused = 0;
    for (auto _ : state) {
        cpMs += copyAndSyncMs(file.path, plain);
        fs::remove(dest);
        int ready[2], stop[2], report[2];
        if (pipe(ready) != 0 || pipe(stop) != 0 || pipe(report) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        pid_t writer = -1;
        if (periodMs > 0) {
            writer = fork();
            if (writer == 0) writeEdits(file, periodMs, ready[1], stop[0], report[1]);
            char c = 0;
            (void)!read(ready[0], &c, 1);
            // The writer is under way before the copy starts.
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs * 2));
        }
        std::string failed;
        const auto t0 = Clock::now();
        try {
            db::copyDatabaseFile(file.path, dest);
        } catch (const std::exception& e) {
            failed = e.what();
        }
        const auto done = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(done - t0).count());
        copyMs += std::chrono::duration<double, std::milli>(done - t0).count();
        WriterReport r;
        if (writer > 0) {
            // And goes on after it.
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs * 2));
            (void)!write(stop[1], "s", 1);
            if (read(report[0], &r, sizeof r) != sizeof r) r.refused = -1;
            waitpid(writer, nullptr, 0);
        }
        for (int fd : {ready[0], ready[1], stop[0], stop[1], report[0], report[1]})
            close(fd);
        if (!failed.empty()) {
            state.SkipWithError(("the copy failed: " + failed).c_str());
            break;
        }
        stored += r.stored;
        refused += r.refused;
        longest = std::max(longest, r.longestCommitMs);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file.path)) / 1048576.0;
    state.counters["cp_sync_ms"] = cpMs / n;
    state.counters["x_cp_sync"] = cpMs > 0 ? copyMs / cpMs : 0;
    state.counters["writer_edits"] = stored / n;
    state.counters["edits_refused"] = refused;
    state.counters["longest_commit_ms"] = longest;
    fs::remove(dest);
    if (refused != 0) state.SkipWithError("the writer had edits refused");
}

// Sizes in MB; the writer's pace in ms (0: no writer).
BENCHMARK(BM_SaveFileAs)
    ->ArgsProduct({{280, 1024}, {0, 500, 100}})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
