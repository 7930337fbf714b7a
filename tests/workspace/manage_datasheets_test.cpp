// Deleting, renaming and copying whole datasheets through the Datasheets
// menu of the real main window.
#include "engine/globals.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/gui/forms.h"
#include "sheets/datasheet_window.h"
#include "sheets/globals.h"
#include "sheets/menu_state.h"
#include "sheets/open_datasheet.h"
#include "tables/globals.h"
#include "tests/support/datasheet_fixture.h"
#include "tests/support/dialog_script.h"
#include "tests/support/window_fixture.h"
#include "workspace/bandwright_window.h"
#include "workspace/frm_new_datasheet.h"
#include "workspace/frm_rename_wksheet.h"
#include "workspace/frm_sel_worksheet.h"
#include "workspace/globals.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using testing_support::DatasheetsFile;
using testing_support::DialogScript;

namespace {

const std::string kFans = "Fans";
const std::string kAxial = "it's axial";

// Fixture that runs the real main window on a fresh datasheet file, whose name is given in the
// constructor. Its helpers queue answers for the modal dialogs the Datasheets menu raises, and
// read the file's tables and catalogue back for before-and-after checks.
class ManageDatasheets : public testing_support::WindowFixtureOn<DatasheetsFile> {
protected:
    ManageDatasheets() : WindowFixtureOn("manage-datasheets.bwdb") {}

