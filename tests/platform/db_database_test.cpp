/*
 * Tests the database layer built on SQLite. They cover opening and creating files and the errors
 * each refusal names, table names kept as plain identifiers, case-blind names and text, and field
 * rules enforced both through record sets and through raw SQL. They also cover structure copies,
 * appended fields, transactions, read-only files, and compaction when it is interrupted, killed,
 * run through links or raced by other processes. Every file lives in the DbFolder fixture's
 * folder, reached through file() and dir_. Several tests fork children that hold or write the file
 * and report back over pipes, acting at a chosen CompactStep of the compaction callback.
 */
#include "platform/db/database.h"
#include "platform/db/file_lock.h"
#include "platform/db/file_state.h"
#include "platform/db/recordset.h"
#include "platform/db/sheet_layout.h"

#include "db_test_util.h"

#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace {

// Adds nothing to DbFolder. Keeping every file under dir_ lets the entries() counts prove that no
// work file or stray copy was left behind.
class Database_ : public DbFolder {};

// Writes raw bytes in binary mode so a test can plant content the opener must classify; an empty
// string leaves a zero-length file.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The shared five-field table. Description and Notes pass true as the last argument, Type passes
// false and has a text default, and L1 defaults to -999.0. Tests rely on positions: index 2 is
// Type with size 20, and index 4 is L1. The index entry reads name, fields, primary, unique, so
// Code is a unique primary key.
TableDef sampleTable(const std::string& name) {
    TableDef t;
    t.name = name;
    t.fields = {field("Code", FieldType::Long, 0, Value(0)),
                field("Description", FieldType::Text, 255, Value(), true),
                field("Type", FieldType::Text, 20, Value("Sound Level"), false),
                field("Notes", FieldType::Memo, 0, Value(), true),
                field("L1", FieldType::Double, 0, Value(-999.0))};
    t.indexes = {{"Code", {"Code"}, true, true}};
    return t;
}

TEST_F(Database_, OpeningNeverCreatesAFileAndNamesWhatIsWrong) {
    // A 64-byte header with a signature text at offset 4 and zeros elsewhere; open must name it as
    // that foreign format rather than lump it with noise.
    std::string jet(64, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    // A fixed seed makes the noise file identical on each run, so a failure repeats.
    std::mt19937 rng(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    writeBytes(file("jet.mdb"), jet);
    writeBytes(file("noise.bin"), noise);
    writeBytes(file("empty.db"), "");
    {
        // A database of another program: valid, but not one of ours.
        auto other = Database::create(file("other.db"));
        // The file stays a valid SQLite database, but once its application id is set to 0 it no
        // longer carries this program's mark, so open must call it foreign rather than damaged.
        other->Execute("PRAGMA application_id = 0");
    }
    {
        // Damaged: our header, the rest overwritten.
        auto ok = Database::create(file("damaged.db"));
        ok->createTable(sampleTable("S"));
    }
    {
        // Reopening the file in place, without truncation, keeps its length while part of it is
        // overwritten.
        std::fstream f(file("damaged.db"), std::ios::in | std::ios::out | std::ios::binary);
        // SQLite's file header is the first 100 bytes, so seeking to 100 leaves the header
        // readable and overwrites the pages after it; the file still looks like ours and must be
        // reported as damaged.
        f.seekp(100);
        f << std::string(3000, 'x');
    }
    // Each case pairs a path with text that must appear in open's error: the empty path, a missing
    // file, the folder itself and five planted files.
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"", "No database file"},
        {file("missing.db"), "does not exist"},
        {dir_.string(), "is not a file"},
        {file("jet.mdb"), "Jet database"},
        {file("noise.bin"), "not a database file of this program"},
        {file("empty.db"), "the file is empty"},
        {file("other.db"), "not a database file of this program"},
        {file("damaged.db"), "damaged"},
    };
    // Open must throw for every case, and reaching ADD_FAILURE means a refused file opened. The
    // check uses find rather than equality because the messages also carry the path.
    for (const auto& c : cases) {
        try {
            Database::open(c.path);
            ADD_FAILURE() << "opened " << c.path;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << c.path << ": " << e.what();
        }
    }
    // SQLite's default open creates a missing file, so this proves the layer's open did not.
    EXPECT_FALSE(std::filesystem::exists(file("missing.db")));
    // Create refuses an existing path even when that file is not a database it can read.
    EXPECT_THROW(Database::create(file("jet.mdb")), Error); // never overwrites
}

TEST_F(Database_, NamesAreOnlyNamesWhateverTheyHold) {
    auto db = Database::create(file("w.db"));
    // Names holding quotes, brackets, SQL fragments, a leading tilde, non-ASCII letters and SQL
    // keywords; each must become a table spelled exactly as given.
    const std::vector<std::string> names = {"Worksheet 1",
                                            "It's \"quoted\"",
                                            "a]b[c",
                                            "x\"; DROP TABLE y; --",
                                            "Robert'); DELETE FROM [Sheets List]; --",
                                            "~Backup",
                                            "Größe",
                                            "Select Data",
                                            "Values",
                                            "WITH a AS (SELECT 1) DELETE FROM \"Worksheet 1\""};
    for (const auto& n : names)
        db->createTable(sampleTable(n));
    // The list comes back equal to the input, so names are neither altered nor reordered against
    // creation.
    EXPECT_EQ(db->tableNames(), names);
    for (const auto& n : names) {
        // quoteIdent makes the name an identifier while the bound parameter carries the same text
        // as data, so the query must parse and run; the table is empty, so its count is 0.
        auto rs = db->OpenRecordset("SELECT * FROM " + quoteIdent(n) + " WHERE Description = ?",
                                    {Value(n)});
        EXPECT_EQ(rs.RecordCount(), 0) << n;
        // The key keeps the name Code whatever its table is called, so index names do not echo
        // table names.
        EXPECT_EQ(db->tableDef(n).indexes.at(0).name, "Code") << n;
        // A bare name opens the table, however much it reads like SQL.
        EXPECT_EQ(db->OpenRecordset(n).Fields().Count(), 5) << n;
    }
    // One row gives the later count something the refused query could have deleted.
    db->Execute("INSERT INTO \"Worksheet 1\" (Code) VALUES (1)");
    // A query that would change the file is no record source.
    EXPECT_THROW(db->OpenRecordset("WITH a AS (SELECT 1) DELETE FROM \"Worksheet 1\" WHERE 1"),
                 Error);
    // The count is still 1, so the refused WITH ... DELETE changed nothing.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM \"Worksheet 1\"").toLong(), 1);
    // Names in SQLite's reserved sqlite_ space are refused in either letter case, as SQLITE_x
    // shows, and so is the empty name.
    for (const char* bad : {"sqlite_master", "SQLITE_x", ""})
        EXPECT_THROW(db->createTable(sampleTable(bad)), Error) << bad;
    // Rename is checked against the same reserved space, and its message must say why.
    try {
        db->renameTable("Worksheet 1", "sqlite_stat1");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("reserved"), std::string::npos);
    }
}

