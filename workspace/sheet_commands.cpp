/*
 * Shared helpers for the worksheet and datasheet commands: error messages, table-name checks,
 * moving a sheet's table to a new name, value conversion for copying spectra, Null tracking, and
 * deleting a sheet picked from a list. A rename calls renameTargetFree before moveSheetTable.
 * moveSheetTable does not commit, so it depends on the caller's transaction.
 */
#include "workspace/sheet_commands.h"

#include "platform/db/sheet_layout.h"
#include "platform/ui.h"
#include "sheets/db_utilities.h"
#include "workspace/frm_sel_worksheet.h"

#include <QStringList>

#include <cstdio>

void showError(const std::exception& e) {
    platform::MsgBox(QString::fromStdString(e.what()));
}

// The comparison is case-sensitive, so "fan" does not match a table "Fan"; renameTargetFree
// compares ignoring case.
bool hasExactTable(const db::Database& database, const std::string& name) {
    for (const std::string& t : database.tableNames())
        if (t == name) return true;
    return false;
}

// The target is checked first, and a clash only shows a message and returns false. A missing
// source table throws, for the caller to report.
bool renameTargetFree(const db::Database& database, const std::string& from, const std::string& to,
                      const QString& kind) {
    for (const std::string& t : database.tableNames())
        if (db::equalNoCase(t, to)) {
            platform::MsgBox(kind + " " + QString::fromStdString(to) +
                             " already exists in this file");
            return false;
        }
    if (!hasExactTable(database, from))
        throw db::Error("The " + kind.toLower().toStdString() + " table is missing");
    return true;
}

// Its steps are: copy the table definition, copy the rows, point the sheets-list row at the new
// name, then drop the old table. Only a CopyTableDef failure is reported here, by returning false;
// any later failure throws.
bool moveSheetTable(db::Database& database, const std::string& from, const std::string& to) {
    // A file only viewed here, or one that cannot be written, says why.
    if (database.readOnly()) throw db::Error(database.readOnlyReason());
    try {
        CopyTableDef(from, database, to);
    } catch (const std::exception& e) {
        platform::MsgBox("Error copying file\n\n" + QString::fromStdString(e.what()));
        return false;
    }
    database.Execute("INSERT INTO " + db::quoteIdent(to) + " SELECT * FROM " +
                     db::quoteIdent(from));
    database.Execute("UPDATE " + db::quoteIdent(db::kSheetsList) + " SET " +
                         db::quoteIdent("Sheet Name") + " = ? WHERE " +
                         db::quoteIdent("Sheet Name") + " = ?",
                     {db::Value(to), db::Value(from)});
    database.deleteTable(from);
    return true;
}

// Null or empty gives 0, and so does a value outside the int range. Other values are truncated
// toward zero, so 3.9 becomes 3 and -2.5 becomes -2.
int wholeNumber(const db::Value& v) {
    if (v.isNull() || v.isEmpty()) return 0;
    const double d = v.toDouble();
    return d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<int>(d) : 0;
}

// Same as wholeNumber, except that a value whose conversion throws also gives 0.
int wholeNumberOrZero(const db::Value& v) {
    try {
        return wholeNumber(v);
    } catch (const std::exception&) {
        return 0;
    }
}

QString pasteCellText(const db::Value& v) {
    if (v.isNull() || v.isEmpty()) return QString();
    if (v.isNumber()) {
        char buf[40];
        // With %.17g a double prints with enough digits to read back exactly; 0.1 becomes
        // "0.10000000000000001".
        std::snprintf(buf, sizeof buf, "%.17g", v.toDouble());
        return QString::fromLatin1(buf);
    }
    return QString::fromStdString(v.toText());
}

NullFields nullFieldsAt(const db::Recordset& records, int position) {
    NullFields nulls{};
    const int count = records.Fields().Count();
    // Index 0 is never tracked. Fields past the end of the array, or past the record's field
    // count, are ignored.
    for (int k = 1; k < static_cast<int>(nulls.size()) && k < count; ++k)
        nulls[static_cast<size_t>(k)] = records.peek(position, k).isNull();
    return nulls;
}

// These are the same bounds as nullFieldsAt, so index 0 is never set to Null.
void restoreNullFields(std::vector<db::Value>& fields, const NullFields& nulls) {
    for (size_t k = 1; k < nulls.size() && k < fields.size(); ++k)
        if (nulls[k]) fields[k] = db::Value::null();
}

void deleteSheetOfFile(const QString& file, const QString& noun,
                       const std::function<bool(const QString&, const QString&)>& isOpen) {
    QStringList names;
    try {
        auto database = db::Database::open(file.toStdString());
        db::Statement st(*database, "SELECT " + db::quoteIdent("Sheet Name") + " FROM " +
                                        db::quoteIdent(db::kSheetsList));
        while (st.step())
            names << QString::fromStdString(st.column(0).toText());
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    if (names.isEmpty()) {
        platform::MsgBox("No " + noun + "s in database");
        return;
    }
    // For example, "worksheet" gives the title "Worksheet to Delete".
    const QString title = noun.left(1).toUpper() + noun.mid(1);
    const SheetPick pick = pickFromList(title + " to Delete", names, false);
    if (pick.outcome != SheetPick::Chosen) return;
    const QString name = pick.text;
    // A sheet that isOpen reports as still shown is refused, and the file is not opened a second
    // time.
    if (isOpen(file, name)) {
        platform::MsgBox("Can't delete a " + noun + " which is still active");
        return;
    }
    try {
        auto database = db::Database::open(file.toStdString());
        const std::string table = name.toStdString();
        db::Database::Transaction tx(*database);
        // The sheets-list row is removed even when the table itself is missing, so a leftover
        // entry is cleared too.
        if (hasExactTable(*database, table)) database->deleteTable(table);
        database->Execute("DELETE FROM " + db::quoteIdent(db::kSheetsList) + " WHERE " +
                              db::quoteIdent("Sheet Name") + " = ?",
                          {db::Value(table)});
        tx.commit();
    } catch (const std::exception& e) {
        showError(e);
    }
}