    // After the base fixture has made the file, seeds two datasheets. "Fans" is in octave bands
    // (kind 1) from band 14, of type "Sound Level", with two spectra. "Walls" is in bands of kind
    // 2 from band 13 and has no rows.
    void SetUp() override {
        WindowFixtureOn::SetUp();
        std::vector<double> roof(10, 60);
        // Band 3 gets a value with more digits than a float keeps, so the later exact equality
        // checks show that renames and copies carry the double without rounding.
        roof[2] = 47.123456789012345;
        // Only "roof fan" has a Select Type and an extra descriptive field. "duct fan" has a null
        // Select Type, so filtering on kAxial leaves one row where "<All>" leaves two.
        file_->addDatasheet(
            kFans, 1, 14, "Sound Level",
            {{"roof fan", db::Value(kAxial), roof, {{"Information Source", "maker"}}},
             {"duct fan", db::Value(), std::vector<double>(10, 70), {}}}); // no Select Type
        file_->addDatasheet("Walls", 2, 13, "Transmission Loss", {});
    }
    // Passes its arguments straight to openDatasheet on the global datasheet path; the tests treat
    // a null result as failure.
    DatasheetWindow* open(const std::string& name, int bandKind, int firstBand, int kind) {
        return openDatasheet(gDatasheetPath.toStdString(), name, bandKind, firstBand, kind);
    }
    // Queues an answer for the next frmSelWorksheet. It checks that the dialog is the delete one,
    // selects the entry that matches `sheet` exactly and presses OK. It must be called before the
    // menu click that raises the dialog.
    void pick(const QString& sheet) {
        script_->onModal([sheet](QObject& form) {
            auto& d = dynamic_cast<frmSelWorksheet&>(form);
            EXPECT_EQ(d.windowTitle(), "Datasheet to Delete");
            d.lstSheets->setCurrentItem(d.lstSheets->findItems(sheet, Qt::MatchExactly).value(0));
            d.cmdOK->click();
            return 0;
        });
    }
    // Queues the rename dialog's answer and, when `refused`, an OK for the message that follows.
    // It then clicks Rename Datasheet, so the queued answers are used in that order.
    void rename(const QString& name, bool refused = false) {
        script_->onModal([name](QObject& form) {
            auto& d = dynamic_cast<frmRenameWksheet&>(form);
            EXPECT_EQ(d.windowTitle(), "New Datasheet Name:");
            d.txtName->setText(name);
            d.cmdOK->click();
            return 0;
        });
        if (refused) script_->answerMsgBox(platform::vbOK);
        click("mnuDtaRenameDatasheet");
    }
    // Queues the Save Datasheet As answer, then clicks the menu item. The type list must be locked
    // on the source's "Sound Level", and `thirds` picks third-octave over octave bands.
    void saveAs(const QString& name, bool thirds, bool refused = false) {
        script_->onModal([name, thirds](QObject& form) {
            auto& d = dynamic_cast<frmNewDatasheet&>(form);
            EXPECT_FALSE(d.lstDatType->isEnabled());
            EXPECT_EQ(d.lstDatType->currentItem()->text(), "Sound Level");
            d.txtName->setText(name);
            if (thirds)
                d.optThirdOct->click();
            else
                d.optOctave->click();
            d.cmdOK->click();
            return 0;
        });
        if (refused) script_->answerMsgBox(platform::vbOK);
        click("mnuDtaSaveDatasheetAs");
    }
    // Sorted, so before/after comparisons do not depend on the order in which the database lists
    // its tables.
    std::vector<std::string> tables() const {
        auto t = file_->database()->tableNames();
        std::sort(t.begin(), t.end());
        return t;
    }
    // One "name|bands|first band|type" string per catalogue row, ordered by name, so a whole
    // catalogue can be compared with a literal vector.
    std::vector<std::string> catalogue() const {
        std::vector<std::string> rows;
        db::Statement st(*file_->database(),
                         "SELECT \"Sheet Name\", \"Octave/Third Octave\", \"First Band\", "
                         "\"Datasheet Type\" FROM \"Sheets List\" ORDER BY 1");
        while (st.step())
            rows.push_back(st.column(0).toText() + "|" + st.column(1).toText() + "|" +
                           st.column(2).toText() + "|" + st.column(3).toText());
        return rows;
    }
};

TEST_F(ManageDatasheets, DeleteRefusesAnOpenDatasheetAndRemovesTheChosenOne) {
    DatasheetWindow* w = open(kFans, 1, 14, 1);
    ASSERT_TRUE(w);
    // OK with nothing chosen is a cancel.
    script_->onModal([](QObject& form) {
        dynamic_cast<frmSelWorksheet&>(form).cmdOK->click();
        return 0;
    });
    click("mnuDtaDeleteDatasheet");
    // Still two rows: the cancel deleted nothing.
    EXPECT_EQ(catalogue().size(), 2u);

    // "Fans" is open in w, so the delete is refused with a message, which the queued vbOK
    // dismisses.
    pick("Fans");
    script_->answerMsgBox(platform::vbOK);
    click("mnuDtaDeleteDatasheet");
    ASSERT_FALSE(script_->prompts().empty());
    EXPECT_EQ(script_->prompts().back(), "Can't delete a datasheet which is still active");
    EXPECT_TRUE(file_->database()->findTable(kFans));

    // "Walls" has no window, so no message is queued and both its table and its catalogue row go.
    pick("Walls");
    click("mnuDtaDeleteDatasheet");
    EXPECT_FALSE(file_->database()->findTable("Walls"));
    EXPECT_EQ(catalogue(), std::vector<std::string>{"Fans|1|14|1"});
}

TEST_F(ManageDatasheets, RenameRefusesClashesAndEveryWindowFollowsWithItsFilter) {
    // Two windows on the same sheet, with only the second filtered, so the rename has to carry
    // each window's own view.
    DatasheetWindow* first = open(kFans, 1, 14, 1);
    ASSERT_TRUE(first);
    DatasheetWindow* w = open(kFans, 1, 14, 1);
    ASSERT_TRUE(w);
    w->typeSelector()->setCurrentIndex(w->typeSelector()->findText(QString::fromStdString(kAxial)));
    w->setFilter(QString::fromStdString(kAxial));
    // One row, because only the roof fan has the axial Select Type.
    ASSERT_EQ(w->Data1.recordset().RecordCount(), 1);

    // "WALLS" clashes with the existing "Walls" even though the letter case differs; the refusal
    // is answered with OK.
    rename("WALLS", true);
    ASSERT_FALSE(script_->prompts().empty());
    EXPECT_EQ(script_->prompts().back(), "Datasheet WALLS already exists in this file");
    // Table list before the successful rename, to show that the rename replaces a table rather
    // than adding or dropping one.
    const auto before = tables();

    // Brackets, quotes of SQL and its text are only a name.
    const QString name = "Fans [B]; DROP TABLE [Sheets List]; --";
    rename(name);
    // Both windows on the sheet take the new caption, not only the active one.
    EXPECT_EQ(w->caption(), "Datasheet: " + name);
    EXPECT_EQ(first->caption(), "Datasheet: " + name);
    // w keeps its filter and still shows one row, while the unfiltered window shows both spectra.
    EXPECT_EQ(w->Data1.recordset().RecordCount(), 1); // still filtered
    EXPECT_EQ(first->Data1.recordset().RecordCount(), 2);
    EXPECT_EQ(w->Data3.recordset().RecordCount(), 2);
    // The old table is gone and its catalogue row is renamed in place, keeping bands, first band
    // and type; "Walls" is untouched.
    EXPECT_FALSE(file_->database()->findTable(kFans));
    EXPECT_EQ(catalogue(),
              (std::vector<std::string>{name.toStdString() + "|1|14|1", "Walls|2|13|2"}));
    // The full-precision band value and the extra descriptive field arrive unchanged under the new
    // name.
    EXPECT_EQ(field(name.toStdString(), 1, "L3").toDouble(), 47.123456789012345);
    EXPECT_EQ(field(name.toStdString(), 1, "Information Source").toText(), "maker");
    EXPECT_EQ(tables().size(), before.size());
}

TEST_F(ManageDatasheets, SaveAsCopiesTheViewWithItsDescriptionsConvertingBands) {
    DatasheetWindow* w = open(kFans, 1, 14, 1);
    ASSERT_TRUE(w);
    // Filters to the roof fan alone, so Save As should copy just that row.
    w->typeSelector()->setCurrentIndex(w->typeSelector()->findText(QString::fromStdString(kAxial)));
    w->setFilter(QString::fromStdString(kAxial));

    // Octave levels split into three thirds; descriptive fields and the
    // type are kept.
    saveAs("Thirds", true);
    // Save As leaves the new copy's window active, so it is read through gActiveSheet.
    auto* thirds = dynamic_cast<DatasheetWindow*>(gActiveSheet);
    ASSERT_TRUE(thirds);
    EXPECT_EQ(thirds->caption(), "Datasheet: Thirds");
    EXPECT_EQ(thirds->objectName(), "frmDatasheet2");
    // Only the filtered row was copied.
    EXPECT_EQ(thirds->Data1.recordset().RecordCount(), 1);
    EXPECT_EQ(field("Thirds", 1, "Description").toText(), "roof fan");
    EXPECT_EQ(field("Thirds", 1, "Select Type").toText(), kAxial);
    EXPECT_EQ(field("Thirds", 1, "Information Source").toText(), "maker");
    // The copy's first band is read from the catalogue rather than assumed, because the conversion
    // chooses it.
    const int firstThird = (int)file_->database()
                               ->scalar("SELECT \"First Band\" FROM \"Sheets List\" WHERE "
                                        "\"Sheet Name\" = 'Thirds'")
                               .toLong();
    // Column index of the third-octave band 13 in the copy: if firstThird is 13, then j = 14 - 1 -
    // 13 + 1 = 1, so L1 is checked.
    const int j = 14 - 1 - firstThird + 1; // the third below octave band 1's centre
    ASSERT_GE(j, 1);
    // A 60 dB octave level spread evenly over three thirds gives 60 - 10·log10(3) ≈ 55.23 in each.
    EXPECT_NEAR(field("Thirds", 1, "L" + std::to_string(j)).toDouble(), 60 - 10 * std::log10(3.0),
                0.01);

    // A copy in the same bands is exact; every spectrum under "<All>".
    main_->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(platform::gui::frameOf(w)));
    QApplication::processEvents();
    ASSERT_EQ(gActiveSheet, w);
    // Clears the type selector and filter, so both spectra are in the view.
    w->typeSelector()->setCurrentIndex(0);
    w->setFilter("<All>");
    // What another Bandwright stored since is copied, never the stale view.
    db::Database::open(path_)->Execute("UPDATE Fans SET L3 = 55 WHERE Description = 'duct fan'");
    // The first Save As is refused with the "changed in its file" message. The next attempt then
    // succeeds and copies 55, not the value the window showed.
    script_->answerMsgBox(platform::vbOK);
    click("mnuDtaSaveDatasheetAs");
    EXPECT_TRUE(
        script_->prompts().back().startsWith("\"Fans\" was changed in its file by another"));
    saveAs("Same", false);
    ASSERT_EQ(dynamic_cast<DatasheetWindow*>(gActiveSheet)->caption(), "Datasheet: Same");
    // By description: the duct fan first.
    EXPECT_EQ(field("Same", 1, "Description").toText(), "duct fan");
    EXPECT_EQ(field("Same", 1, "L3").toDouble(), 55);
    // The duct fan's missing Select Type stays null in the copy.
    EXPECT_TRUE(field("Same", 1, "Select Type").isNull());
    EXPECT_EQ(field("Same", 2, "L3").toDouble(), 47.123456789012345);
    EXPECT_EQ(field("Same", 2, "Information Source").toText(), "maker");