// Table names are matched without regard to case, beyond ASCII too, while each table keeps the
// spelling it was given.
TEST_F(Database_, TableNamesIgnoreLetterCase) {
    auto db = Database::create(file("w.db"));
    db->createTable(sampleTable("Sheets List"));
    db->createTable(sampleTable("Größe"));
    // findTable matches any letter case and returns the stored spelling.
    EXPECT_EQ(db->findTable("SHEETS LIST").value_or(""), "Sheets List");
    EXPECT_EQ(db->findTable("GRÖßE").value_or(""), "Größe");
    // A name that differs from an existing one only in case counts as a duplicate.
    EXPECT_THROW(db->createTable(sampleTable("sheets list")), Error);
    EXPECT_THROW(db->createTable(sampleTable("GRÖßE")), Error);

    // A change of letter case only, with the index following the table.
    db->renameTable("sheets list", "SHEETS list");
    // After a case-only rename the stored spelling itself changes; this table was created first
    // and stays at position 0.
    EXPECT_EQ(db->tableNames().at(0), "SHEETS list");
    db->renameTable("größe", "GRÖßE");
    EXPECT_EQ(db->findTable("größe").value_or(""), "GRÖßE");
    // The index still reads as Code after the rename, so it moved with its table.
    EXPECT_EQ(db->tableDef("SHEETS list").indexes.at(0).name, "Code");
    // Renaming onto another table's name in a different case is a duplicate, and renaming a
    // missing table throws.
    EXPECT_THROW(db->renameTable("SHEETS list", "größe"), Error);
    EXPECT_THROW(db->renameTable("no such", "x"), Error);
    // deleteTable finds its table in any case.
    db->deleteTable("größe");
    EXPECT_EQ(db->tableNames(), std::vector<std::string>{"SHEETS list"});
}

TEST_F(Database_, FieldsHoldTheirTypesSizesAndZeroLengthRules) {
    auto db = Database::create(file("w.db"));
    db->createTable(sampleTable("S"));
    auto rs = db->OpenRecordset("SELECT * FROM S");
    // One record with Code 1 is stored first. Each accepted case then assigns to rs, calls Update
    // again and reads the field back through a new record set.
    rs.AddNew();
    rs.Fields("Code") = Value(1);
    rs.Update();
    // Each case gives the field, the value assigned, whether it must be accepted, and the value
    // and kind stored. Text "31.5" becomes the double 31.5 in L1. Code rounds 2.5 to 2 and 3.5 to
    // 4, and refuses 3e10 as too large. The 19-character accented text is 35 bytes yet fits Type's
    // size of 20, so size counts characters.
    const struct {
        const char* field;
        Value in;
        bool ok;
        Value stored;
    } cases[] = {
        {"L1", Value("#ERR"), false, {}},
        {"L1", Value(""), false, {}},
        {"L1", Value("31.5"), true, Value(31.5)},
        {"L1", Value(7), true, Value(7.0)},
        {"L1", Value::null(), true, Value::null()},
        {"Code", Value("x"), false, {}},
        {"Code", Value(2.5), true, Value(2)}, // rounds half to even
        {"Code", Value(3.5), true, Value(4)},
        {"Code", Value(3e10), false, {}},
        {"Type", Value(""), false, {}}, // zero length not allowed
        {"Type", Value(std::string(20, 'a')), true, Value(std::string(20, 'a'))},
        {"Type", Value(std::string(21, 'a')), false, {}},
        {"Type", Value("äöüßéèêëàáâãåæ€@#$%"), true, Value("äöüßéèêëàáâãåæ€@#$%")},
        {"Description", Value(""), true, Value("")},
        {"Notes", Value(std::string(100000, 'n')), true, Value(std::string(100000, 'n'))},
        {"Notes", Value(12), true, Value("12")},
    };
    for (const auto& c : cases) {
        if (!c.ok) {
            // A refused value must throw at assignment, before Update is reached.
            EXPECT_THROW(rs.Fields(c.field) = c.in, Error) << c.field << " " << c.in.toText();
            continue;
        }
        rs.Fields(c.field) = c.in;
        rs.Update();
        // A fresh record set reads from the file, proving the value was stored and not only
        // buffered.
        auto back = db->OpenRecordset("SELECT * FROM S");
        const Value v = back.Fields(c.field).value();
        // Kind is checked as well, which catches an int 7 stored where the double 7.0 is expected.
        EXPECT_EQ(v.kind(), c.stored.kind()) << c.field << " " << c.in.toText();
        EXPECT_TRUE(v == c.stored) << c.field << " " << v.toText();
    }
    // SQL that goes round the record set meets the same rules in the file.
    EXPECT_THROW(db->Execute("UPDATE S SET L1 = '#ERR'"), Error);
    EXPECT_THROW(db->Execute("UPDATE S SET Type = ''"), Error);
    // The cases left the record's Code at 4 (3.5 rounded to even), so inserting 4 collides with
    // the unique index.
    EXPECT_THROW(db->Execute("INSERT INTO S (Code) VALUES (4)"), Error); // unique Code
}

