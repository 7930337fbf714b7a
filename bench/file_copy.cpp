// Save File As of a large worksheet file (a third-octave sheet of levels,
// 1 GB, and 64 MB for a quick look) by a
// program that only views it, while the program that writes it (another
// process, through the program's own connection and its 2 s wait for a
// lock) stores 20 level edits, one transaction each, 50 ms apart, starting
// with the copy. Every edit must be stored. Time: the copy, its check
// included; counters: a plain copy of the same file (copy_file), the ratio,
// the same copy with no writer (alone), the edits stored while the copy ran,
// the writer's longest commit and the copy's steps.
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

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEdits = 20;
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
    double longestCommitMs = 0;
    Clock::rep storedAt[kEdits] = {}; // when each edit was stored
};

// The writing program: waits for `go`, then stores the edits and reports.
[[noreturn]] void writeEdits(const SheetFile& file, int go, int report) {
    WriterReport r;
    try {
        auto db = db::Database::open(file.path);
        char c = 0;
        if (read(go, &c, 1) != 1) _exit(1);
        for (int i = 0; i < kEdits; ++i) {
            const auto t0 = Clock::now();
            try {
                db::Database::Transaction tx(*db);
                db->Execute("UPDATE \"Site\" SET L5 = ? WHERE Code = ?",
                            {db::Value(100.0 + i), db::Value(1 + i * (file.rows / kEdits))});
                tx.commit();
                r.storedAt[r.stored++] = Clock::now().time_since_epoch().count();
            } catch (const std::exception&) {
            }
            r.longestCommitMs =
                std::max(r.longestCommitMs,
                         std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (const std::exception&) {
    }
    (void)!write(report, &r, sizeof r);
    _exit(0);
}

void BM_SaveFileAsWhileWriting(benchmark::State& state) {
    namespace fs = std::filesystem;
    const SheetFile& file = sheetFile(static_cast<int>(state.range(0)));
    const std::string dest = bench::scratchFile("saved.bwdb");
    const std::string plain = bench::scratchFile("plain.bwdb");
    double plainMs = 0, aloneMs = 0, copyMs = 0, during = 0, longest = 0, steps = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        fs::copy_file(file.path, plain, fs::copy_options::overwrite_existing);
        plainMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        fs::remove(plain);
        fs::remove(dest);
        t0 = Clock::now();
        db::copyDatabaseFile(file.path, dest);
        aloneMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        fs::remove(dest);

        int go[2], report[2];
        if (pipe(go) != 0 || pipe(report) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t writer = fork();
        if (writer == 0) writeEdits(file, go[0], report[1]);
        bool started = false;
        const auto start = [&] {
            if (!started) started = write(go[1], "g", 1) == 1;
        };
        std::string failed;
        t0 = Clock::now();
        try {
            db::copyDatabaseFile(file.path, dest, false, [&] {
                start();
                steps += 1;
            });
        } catch (const std::exception& e) {
            failed = e.what();
        }
        const auto done = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(done - t0).count());
        copyMs += std::chrono::duration<double, std::milli>(done - t0).count();
        start();
        WriterReport r;
        const bool reported = read(report[0], &r, sizeof r) == sizeof r;
        waitpid(writer, nullptr, 0);
        for (int fd : {go[0], go[1], report[0], report[1]})
            close(fd);
        if (!failed.empty()) {
            state.SkipWithError(("the copy failed: " + failed).c_str());
            break;
        }
        // Stored, as the writer said, and in the file.
        auto db = db::Database::open(file.path);
        int inFile = 0;
        for (int i = 0; i < kEdits; ++i)
            inFile += db->scalar("SELECT L5 = ? FROM \"Site\" WHERE Code = ?",
                                 {db::Value(100.0 + i), db::Value(1 + i * (file.rows / kEdits))})
                          .toLong() == 1;
        if (!reported || r.stored != kEdits || inFile != kEdits) {
            state.SkipWithError(("the writer stored " + std::to_string(r.stored) + " of " +
                                 std::to_string(kEdits) + " edits")
                                    .c_str());
            break;
        }
        during += std::count_if(r.storedAt, r.storedAt + kEdits, [&](Clock::rep at) {
            return at < done.time_since_epoch().count();
        });
        longest = std::max(longest, r.longestCommitMs);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file.path)) / 1048576.0;
    state.counters["plain_copy_ms"] = plainMs / n;
    state.counters["alone_ms"] = aloneMs / n;
    state.counters["x_plain_copy"] = plainMs > 0 ? copyMs / plainMs : 0;
    state.counters["edits_during_copy"] = during / n;
    state.counters["longest_commit_ms"] = longest;
    state.counters["steps"] = steps / n;
    fs::remove(dest);
}

BENCHMARK(BM_SaveFileAsWhileWriting)
    ->Arg(64)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFileAsWhileWriting)
    ->Arg(1024)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