    // An empty view creates nothing and asks nothing.
    main_->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(platform::gui::frameOf(w)));
    QApplication::processEvents();
    // With a filter that matches nothing, Save As must create no table and raise no dialog, since
    // none is queued.
    w->setFilter("no such type");
    const auto before = tables();
    click("mnuDtaSaveDatasheetAs");
    EXPECT_EQ(tables(), before);
}

TEST_F(ManageDatasheets, SaveAsCopiesNullFieldsAsNull) {
    // A spectrum another tool wrote, with no type, texts or Select Type.
    const char* fields[] = {"Description",    "Type",          "Summary 1 Type", "Summary 1 Val",
                            "Summary 2 Type", "Summary 2 Val", "Select Type"};
    // Blanks every descriptive column of both rows directly in the file before the window opens,
    // so the window reads nulls.
    for (const char* f : fields)
        file_->database()->Execute("UPDATE Fans SET " + db::quoteIdent(f) + " = NULL");
    ASSERT_TRUE(open(kFans, 1, 14, 1));
    saveAs("Copy", false);
    ASSERT_EQ(dynamic_cast<DatasheetWindow*>(gActiveSheet)->caption(), "Datasheet: Copy");
    // Each listed field of both copied rows must still be null, not turned into empty text or
    // zero.
    for (int code : {1, 2})
        for (const char* f : fields)
            EXPECT_TRUE(field("Copy", code, f).isNull()) << f << " " << code;
}