// Text equality, DISTINCT and ORDER BY all ignore letter case, accented capitals included.
TEST_F(Database_, TextComparesOrdersAndGroupsWithoutLetterCase) {
    auto db = Database::create(file("w.db"));
    db->createTable(sampleTable("S"));
    int code = 0;
    // The rows get Codes 1 to 6 in the listed order.
    for (const char* d : {"beta", "Alpha", "ÄRGER", "alpha", "Zulu", "ärger"})
        db->Execute("INSERT INTO S (Code, Description) VALUES (?, ?)", {Value(++code), Value(d)});
    // 'ALPHA' matches Alpha and alpha, and 'Ärger' matches ÄRGER and ärger, so case folding
    // reaches beyond ASCII.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM S WHERE Description = 'ALPHA'").toLong(), 2);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM S WHERE Description = 'Ärger'").toLong(), 2);
    // Six rows fold into four distinct values.
    EXPECT_EQ(db->scalar("SELECT count(DISTINCT Description) FROM S").toLong(), 4);
    // Code as the second key orders each case-equal pair by insertion: Alpha (2) before alpha (4),
    // ÄRGER (3) before ärger (6). The accented pair sorts after Zulu.
    auto rs = db->OpenRecordset("SELECT Description FROM S ORDER BY Description, Code");
    std::vector<std::string> order;
    for (; !rs.eof(); rs.MoveNext())
        order.push_back(rs.Fields(0).value().text());
    EXPECT_EQ(order,
              (std::vector<std::string>{"Alpha", "alpha", "beta", "Zulu", "ÄRGER", "ärger"}));
}

