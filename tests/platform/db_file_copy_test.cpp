// Copying a whole database file under another name: the copy is complete or
// the destination is left as it was.
#include "platform/db/database.h"
#include "platform/db/file_copy.h"
#include "platform/db/file_lock.h"
#include "platform/db/sheet_layout.h"

#include "db_test_util.h"

#include <csignal>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace {

int filesIn(const std::filesystem::path& dir) {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

class FileCopy : public DbFolder {
protected:
    std::string makeSource() {
        const std::string path = file("source.bwdb");
        auto database = Database::create(path);
        database->createTable(sheetsListTableDef());
        createSheet(*database, worksheetTableDef("Site [1]", 10), 1, 14, "notes");
        database->Execute("INSERT INTO \"Site [1]\" (Code, L3) VALUES (1, 55.5)");
        return path;
    }
};

TEST_F(FileCopy, TheCopyHoldsEverythingAndReplacesAnOldFile) {
    const std::string source = makeSource();
    // Through a link: the file it leads to is replaced, the link stays.
    const std::string dest = file("copy.bwdb"), real = file("real.bwdb");
    std::ofstream(real) << "an older file";
    std::filesystem::create_symlink("real.bwdb", dest);
    // A reader of the source stays open meanwhile, as the windows' are.
    auto reader = Database::open(source);
    copyDatabaseFile(source, dest);
    EXPECT_TRUE(std::filesystem::is_symlink(dest));
    auto copy = Database::open(dest);
    EXPECT_EQ(copy->tableNames(), reader->tableNames());
    EXPECT_DOUBLE_EQ(copy->scalar("SELECT L3 FROM \"Site [1]\" WHERE Code = 1").toDouble(), 55.5);
    EXPECT_EQ(copy->scalar("SELECT Notes FROM \"Sheets List\"").toText(), "notes");
    EXPECT_EQ(copy->tableDef("Site [1]").indexes.size(), 1u);
    EXPECT_EQ(filesIn(dir_), 3);
}

TEST_F(FileCopy, AFileAnotherProgramOpensWhileTheCopyIsMadeIsNotReplaced) {
    const std::string source = makeSource();
    const std::string dest = file("copy.bwdb");
    {
        std::ofstream old(dest);
        old << "an older file";
    }
    auto reader = Database::open(source);
    // Another program opens the destination while the copy is being
    // written: replaced under it, its changes would go to a file no one sees.
    struct Other {
        std::string dest;
        pid_t pid = -1;
        int ready[2] = {-1, -1};
    } other{dest};
    ASSERT_EQ(pipe(other.ready), 0);
    const auto openElsewhere = [&other](double) {
        if (other.pid >= 0) return;
        other.pid = fork();
        if (other.pid == 0) {
            const char writing = holdFile(other.dest) == FileHold::Writing;
            (void)!write(other.ready[1], &writing, 1);
            for (;;)
                pause();
        }
        char writing = 0;
        EXPECT_EQ(read(other.ready[0], &writing, 1), 1);
        EXPECT_EQ(writing, 1);
    };
    try {
        copyDatabaseFile(*reader, dest, true, openElsewhere);
        ADD_FAILURE() << "a file another program has open was replaced";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "\"" + dest +
                      "\" is open in another Bandwright; it cannot be replaced while it is open "
                      "there");
    }
    EXPECT_GT(other.pid, 0);
    std::ifstream in(dest);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == "an older file");
    EXPECT_EQ(filesIn(dir_), 2);
    if (other.pid > 0) {
        kill(other.pid, SIGKILL);
        waitpid(other.pid, nullptr, 0);
    }
    for (int fd : other.ready)
        close(fd);
    releaseAllFiles();
}