TEST_F(ManageDatasheets, AFailureMidCommandLeavesTheFileAsItWas) {
    DatasheetWindow* w = open(kFans, 1, 14, 1);
    ASSERT_TRUE(w);
    auto db = file_->database();
    // These triggers make every update, delete and insert on the catalogue abort. The insert
    // trigger fires after the row is written, so Save As fails only after its earlier steps have
    // run.
    db->Execute("CREATE TRIGGER stopUpdate BEFORE UPDATE ON \"Sheets List\" BEGIN SELECT "
                "RAISE(ABORT, 'forced update failure'); END");
    db->Execute("CREATE TRIGGER stopDelete BEFORE DELETE ON \"Sheets List\" BEGIN SELECT "
                "RAISE(ABORT, 'forced delete failure'); END");
    db->Execute("CREATE TRIGGER stopInsert AFTER INSERT ON \"Sheets List\" BEGIN SELECT "
                "RAISE(ABORT, 'forced insert failure'); END");
    const auto tablesBefore = tables();
    const auto catalogueBefore = catalogue();

    // The rename hits the update trigger; its message carries the trigger's text, and the window
    // keeps its old caption.
    rename("Renamed", true);
    ASSERT_FALSE(script_->prompts().empty());
    EXPECT_NE(script_->prompts().back().indexOf("forced update failure"), -1);
    EXPECT_EQ(w->caption(), "Datasheet: Fans");

    // "Walls" has no window, so the delete gets as far as the catalogue and hits the delete
    // trigger.
    pick("Walls");
    script_->answerMsgBox(platform::vbOK);
    click("mnuDtaDeleteDatasheet");
    EXPECT_NE(script_->prompts().back().indexOf("forced delete failure"), -1);

    // Save As fails on the insert trigger, and the source window stays active because no copy
    // opened.
    saveAs("Thirds", true, true);
    EXPECT_NE(script_->prompts().back().indexOf("forced insert failure"), -1);
    EXPECT_EQ(gActiveSheet, w);

    // Neither the table list nor the catalogue changed, and the duct fan's L1 still holds 70.
    EXPECT_EQ(tables(), tablesBefore);
    EXPECT_EQ(catalogue(), catalogueBefore);
    EXPECT_EQ(field(kFans, 2, "L1").toDouble(), 70);
}

} // namespace