// A structure copy must reproduce the source's fields and index exactly, without taking its rows.
TEST_F(Database_, StructureCopyKeepsFieldsDefaultsAndIndexes) {
    auto db = Database::create(file("w.db"));
    db->createTable(sampleTable("It's [a] sheet"));
    db->Execute(R"(INSERT INTO "It's [a] sheet" (Code) VALUES (1))");
    // The source is named in another letter case, and the copy must still find it.
    db->copyTableStructure("it's [A] SHEET", "~Backup");
    const TableDef a = db->tableDef("It's [a] sheet");
    const TableDef b = db->tableDef("~Backup");
    EXPECT_EQ(b.name, "~Backup");
    ASSERT_EQ(a.fields.size(), b.fields.size());
    // Field by field, the copy must match name, type, size, zero-length rule and default, with the
    // default's kind as well as its value.
    for (size_t i = 0; i < a.fields.size(); ++i) {
        EXPECT_EQ(a.fields[i].name, b.fields[i].name);
        EXPECT_EQ(a.fields[i].type, b.fields[i].type) << a.fields[i].name;
        EXPECT_EQ(a.fields[i].size, b.fields[i].size) << a.fields[i].name;
        EXPECT_EQ(a.fields[i].allowZeroLength, b.fields[i].allowZeroLength) << a.fields[i].name;
        EXPECT_TRUE(a.fields[i].defaultValue == b.fields[i].defaultValue) << a.fields[i].name;
        EXPECT_EQ(a.fields[i].defaultValue.kind(), b.fields[i].defaultValue.kind());
    }
    // Spot checks against sampleTable: Type has size 20, L1 defaults to -999.0 and Type to its
    // text default.
    EXPECT_EQ(b.fields[2].size, 20);
    EXPECT_TRUE(b.fields[4].defaultValue == Value(-999.0));
    EXPECT_TRUE(b.fields[2].defaultValue == Value("Sound Level"));
    ASSERT_EQ(b.indexes.size(), 1u);
    EXPECT_EQ(b.indexes[0].name, "Code");
    EXPECT_TRUE(b.indexes[0].primary);
    EXPECT_TRUE(b.indexes[0].unique);
    EXPECT_EQ(b.indexes[0].fields, std::vector<std::string>{"Code"});
    // The copy starts empty.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM \"~Backup\"").toLong(), 0);
    // The copy refuses what the source refuses, and takes its rows by SQL.
    db->Execute(R"(INSERT INTO "~Backup" SELECT * FROM "It's [a] sheet")");
    // Copying the one row again collides on Code, so the copy's index kept its uniqueness.
    EXPECT_THROW(db->Execute(R"(INSERT INTO "~Backup" SELECT * FROM "It's [a] sheet")"), Error);
    // A target that differs from an existing table only in case is refused.
    EXPECT_THROW(db->copyTableStructure("~Backup", "~BACKUP"), Error);
}

TEST_F(Database_, AppendedFieldKeepsItsRules) {
    auto db = Database::create(file("w.db"));
    TableDef list;
    list.name = "Sheets List";
    list.fields = {field("Sheet Name", FieldType::Text),
                   field("Octave/Third Octave", FieldType::Long),
                   field("First Band", FieldType::Long)};
    db->createTable(list);
    // The appended Memo field passes true for zero length.
    db->appendField("Sheets List", field("Notes", FieldType::Memo, 0, Value(), true));
    const TableDef t = db->tableDef("Sheets List");
    ASSERT_EQ(t.fields.size(), 4u);
    EXPECT_EQ(t.fields[3].type, FieldType::Memo);
    EXPECT_TRUE(t.fields[3].allowZeroLength);
    // The first field, made without that argument, reads false, so appending does not disturb the
    // existing fields' rules.
    EXPECT_FALSE(t.fields[0].allowZeroLength);
}

TEST_F(Database_, FailedTransactionLeavesNothing) {
    auto db = Database::create(file("w.db"));
    db->createTable(sampleTable("S"));
    try {
        // The second insert breaks the unique Code and throws, so commit is never reached. Leaving
        // the scope uncommitted must undo the first insert, and the count of 0 proves it.
        Database::Transaction tx(*db);
        db->Execute("INSERT INTO S (Code) VALUES (1)");
        db->Execute("INSERT INTO S (Code) VALUES (1)");
        tx.commit();
    } catch (const Error&) {
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM S").toLong(), 0);
    // Execute takes a single statement. The two-statement text is refused, and S still existing
    // shows the DROP never ran.
    EXPECT_THROW(db->Execute("DELETE FROM S; DROP TABLE S"), Error); // one statement only
    EXPECT_TRUE(db->findTable("S"));

    // A sheet and its catalogue row come together or not at all: a name too
    // long for the catalogue leaves no table behind.
    db->createTable(db::sheetsListTableDef());
    const std::string longName(300, 'n');
    // 300 characters exceed the catalogue's 255-character limit. createSheet throws, and the
    // worksheet table it would have made must not remain.
    EXPECT_THROW(db::createSheet(*db, db::worksheetTableDef(longName, 10), 1, 14), Error);
    EXPECT_FALSE(db->findTable(longName));
    db::createSheet(*db, db::worksheetTableDef("Office", 30), 2, 13);
    EXPECT_TRUE(db->findTable("Office"));
    // The last argument of createSheet lands in the catalogue's First Band column, here 13.
    EXPECT_EQ(db->scalar("SELECT \"First Band\" FROM \"Sheets List\"").toLong(), 13);
}

// A file another program is writing is in use for an open, never damaged.
TEST_F(Database_, AFileAnotherProgramIsWritingIsInUseNotDamaged) {
    const std::string path = file("held.db");
    auto db = Database::create(path);
    db->createTable(sampleTable("S"));
    // The raw handle takes an exclusive lock and leaves the transaction open, acting as another
    // writer in the middle of a change.
    sqlite3_exec(db->handle(), "BEGIN EXCLUSIVE; DELETE FROM S", nullptr, nullptr, nullptr);
    try {
        Database::open(path);
        ADD_FAILURE() << "opened under another's write";
    } catch (const Error& e) {
        // The message must be exactly the in-use text, not a claim of damage.
        EXPECT_EQ(e.what(), inUseMessage(path, InUse::Open));
    }
    // Rolling back releases the lock before the test ends.
    sqlite3_exec(db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

TEST_F(Database_, CompactionInterruptedAtAnyStepKeepsAUsableFile) {
    const std::string path = file("site.db");
    {
        auto db = Database::create(path);
        db->createTable(sampleTable("S"));
        // 200 rows with 2000-byte notes, then 190 of them deleted, leave free pages, so a finished
        // compaction shrinks the file.
        for (int i = 1; i <= 200; ++i)
            db->Execute("INSERT INTO S (Code, Notes) VALUES (?, ?)",
                        {Value(i), Value(std::string(2000, 'n'))});
        db->Execute("DELETE FROM S WHERE Code > 10");
    }
    const auto before = std::filesystem::file_size(path);
    // Throwing from the callback at CopyWritten and then at CopyChecked aborts the compaction.
    // Each time the file keeps its 10 rows and size, and the folder holds only it, so the copy was
    // removed.
    for (CompactStep stop : {CompactStep::CopyWritten, CompactStep::CopyChecked}) {
        EXPECT_THROW(compactFile(path,
                                 [stop](CompactStep s) {
                                     if (s == stop) throw Error("interrupted");
                                 }),
                     Error);
        auto db = Database::open(path);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM S").toLong(), 10);
        EXPECT_EQ(std::filesystem::file_size(path), before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
    }
    // A file that cannot be compacted (damaged) stays as it was.
    writeBytes(file("bad.db"), "SQLite format 3");
    EXPECT_THROW(compactFile(file("bad.db")), Error);
    EXPECT_TRUE(std::filesystem::exists(file("bad.db")));
    std::filesystem::remove(file("bad.db"));

    namespace fs = std::filesystem;
    // Mode 0640 is unusual enough to show a compaction carries the mode over to the file that
    // replaces the old one.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    compactFile(path);
    EXPECT_LT(fs::file_size(path), before);
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    auto db = Database::open(path);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM S").toLong(), 10);
    // The primary index survives the rebuild under its name.
    EXPECT_EQ(db->tableDef("S").indexes.at(0).name, "Code");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// A file with room to give back: 200 wide records, 190 of them deleted.
void writeLooseFile(const std::string& path) {
    auto db = Database::create(path);
    db->createTable(sampleTable("S"));
    for (int i = 1; i <= 200; ++i)
        db->Execute("INSERT INTO S (Code, Notes) VALUES (?, ?)",
                    {Value(i), Value(std::string(2000, 'n'))});
    // Codes 11 to 200 go, about 190 × 2000 bytes of pages that only compaction gives back; 10 rows
    // remain, the count later tests check.
    db->Execute("DELETE FROM S WHERE Code > 10");
}

// Counts direct entries of the folder, files, links and subfolders alike, without recursing.
int entries(const std::filesystem::path& dir) {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST_F(Database_, CompactionThroughALinkReplacesTheRealFileAndKeepsTheLink) {
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "data");
    const std::string real = file("data/site.db");
    writeLooseFile(real);
    const auto before = fs::file_size(real);
    // Link targets are relative and resolve against dir_, where the links live; link2.db reaches
    // the file through link.db.
    fs::create_symlink("data/site.db", dir_ / "link.db");
    fs::create_symlink("link.db", dir_ / "link2.db"); // a link to a link
    // Compacting by the outer link must replace data/site.db itself and leave both links as they
    // were.
    compactFile(file("link2.db"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link2.db"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.db"));
    EXPECT_EQ(fs::read_symlink(dir_ / "link.db"), "data/site.db");
    EXPECT_LT(fs::file_size(real), before);
    EXPECT_EQ(Database::open(file("link2.db"))->scalar("SELECT count(*) FROM S").toLong(), 10);
    // dir_ holds the two links and the data folder, 3 entries, and data holds only site.db, so no
    // work file was left by the links or by the file.
    EXPECT_EQ(entries(dir_), 3);
    EXPECT_EQ(entries(dir_ / "data"), 1);
}

// Every index in the file: no table name the layer accepts may equal one.
void expectNoIndexNameIsATableName(Database& db) {
    // Every index is listed, SQLite's automatic ones too; their names begin with sqlite_ and are
    // refused as table names.
    Statement st(db, "SELECT name FROM sqlite_schema WHERE type = 'index'");
    std::vector<std::string> names;
    while (st.step())
        names.push_back(st.column(0).toText());
    for (const std::string& n : names) {
        try {
            // Tables and indexes share one namespace in SQLite, so an index name the layer would
            // accept as a table name could later block a sheet.
            checkTableName(n);
            ADD_FAILURE() << "a table may take the index name " << n;
        } catch (const Error&) {
        }
    }
}

TEST_F(Database_, IndexNamesNeverStandInASheetsWay) {
    auto db = Database::create(file("w.db"));
    db->createTable(sheetsListTableDef());
    // Names that read like the indexes of another sheet come first.
    for (const char* name : {"S|P|Code", "S", "Code", "T", "PrimaryKey"})
        createSheet(*db, worksheetTableDef(name, 10), 1, 14);
    // Renames into that pattern, then a case-only rename of it, must not clash with the indexes
    // either.
    db->renameTable("T", "T|P|Code");
    db->renameTable("T|P|Code", "t|p|code");
    TableDef other = sampleTable("X");
    // An index name with quotes and a comma, on two fields, neither primary nor unique;
    // "Described" is unique but not primary.
    other.indexes.push_back({"By \"Type\", then Code", {"Type", "Code"}, false, false});
    other.indexes.push_back({"Described", {"Description"}, false, true});
    db->createTable(other);
    db->copyTableStructure("X", "Copy of X");
    db->renameTable("Copy of X", "Y");
    expectNoIndexNameIsATableName(*db);
    // Each sheet still has exactly one index, reported as Code, primary and unique, and a second
    // insert of Code 1 throws.
    for (const char* name : {"S", "S|P|Code", "t|p|code", "PrimaryKey"}) {
        const TableDef def = db->tableDef(name);
        ASSERT_EQ(def.indexes.size(), 1u) << name;
        EXPECT_EQ(def.indexes[0].name, "Code") << name;
        EXPECT_TRUE(def.indexes[0].primary && def.indexes[0].unique) << name;
        db->Execute("INSERT INTO " + quoteIdent(name) + " (Code) VALUES (1)");
        EXPECT_THROW(db->Execute("INSERT INTO " + quoteIdent(name) + " (Code) VALUES (1)"), Error);
    }
    // The key's name is read back from the table's definition, whatever the
    // name and the defaults beside it hold.
    TableDef tricky = sampleTable("Z");
    // A default that reads like a key clause and an index name with quotes and a bracket. tableDef
    // must read the key's name from the definition without being misled by either.
    tricky.fields[3].defaultValue = Value("', CONSTRAINT \"x\" PRIMARY KEY (Code) --");
    tricky.indexes[0].name = "Key \"CONSTRAINT\" ] PRIMARY";
    db->createTable(tricky);
    EXPECT_EQ(db->tableDef("Z").indexes.at(0).name, tricky.indexes[0].name);
    // Y was copied from X and renamed, and it must keep all three indexes in order with their
    // names, fields and flags.
    const TableDef y = db->tableDef("Y");
    ASSERT_EQ(y.indexes.size(), 3u);
    EXPECT_EQ(y.indexes[0].name, "Code");
    EXPECT_EQ(y.indexes[1].name, "By \"Type\", then Code");
    EXPECT_EQ(y.indexes[1].fields, (std::vector<std::string>{"Type", "Code"}));
    EXPECT_FALSE(y.indexes[1].primary || y.indexes[1].unique);
    EXPECT_EQ(y.indexes[2].name, "Described");
    EXPECT_TRUE(y.indexes[2].unique && !y.indexes[2].primary);

    // The catalogue holds a name of so many characters, and says so.
    EXPECT_NO_THROW(createSheet(*db, worksheetTableDef(std::string(255, 'n'), 10), 1, 14));
    try {
        // One character over the limit must fail with exactly this message.
        createSheet(*db, worksheetTableDef(std::string(256, 'n'), 10), 1, 14);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The sheet name is too long: a sheet name holds at most 255 characters");
    }
    // 255 copies of ä are 510 bytes but 255 characters; they are accepted, so the limit counts
    // characters.
    std::string wide;
    for (int i = 0; i < 255; ++i)
        wide += "ä"; // two bytes, one character
    EXPECT_NO_THROW(createSheet(*db, worksheetTableDef(wide, 10), 1, 14));
}

TEST_F(Database_, FilesWithIndexesOfTheOldNamesStillWork) {
    auto db = Database::create(file("w.db"));
    db->createTable(sheetsListTableDef());
    // As earlier versions wrote them: the index named after its table.
    TableDef s = worksheetTableDef("S", 10);
    // The sheet is made without indexes, which are then added by SQL under names of the form
    // table|kind|field.
    s.indexes.clear();
    createSheet(*db, s, 1, 14);
    // tableDef reports these as Code, primary and unique, and Type, neither primary nor unique,
    // reading the part after the last bar.
    db->Execute(R"(CREATE UNIQUE INDEX "S|P|Code" ON "S" ("Code"))");
    db->Execute(R"(CREATE INDEX "S|I|Type" ON "S" ("Type"))");
    db->Execute("INSERT INTO S (Code) VALUES (1)");
    auto expectIndexes = [&](const std::string& table) {
        const TableDef def = db->tableDef(table);
        ASSERT_EQ(def.indexes.size(), 2u) << table;
        EXPECT_EQ(def.indexes[0].name, "Code");
        EXPECT_TRUE(def.indexes[0].primary && def.indexes[0].unique);
        EXPECT_EQ(def.indexes[1].name, "Type");
        EXPECT_FALSE(def.indexes[1].primary || def.indexes[1].unique);
        EXPECT_THROW(db->Execute("INSERT INTO " + quoteIdent(table) + " (Code) VALUES (1)"), Error);
    };
    expectIndexes("S");
    // A sheet of an old index's name moves the index out of its way.
    createSheet(*db, worksheetTableDef("S|P|Code", 10), 1, 14);
    createSheet(*db, worksheetTableDef("s|i|TYPE", 10), 1, 14);
    expectIndexes("S");
    // Copy and rename must carry such indexes over, still reading as Code and Type.
    db->copyTableStructure("S", "Copy");
    db->Execute("INSERT INTO Copy (Code) VALUES (1)");
    expectIndexes("Copy");
    db->renameTable("S", "Renamed");
    expectIndexes("Renamed");
    expectNoIndexNameIsATableName(*db);
}

// Reads the whole file as bytes, so a test can compare before and after byte for byte.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Database_, FilesOfANewerFormatAreRefusedAndLeftAlone) {
    const std::string newer = file("newer.db"), older = file("older.db");
    for (const std::string& p : {newer, older}) {
        auto db = Database::create(p);
        // A newly created file carries format number 1 in user_version.
        EXPECT_EQ(db->scalar("PRAGMA user_version").toLong(), 1);
        db->createTable(sampleTable("S"));
    }
    // One file is raised to format 2, beyond what this code reads; the other is set to 0.
    Database::open(newer)->Execute("PRAGMA user_version = 2");
    Database::open(older)->Execute("PRAGMA user_version = 0"); // as earlier versions left it
    // The snapshot lets the test prove the refusals wrote nothing.
    const std::string bytes = readAll(newer);
    // Both open and compactFile must refuse the newer file with the same exact message, naming
    // format 2 against the highest readable, 1.
    for (auto attempt : {std::function<void()>([&] { Database::open(newer); }),
                         std::function<void()>([&] { compactFile(newer); })}) {
        try {
            attempt();
            ADD_FAILURE() << "a file of a newer format was taken";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The file \"" + newer +
                          "\" was written by a newer version of this program (file format 2; "
                          "this version reads formats up to 1) and cannot be opened");
        }
    }
    EXPECT_TRUE(readAll(newer) == bytes); // not a byte changed
    // Two entries means the refused compaction left no work file.
    EXPECT_EQ(entries(dir_), 2);
    // An earlier file of ours opens, takes changes and keeps its number.
    auto db = Database::open(older);
    db->Execute("INSERT INTO S (Code) VALUES (1)");
    EXPECT_EQ(db->scalar("PRAGMA user_version").toLong(), 0);
}

// Tests may run as root, whom permission bits do not stop: what is checked
// is that the layer itself keeps its hands off.
TEST_F(Database_, ReadOnlyFilesOpenForReadingAndRefuseEveryChange) {
    namespace fs = std::filesystem;
    // 0444 for the file; the folder variant adds execute bits (0555) so its contents stay
    // reachable.
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto folderReadOnly =
        readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // The file itself read-only, or only its folder; the folder case expects the extra clause in
    // the message.
    struct Case {
        std::string folder;
        bool lockFile;
        std::string why;
    } cases[] = {{"file", true, ""}, {"folder", false, " (its folder cannot be written to)"}};
    for (const Case& c : cases) {
        fs::create_directories(dir_ / c.folder);
        const std::string path = file(c.folder + "/site.db");
        // Data and sheets are written while everything is still writable.
        writeLooseFile(path);
        {
            auto db = Database::open(path);
            db->createTable(sheetsListTableDef());
            createSheet(*db, worksheetTableDef("Sheet", 10), 1, 14);
        }
        if (c.lockFile)
            fs::permissions(path, readOnly);
        else
            fs::permissions(dir_ / c.folder, folderReadOnly);
        const std::string bytes = readAll(path);
        const std::string message =
            "The file \"" + path + "\" is read-only" + c.why + "; it cannot be changed";

        // A read-only file still opens and reads its 10 rows.
        auto db = Database::open(path);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM S").toLong(), 10);
        auto rs = db->OpenRecordset("SELECT * FROM S ORDER BY Code");
        auto batch = db->OpenRecordset("S", {}, LockType::BatchOptimistic);
        // Every kind of change the layer offers: each must throw the same read-only message and
        // change nothing.
        const std::vector<std::function<void()>> changes = {
            [&] { db->Execute("INSERT INTO S (Code) VALUES (99)"); },
            [&] { db->Execute("DELETE FROM S"); },
            [&] { db->createTable(sampleTable("New")); },
            [&] { db->renameTable("S", "T"); },
            [&] { db->deleteTable("S"); },
            [&] { db->copyTableStructure("S", "Copy"); },
            [&] { db->appendField("S", field("More", FieldType::Long)); },
            [&] { createSheet(*db, worksheetTableDef("Another", 10), 1, 14); },
            [&] {
                rs.Fields("Description") = Value("changed");
                rs.Update();
            },
            [&] {
                batch.Fields("Description") = Value("changed");
                batch.Update();
                batch.UpdateBatch();
            },
            [&] { compactFile(path); },
        };
        for (size_t i = 0; i < changes.size(); ++i) {
            try {
                changes[i]();
                ADD_FAILURE() << c.folder << ": change " << i << " was made";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), message) << c.folder << ": change " << i;
            }
            // The record-set case assigned a field before Update threw, so the pending edit is
            // cancelled to keep later changes independent.
            if (rs.editing()) rs.CancelUpdate();
        }
        // Table names and their order are as before: S, then the catalogue, then the sheet.
        EXPECT_EQ(db->tableNames(), (std::vector<std::string>{"S", "Sheets List", "Sheet"}));
        // The database and both record sets are closed before the bytes are compared and the
        // permissions restored.
        db.reset();
        rs = Recordset();
        batch = Recordset();
        // A read-only folder also refuses a new file, with its own message.
        if (!c.lockFile) {
            const std::string other = file(c.folder + "/new.db");
            try {
                Database::create(other);
                ADD_FAILURE() << "a file was made in a read-only folder";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()),
                          "The folder of \"" + other +
                              "\" is read-only; the file cannot be made there");
            }
        }
        // Not one byte of the file changed across all the refused changes.
        EXPECT_TRUE(readAll(path) == bytes) << c.folder; // not a byte changed
        EXPECT_EQ(entries(dir_ / c.folder), 1) << c.folder;
        // Restores write access to the folder so the next case and the folder's removal can
        // proceed.
        fs::permissions(dir_ / c.folder, fs::perms::owner_all);
    }
}

// Compacts in a child process that dies once the copy is written, as a
// compaction killed part-way does.
void compactAndDie(const std::string& path) {
    // The child compacts and calls _exit(3) at CopyWritten, skipping destructors and cleanup as a
    // killed process would. Exit 1 means the compaction finished or threw before that step, and
    // the parent's check for status 3 catches it.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            compactFile(path, [](CompactStep s) {
                if (s == CompactStep::CopyWritten) _exit(3);
            });
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3);
}