// A child process that runs `work` and reports its exit code; the parent
// lets it end with finish().
struct Child {
    pid_t pid = -1;
    int go[2] = {-1, -1};
    template <class F> explicit Child(F work) {
        if (pipe(go) != 0) return;
        pid = fork();
        if (pid == 0) {
            char c = 0;
            (void)!read(go[0], &c, 1);
            _exit(work());
        }
    }
    void start() { (void)!write(go[1], "g", 1); }
    int finish() {
        int status = 0;
        waitpid(pid, &status, 0);
        close(go[0]);
        close(go[1]);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(FileCopy, AProgramWritingAtAQuickPaceIsNeverRefusedAndTheCopyIsTheFileAtOneMoment) {
    const std::string source = makeSource();
    {
        auto db = Database::open(source);
        db->Execute("CREATE TABLE Filler (n INTEGER PRIMARY KEY, v, t)");
        db->Execute(
            "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 20000) "
            "INSERT INTO Filler SELECT n, 0, randomblob(2000) FROM k");
        db->Execute("UPDATE \"Site [1]\" SET L3 = 0");
    }
    // Another program stores every few milliseconds for as long as the
    // copies run: each edit a change at the start of the file and one at
    // its end.
    const std::string stop = file("stop");
    Child writer([&] {
        auto db = Database::open(source);
        for (int edits = 1; !std::filesystem::exists(stop); ++edits) {
            try {
                Database::Transaction t(*db);
                db->Execute("UPDATE \"Site [1]\" SET L3 = ? WHERE Code = 1", {Value(edits)});
                db->Execute("UPDATE Filler SET v = ? WHERE n = 20000", {Value(edits)});
                t.commit();
            } catch (const Error&) {
                return 1; // refused
            }
            usleep(5000);
        }
        return 0;
    });
    writer.start();
    const std::string dest = file("copy.bwdb");
    for (int i = 0; i < 3; ++i) {
        std::filesystem::remove(dest);
        copyDatabaseFile(source, dest);
        // Whole, and not a mix of pages read before and after an edit.
        auto copy = Database::open(dest);
        EXPECT_EQ(copy->scalar("SELECT L3 FROM \"Site [1]\" WHERE Code = 1").toLong(),
                  copy->scalar("SELECT v FROM Filler WHERE n = 20000").toLong());
        EXPECT_EQ(copy->scalar("PRAGMA integrity_check").toText(), "ok");
    }
    std::ofstream(stop) << "stop";
    EXPECT_EQ(writer.finish(), 0) << "the writer had an edit refused";
    EXPECT_GT(Database::open(source)->scalar("SELECT v FROM Filler WHERE n = 20000").toLong(), 3);
}

TEST_F(FileCopy, ACopyNeverTakesANameBesideAJournalNotItsOwnNorLeavesAnEmptyFile) {
    const std::string source = makeSource();
    // Another file whose writer was killed in the middle of a commit: its
    // journal is hot. The file is deleted, or replaced with the user's yes.
    for (const bool deleted : {true, false}) {
        const std::string dest = file("other.bwdb");
        {
            auto other = Database::create(dest);
            other->Execute("CREATE TABLE S (n, t)");
            other->Execute("INSERT INTO S VALUES (1, randomblob(5000))");
        }
        Child killed([&] {
            auto db = Database::open(dest);
            db->Execute("PRAGMA cache_size = 2");
            db->Execute("BEGIN");
            for (int i = 0; i < 200; ++i)
                db->Execute("INSERT INTO S VALUES (?, randomblob(3000))", {Value(i)});
            _exit(3);
            return 0;
        });
        killed.start();
        ASSERT_EQ(killed.finish(), 3);
        ASSERT_TRUE(std::filesystem::exists(dest + "-journal"));
        if (deleted) std::filesystem::remove(dest);
        copyDatabaseFile(source, dest);
        auto copy = Database::open(dest);
        EXPECT_EQ(copy->scalar("PRAGMA integrity_check").toText(), "ok") << deleted;
        EXPECT_EQ(copy->tableNames(), (std::vector<std::string>{"Sheets List", "Site [1]"}));
        copy.reset();
        std::filesystem::remove(dest);
        EXPECT_EQ(filesIn(dir_), 1);
    }

    // Two programs give the same new name at once: one copy gets the name,
    // whole, and the other program is told the name is being written.
    const std::string dest = file("same.bwdb");
    for (int round = 0; round < 10; ++round) {
        std::filesystem::remove(dest);
        int said[2];
        ASSERT_EQ(pipe(said), 0);
        std::vector<std::unique_ptr<Child>> copiers;
        for (int i = 0; i < 2; ++i)
            copiers.push_back(std::make_unique<Child>([&] {
                try {
                    copyDatabaseFile(source, dest, true);
                    usleep(300000); // open there a while, as in a program that goes on
                    return 0;
                } catch (const Error& e) {
                    const std::string text = e.what();
                    (void)!write(said[1], text.data(), text.size());
                    return 1;
                }
            }));
        for (auto& c : copiers)
            c->start();
        int made = 0;
        for (auto& c : copiers)
            made += c->finish() == 0;
        close(said[1]);
        std::string text(4096, '\0');
        text.resize(static_cast<size_t>(std::max<ssize_t>(0, read(said[0], text.data(), 4096))));
        close(said[0]);
        EXPECT_EQ(made, 1) << text;
        if (made == 1) {
            EXPECT_TRUE(text.find("is being written by another Bandwright") != std::string::npos ||
                        text.find("is open in another Bandwright") != std::string::npos)
                << text;
        }
        EXPECT_EQ(Database::open(dest)->tableNames(),
                  (std::vector<std::string>{"Sheets List", "Site [1]"}));
        EXPECT_EQ(filesIn(dir_), 2);
    }
}

TEST_F(FileCopy, ARefusedOrFailedCopyLeavesTheDestination) {
    const std::string source = makeSource();
    EXPECT_THROW(copyDatabaseFile(source, source), Error);
    EXPECT_THROW(copyDatabaseFile(source, (dir_ / "." / "source.bwdb").string()), Error);
    EXPECT_TRUE(Database::open(source)->findTable("Site [1]"));

    // Not a database of ours: nothing is written.
    const std::string text = file("notes.txt");
    {
        std::ofstream out(text);
        out << "plain text";
    }
    const std::string dest = file("dest.bwdb");
    EXPECT_THROW(copyDatabaseFile(text, dest), Error);
    EXPECT_FALSE(std::filesystem::exists(dest));

    // A folder that cannot be written: the old file there stays.
    const auto locked = dir_ / "locked";
    std::filesystem::create_directories(locked);
    const std::string kept = (locked / "kept.bwdb").string();
    {
        std::ofstream out(kept);
        out << "keep me";
    }
    ::chmod(locked.c_str(), 0555);
    if (::access(locked.c_str(), W_OK) != 0) { // root writes anyway
        EXPECT_THROW(copyDatabaseFile(source, kept), Error);
        std::ifstream in(kept);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "keep me");
    }
    ::chmod(locked.c_str(), 0755);

    // A source another program holds: refused, and its connection is left
    // outside any transaction, as it was.
    auto holder = Database::open(source), reader = Database::open(source);
    holder->Execute("BEGIN EXCLUSIVE");
    EXPECT_THROW(copyDatabaseFile(*reader, dest), Error);
    EXPECT_FALSE(reader->inTransaction());
    holder->Execute("ROLLBACK");

    // Names no copy may have, said before anything is written.
    for (const auto& [name, why] : std::vector<std::pair<std::string, std::string>>{
             {source + "-journal", "\" is a name the database engine keeps beside a database file"},
             {dir_.string(), "\" is a folder. Choose a file name for the copy."},
             {file("none/copy.bwdb"), "\" does not exist. Choose another name for the copy."}}) {
        try {
            copyDatabaseFile(source, name);
            ADD_FAILURE() << name;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(source + "-journal"));
}

} // namespace