TEST_F(Database_, ACompactionNeverReplacesAFileOpenedOrPutUnderItsNameMeanwhile) {
    const std::string path = file("site.db");
    writeLooseFile(path);
    // This process holds the file for writing, so the child opened later can only view it.
    ASSERT_EQ(holdFile(path), FileHold::Writing);
    // The inode shows which file holds the name; any replacement changes it.
    const auto inode = [&path] {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    int ready[2] = {-1, -1};
    ASSERT_EQ(pipe(ready), 0);
    pid_t other = -1;
    // Another program opens the file while the copy is being made: it would
    // go on with a file no one sees any more.
    try {
        // At CopyChecked a child takes a hold on the file, reports through the pipe that it got
        // Viewing, and pauses forever so its hold lasts. Compaction must then refuse with the
        // exact message, leaving the inode unchanged and no work file.
        compactFile(path, [&](CompactStep s) {
            if (s != CompactStep::CopyChecked) return;
            other = fork();
            if (other == 0) {
                const char viewing = holdFile(path) == FileHold::Viewing;
                (void)!write(ready[1], &viewing, 1);
                for (;;)
                    pause();
            }
            char viewing = 0;
            ASSERT_EQ(read(ready[0], &viewing, 1), 1);
            EXPECT_EQ(viewing, 1);
        });
        ADD_FAILURE() << "a file another program has open was replaced";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "The file \"" + path +
                                             "\" is open in another Bandwright; it is compacted "
                                             "only when no other Bandwright has it open");
    }
    EXPECT_EQ(inode(), before);
    EXPECT_FALSE(std::filesystem::exists(path + kCompactSuffix));
    // The paused child is killed and reaped so it does not outlive the test.
    if (other > 0) {
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    }
    for (int fd : ready)
        close(fd);

    // Nor a backup another tool restores under the name at the last instant.
    const std::string backup = file("backup.db");
    // The backup loses Code 1, leaving 9 rows, so the file under the name can be told apart.
    std::filesystem::copy_file(path, backup);
    Database::open(backup)->Execute("DELETE FROM S WHERE Code = 1");
    ino_t restored = 0;
    // At NameChecked the backup is renamed onto the path and its inode recorded. Compaction must
    // then throw and leave that file in place, with 9 rows.
    const auto restore = [&](CompactStep s) {
        if (s != CompactStep::NameChecked) return;
        std::filesystem::rename(backup, path);
        restored = inode();
    };
    EXPECT_THROW(compactFile(path, restore), Error);
    EXPECT_EQ(inode(), restored);
    EXPECT_EQ(Database::open(path)->scalar("SELECT count(*) FROM S").toLong(), 9);
    EXPECT_FALSE(std::filesystem::exists(path + kCompactSuffix));
    // Drops the hold taken at the start so no hold outlives this test.
    releaseAllFiles();
}

TEST_F(Database_, AFilePutUnderTheNameWhileACompactionSwapsNamesIsNeverRemoved) {
    namespace fs = std::filesystem;
    const std::string path = file("site.db");
    writeLooseFile(path);
    // A backup of the file with its first `gone` records deleted.
    const auto backup = [&](const std::string& name, int gone) {
        fs::copy_file(path, file(name));
        Database::open(file(name))->Execute("DELETE FROM S WHERE Code <= ?", {Value(gone)});
        return file(name);
    };
    // Opens every file in the folder and collects the row counts, so the test can see which files
    // survived.
    const auto rowsInFolder = [&] {
        std::multiset<long> rows;
        for (const auto& f : fs::directory_iterator(dir_))
            rows.insert(Database::open(f.path())->scalar("SELECT count(*) FROM S").toLong());
        return rows;
    };
    // One put under the name as the copy takes it gets the name back, and one
    // more put there meanwhile is kept under a name of its own, and said.
    const std::string second = backup("second.db", 2), third = backup("third.db", 3);
    try {
        compactFile(path, [&](CompactStep s) {
            if (s == CompactStep::NameChecked) fs::rename(second, path);
            if (s == CompactStep::Exchanged) fs::rename(third, path);
        });
        ADD_FAILURE() << "the compaction went on";
    } catch (const Error& e) {
        const std::string text = e.what(), kept = path + ".kept-";
        EXPECT_EQ(text.substr(0, text.find(kept)),
                  "The file \"" + path +
                      "\" was replaced by another file while it was compacted here, and by one "
                      "more while that file was given its name back: the first one has the name, "
                      "the last one is now \"");
        // The kept path runs from ".kept-" to the closing quote, the message's last character,
        // hence size minus start minus 1.
        EXPECT_EQ(Database::open(text.substr(text.find(kept), text.size() - text.find(kept) - 1))
                      ->scalar("SELECT count(*) FROM S")
                      .toLong(),
                  7);
    }
    EXPECT_EQ(Database::open(path)->scalar("SELECT count(*) FROM S").toLong(), 8);
    // Exactly two files remain, with 8 and 7 rows; neither file put under the name was removed.
    EXPECT_EQ(rowsInFolder(), (std::multiset<long>{7, 8}));
}

TEST_F(Database_, KilledCompactionsLeaveOneWorkFileThatTheNextOneClears) {
    const std::string path = file("site.db");
    writeLooseFile(path);
    const auto before = std::filesystem::file_size(path);
    compactAndDie(path);
    compactAndDie(path);
    // Two killed runs leave just one work file, because each start removed the previous one.
    EXPECT_EQ(entries(dir_), 2); // the file and the last copy: each start clears the last
    // A full compaction clears the last work file and shrinks the file.
    compactFile(path);
    EXPECT_EQ(entries(dir_), 1);
    EXPECT_LT(std::filesystem::file_size(path), before);
    EXPECT_EQ(Database::open(path)->scalar("SELECT count(*) FROM S").toLong(), 10);
}

TEST_F(Database_, ACompactionKeepsEveryCommitAnotherProgramWasToldOfAndTheFilesGroupAndMode) {
    const std::string path = file("site.db");
    writeLooseFile(path);
    {
        auto db = Database::open(path);
        // 8000 rows keyed -1 to -8000 with 2000 random bytes each; deleting those below -4000
        // leaves free space. Negative keys keep these rows apart from the writer's keys 1, 2 and
        // so on.
        db->Execute("CREATE TABLE Log (n INTEGER PRIMARY KEY, t)");
        db->Execute("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < "
                    "8000) INSERT INTO Log SELECT -n, randomblob(2000) FROM k");
        db->Execute("DELETE FROM Log WHERE n < -4000");
    }
    // The file as a group shares it, with a group of its own.
    const gid_t group = ::geteuid() == 0 ? 100 : ::getegid();
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    // Another program (not ours: no hold) tries to store, waiting for no
    // lock, before the compaction, at each of its steps and after it, and
    // says whether it was told its commit was stored.
    int ask[2], told[2];
    ASSERT_EQ(pipe(ask), 0);
    ASSERT_EQ(pipe(told), 0);
    // The child opens the file through plain SQLite, with no hold and no busy wait. For each byte
    // read from ask it inserts row n and writes 1 if told the insert was stored, else 0.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(ask[1]);
        sqlite3* h = nullptr;
        sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
        char c = 0;
        for (int n = 1; read(ask[0], &c, 1) == 1; ++n) {
            const std::string sql = "INSERT INTO Log VALUES (" + std::to_string(n) + ", 'x')";
            const char stored = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == 0;
            (void)!write(told[1], &stored, 1);
        }
        _exit(0);
    }
    std::vector<int> answers;
    // Asks for one insert and records the answer.
    const auto store = [&] {
        char stored = 0;
        (void)!write(ask[1], "c", 1);
        EXPECT_EQ(read(told[0], &stored, 1), 1);
        answers.push_back(stored);
    };
    // One try before, one at each step except Replaced, and one after. Six answers mean four such
    // steps ran (6 - 2).
    store();
    compactFile(path, [&](CompactStep s) {
        if (s != CompactStep::Replaced) store();
    });
    store();
    close(ask[1]);
    waitpid(writer, nullptr, 0);
    close(ask[0]);
    close(told[0]);
    close(told[1]);
    // Kept out while the copy was taken and swapped in; then told the file
    // it has open is gone. What it was told was stored is in the file.
    EXPECT_EQ(answers, (std::vector<int>{1, 0, 0, 0, 0, 0}));
    auto db = Database::open(path);
    // Only the first insert, answered 1, reached the compacted file: one row with n > 0.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Log WHERE n > 0").toLong(), 1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 0777, 0664u);

    // A new file follows the umask, as other programs' files do.
    const mode_t mask = ::umask(002);
    Database::create(file("new.db"));
    ::umask(mask);
    ASSERT_EQ(::stat(file("new.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
}

// A writer that dies in the middle of a change, spilled into the file: its
// journal stays beside the file.
void changeAndDie(const std::string& path) {
    // The child opens the file, writes without committing and exits 3. A cache of 5 pages forces
    // the changed pages into the file before commit, so a rollback journal must remain beside it.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            auto db = Database::open(path);
            db->Execute("PRAGMA cache_size = 5");
            db->Execute("BEGIN");
            db->Execute("UPDATE S SET Notes = 'half'");
            for (int i = 100; i < 200; ++i)
                db->Execute("INSERT INTO S (Code, Notes) VALUES (?, ?)",
                            {Value(i), Value(std::string(3000, 'h'))});
            _exit(3);
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3);
    ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
}

TEST_F(Database_, AChangeAKilledWriterLeftIsSaidSoWhereTheFileCannotBeWritten) {
    namespace fs = std::filesystem;
    const std::string path = file("site.db");
    writeLooseFile(path);
    changeAndDie(path);
    // Read-only, the file cannot be put right here: the message says what
    // is true rather than calling it damaged.
    fs::permissions(path, fs::perms::owner_read);
    try {
        Database::open(path);
        ADD_FAILURE() << "opened with a journal it could not play back";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Another program's last change to \"" + path +
                      "\" did not finish. The file is whole: the unfinished change is undone when "
                      "the file is next opened where it can be written. Try again then.");
    }
    // The refused open leaves the journal in place.
    EXPECT_TRUE(fs::exists(path + "-journal"));
    // Writable again, the next open plays the journal back.
    fs::permissions(path, fs::perms::owner_all);
    // Writable again, open plays the journal back: 10 rows, no 'half' notes, and no journal left.
    auto db = Database::open(path);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM S").toLong(), 10);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM S WHERE Notes = 'half'").toLong(), 0);
    EXPECT_FALSE(fs::exists(path + "-journal"));
}

// Runs in another working folder and goes back at the end.
class InFolder {
public:
    // Switches the working folder for the object's lifetime; the destructor switches back even
    // when a failing assertion leaves the test early.
    explicit InFolder(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

// Names that SQLite would read as URIs or as an in-memory database must be kept as literal file
// names.
TEST_F(Database_, PathsThatReadLikeURIsAreFileNames) {
    namespace fs = std::filesystem;
    InFolder here(dir_);
    // The file b.bwdb, which the URI-like names would point to if read as URIs, gets its own table
    // Plain.
    Database::create("b.bwdb")->createTable(sampleTable("Plain"));
    // Each of these names the file of that very name in the working folder.
    for (const std::string name : {"file:b.bwdb", "file:b.bwdb?mode=memory", ":memory:"}) {
        Database::create(name)->createTable(sampleTable("Own"));
        // A regular file of the literal name exists, ":memory:" included, holding Own, and it
        // survives compaction.
        EXPECT_TRUE(fs::is_regular_file(dir_ / name)) << name;
        EXPECT_EQ(Database::open(name)->tableNames(), std::vector<std::string>{"Own"}) << name;
        compactFile(name);
        EXPECT_EQ(Database::open(name)->tableNames(), std::vector<std::string>{"Own"}) << name;
    }
    // b.bwdb still holds only Plain, so no URI-like name reached it.
    EXPECT_EQ(Database::open("b.bwdb")->tableNames(), std::vector<std::string>{"Plain"});
    // Four entries: b.bwdb and the three literal names, with no work file left.
    EXPECT_EQ(entries(dir_), 4);
}

} // namespace

namespace {

// The statements the sheets need, written for this engine, give the results
// the original's SQL gave.
TEST_F(Database_, JetStatementsInThisEnginesTerms) {
    auto db = Database::create(file("w.db"));
    db->createTable(sampleTable("Sheet [1]"));
    db->copyTableStructure("Sheet [1]", "~Backup");
    const std::string sheet = quoteIdent("Sheet [1]");
    // Row 2 has a NULL description, the case the string joining must handle.
    db->Execute("INSERT INTO " + sheet + " (Code, Description) VALUES (1, 'Fan'), (2, NULL)");
    // [Code] & ': ' & [Description], where & takes Null as "".
    auto names = db->OpenRecordset("SELECT ifnull(Code, '') || ': ' || ifnull(Description, '') "
                                   "AS Name, " +
                                   sheet + ".* FROM " + sheet + " ORDER BY Code");
    // In SQLite, || with NULL yields NULL, so ifnull turns NULL into '' and row 2 reads "2: ".
    EXPECT_EQ(names.Fields("Name").value().text(), "1: Fan");
    names.MoveNext();
    EXPECT_EQ(names.Fields("Name").value().text(), "2: ");
    // The computed Name comes first, so Code moves to position 1.
    EXPECT_EQ(names.Fields(1).Name(), "Code"); // every field one place later
    // INSERT INTO [~Backup] SELECT * FROM [sheet]; DELETE * FROM [sheet].
    EXPECT_EQ(db->Execute("INSERT INTO \"~Backup\" SELECT * FROM " + sheet), 2);
    EXPECT_EQ(db->Execute("DELETE FROM " + sheet), 2);
    // The copied rows kept L1's default of -999, so the copy's defaults and values match.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM \"~Backup\" WHERE L1 = -999").toLong(), 2);
    // Bracketed names as the sheets write them still read.
    EXPECT_EQ(db->OpenRecordset("Select * From [~Backup] Order By [Code]").RecordCount(), 2);
}

} // namespace
