// Deleting, renaming, copying and recovering whole worksheets through the
// Worksheets menu of the real main window.
#include "engine/globals.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/gui/forms.h"
#include "sheets/globals.h"
#include "sheets/menu_state.h"
#include "sheets/worksheet_window.h"
#include "tests/support/worksheet_fixture.h"
#include "tests/workspace/program.h"
#include "workspace/bandwright_window.h"
#include "workspace/frm_new_worksheet.h"
#include "workspace/frm_rename_wksheet.h"
#include "workspace/frm_sel_worksheet.h"
#include "workspace/frm_start_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace testing_support;

namespace {

// Fixture on Program that writes a three-sheet worksheet file, then starts the program with its
// start dialogs scripted to open that file and its "Noise 12" sheet. The helpers queue answers for
// the Worksheets dialogs and read the file back through db::Database::open.
class Manage : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        file_ = path("manage.bwdb");
        WorksheetFile f(file_.toStdString());
        // Row a has level 60 in every band except a full-precision band 3. Its summary value 0.1 +
        // 0.2 is not exactly 0.3 in binary, so an exact copy can be told from a rounded one.
        SpectrumRow a;
        a.bands = std::vector<double>(10, 60);
        a.bands[2] = 47.123456789012345;
        a.sum1Val = 0.1 + 0.2;
        a.description = "fan";
        SpectrumRow b;
        // Row b is an absorption row with coefficient 0.3 in every band; row c carries only a
        // formula.
        b.type = "Absorption";
        b.bands = std::vector<double>(10, 0.3);
        SpectrumRow c;
        c.formula = "s1 + 3";
        // "Noise 1" is a prefix of "Noise 12", which lets the delete test show that names match
        // exactly.
        f.addSheet("Noise 1", 1, 14, {a});
        f.addSheet("Noise 12", 1, 14, {a, b, c}, "night survey");
        f.addSheet("Road", 2, 13, {});
        // The start dialogs are answered in the order they appear: first open the existing file,
        // then pick "Noise 12". start() runs the program, which uses both answers.
        answerForm<frmSElWSFile>(*script_, [this](frmSElWSFile& d) {
            d.optExistFile->click();
            d.txtOpen->setText(file_);
            d.cmdOK->click();
        });
        pick("Noise 12");
        start();
    }
    // Selects the entry matching `sheet` exactly in the next frmSelWorksheet and presses OK; call
    // it before the menu click that shows the dialog.
    void pick(const QString& sheet) {
        answerForm<frmSelWorksheet>(*script_, [sheet](frmSelWorksheet& d) {
            d.lstSheets->setCurrentItem(d.lstSheets->findItems(sheet, Qt::MatchExactly).value(0));
            d.cmdOK->click();
        });
    }
    // Save Worksheet As of the active worksheet, to an octave sheet `name`.
    void saveOctaveAs(const QString& name) {
        answerForm<frmNewWorksheet>(*script_, [name](frmNewWorksheet& d) {
            d.txtName->setText(name);
            // Chooses octave bands, which is the source's own band system in these tests.
            d.optOctave->click();
            d.cmdOK->click();
        });
        click("mnuSaveWorksheetAs");
    }
    // Renames the active worksheet; `refused` answers the message that follows.
    void rename(const QString& name, bool refused = false) {
        answerForm<frmRenameWksheet>(*script_, [name](frmRenameWksheet& d) {
            d.txtName->setText(name);
            d.cmdOK->click();
        });
        if (refused) script_->answerMsgBox(platform::vbOK);
        click("mnuFileRenameWorksheet");
    }
    // Each call opens the file anew, so the checks read what the program has written to it.
    std::shared_ptr<db::Database> file() const { return db::Database::open(file_.toStdString()); }
    // Table names of the file and the catalogue's rows, for before/after checks.
    std::vector<std::string> tables() const {
        auto t = file()->tableNames();
        std::sort(t.begin(), t.end());
        return t;
    }
    // Reads the Notes column as the fourth part, so the tests can show that notes move with
    // renames and copies.
    std::vector<std::string> catalogue() const {
        std::vector<std::string> rows;
        db::Statement st(*file(), "SELECT \"Sheet Name\", \"Octave/Third Octave\", \"First "
                                  "Band\", \"Notes\" FROM \"Sheets List\" ORDER BY 1");
        while (st.step())
            rows.push_back(st.column(0).toText() + "|" + st.column(1).toText() + "|" +
                           st.column(2).toText() + "|" + st.column(3).toText());
        return rows;
    }
    // Reads band column L<j> of the row with Code `code`; for example, band("Noise 12", 1, 3) is
    // the seeded 47.123456789012345.
    double band(const std::string& sheet, int code, int j) const {
        return file()
            ->scalar("SELECT \"L" + std::to_string(j) + "\" FROM " + db::quoteIdent(sheet) +
                         " WHERE Code = ?",
                     {db::Value(code)})
            .toDouble();
    }
    QString file_;
};

TEST_F(Manage, DeleteRefusesOpenSheetsByExactNameAndRemovesTheChosenOne) {
    // The open "Noise 12" does not shield "Noise 1"; a cancel changes nothing.
    answerForm<frmSelWorksheet>(*script_, [](frmSelWorksheet& d) {
        EXPECT_EQ(d.windowTitle(), "Worksheet to Delete");
        // The new-file button is hidden when the dialog serves for deleting.
        EXPECT_FALSE(d.cmdNewFile->isVisibleTo(&d));
        EXPECT_EQ(d.lstSheets->count(), 3); // open sheets are listed too
        d.cmdCancel->click();
    });
    click("mnuFileDeleteWorksheet");
    EXPECT_EQ(catalogue().size(), 3u);
    // OK with nothing chosen is a cancel.
    answerForm<frmSelWorksheet>(*script_, [](frmSelWorksheet& d) { d.cmdOK->click(); });
    click("mnuFileDeleteWorksheet");
    EXPECT_EQ(catalogue().size(), 3u);

    // "Noise 12" is open, so the delete is refused and the queued OK dismisses the message.
    pick("Noise 12");
    script_->answerMsgBox(platform::vbOK);
    click("mnuFileDeleteWorksheet");
    EXPECT_EQ(script_->prompts().back(), "Can't delete a worksheet which is still active");
    EXPECT_TRUE(file()->findTable("Noise 12"));

    // A graph window keeps its worksheet too, after the sheet window closed.
    click("mnuGraphDraw");
    WorksheetWindow* w = nullptr;
    // Takes the last worksheet window listed, which here is the only one.
    for (QWidget* f : platform::gui::formsOfKind(platform::gui::FormKind::Worksheet))
        w = dynamic_cast<WorksheetWindow*>(f);
    ASSERT_TRUE(w);
    platform::gui::frameOf(w)->close();
    // Deferred deletions are flushed so the closed window is really gone before the next delete.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pick("Noise 12");
    script_->answerMsgBox(platform::vbOK);
    click("mnuFileDeleteWorksheet");
    EXPECT_EQ(script_->prompts().back(), "Can't delete a worksheet which is still active");

    // "Noise 1" is deleted although "Noise 12" is in use, since the open-sheet check compares
    // whole names.
    pick("Noise 1");
    click("mnuFileDeleteWorksheet");
    EXPECT_FALSE(file()->findTable("Noise 1"));
    // "Noise 12" keeps its notes, and "Road" keeps its empty notes.
    EXPECT_EQ(catalogue(), (std::vector<std::string>{"Noise 12|1|14|night survey", "Road|2|13|"}));
}

TEST_F(Manage, RenameRefusesBadNamesAndClashesThenFollowsEverywhere) {
    WorksheetWindow* w = activeWorksheet();
    ASSERT_TRUE(w);
    // Moves to the last of three rows, so the rename can be shown to keep the current record.
    w->Data1.recordset().MoveLast();
    // Enter the refused names in one sitting: the dialog stays open.
    answerForm<frmRenameWksheet>(*script_, [this](frmRenameWksheet& d) {
        EXPECT_EQ(d.windowTitle(), "New Worksheet Name:");
        // Every name here is refused, and each gets its own queued OK. The dialog stays enabled
        // and not cancelled, so the next name can be typed in the same dialog.
        for (const char* bad : {"it's", "say \"hi\"", "", "~Noise", "sqlite_x"}) {
            script_->answerMsgBox(platform::vbOK);
            d.txtName->setText(QString::fromUtf8(bad));
            d.cmdOK->click();
            EXPECT_TRUE(d.txtName->isEnabled());
            EXPECT_FALSE(d.optCancelled->isChecked());
        }
        d.txtName->setText("ROAD");
        // Saves a screenshot only when BW_SCREENSHOTS is set.
        if (qEnvironmentVariableIsSet("BW_SCREENSHOTS")) d.grab().save("/tmp/manage_rename.png");
        d.cmdOK->click();
    });
    // Answers the clash message for "ROAD".
    script_->answerMsgBox(platform::vbOK);
    click("mnuFileRenameWorksheet");
    // The first prompt of the sitting is the quote refusal for "it's"; the last is the clash with
    // "Road".
    EXPECT_EQ(script_->prompts().front(), "Cannot use ' or \" as part of a worksheet name");
    EXPECT_EQ(script_->prompts().back(), "Worksheet ROAD already exists in this file");
    // Its own name in other letters is a clash too.
    rename("noise 12", true);
    EXPECT_EQ(script_->prompts().back(), "Worksheet noise 12 already exists in this file");
    const auto before = tables();

    // Brackets and SQL text are only a name.
    const QString name = "Road [B]; DROP TABLE [Sheets List]; --";
    // The global backup caption starts as the sheet's caption and has to follow the rename.
    const QString oldBackupCaption = gBackupCaption;
    EXPECT_EQ(oldBackupCaption, "Worksheet: Noise 12");
    // A graph is drawn first so its title can be checked after the rename. Focus and MDI
    // activation are then given back to w, and events are processed so gActiveSheet is w again
    // before the rename acts on the active sheet.
    click("mnuGraphDraw");
    const auto graphs = platform::gui::formsOfKind(platform::gui::FormKind::Graph);
    ASSERT_EQ(graphs.size(), 1u);
    QWidget* graph = graphs.front();
    QApplication::setActiveWindow(&mainWindow());
    platform::gui::frameOf(w)->setFocus();
    mainWindow().mdiArea->setActiveSubWindow(
        qobject_cast<QMdiSubWindow*>(platform::gui::frameOf(w)));
    QApplication::processEvents();
    ASSERT_EQ(gActiveSheet, w);
    rename(name);
    EXPECT_EQ(w->windowTitle(), "Worksheet: " + name);
    EXPECT_EQ(graph->windowTitle(), "Graph: " + name);
    EXPECT_EQ(gBackupCaption, "Worksheet: " + name);
    // Undo is still enabled after the rename.
    EXPECT_TRUE(menuItem("mnuEditUndo")->isEnabled());
    // The view is not reset: it is still on record 3 of 3.
    EXPECT_EQ(w->Data1.recordset().AbsolutePosition(), 3);
    EXPECT_EQ(w->Data1.recordset().RecordCount(), 3);
    EXPECT_FALSE(file()->findTable("Noise 12"));
    // The catalogue row is renamed in place, keeping its bands and notes.
    EXPECT_EQ(catalogue(), (std::vector<std::string>{"Noise 1|1|14|", "Road|2|13|",
                                                     name.toStdString() + "|1|14|night survey"}));
    EXPECT_EQ(band(name.toStdString(), 1, 3), 47.123456789012345);
    EXPECT_EQ(tables().size(), before.size());
}

TEST_F(Manage, AFailureMidCommandLeavesTheFileAsItWas) {
    auto db = file();
    db->Execute("CREATE TRIGGER stopUpdate BEFORE UPDATE ON \"Sheets List\" BEGIN SELECT "
                "RAISE(ABORT, 'forced update failure'); END");
    db->Execute("CREATE TRIGGER stopDelete BEFORE DELETE ON \"Sheets List\" BEGIN SELECT "
                "RAISE(ABORT, 'forced delete failure'); END");
    db->Execute("CREATE TRIGGER stopInsert AFTER INSERT ON \"Sheets List\" BEGIN SELECT "
                "RAISE(ABORT, 'forced insert failure'); END");
    // The handle is dropped once the triggers are in place; later reads open their own.
    db.reset();
    const auto tablesBefore = tables();
    const auto catalogueBefore = catalogue();

    // The rename hits the update trigger, and the window keeps its old title.
    rename("Renamed", true);
    EXPECT_NE(script_->prompts().back().indexOf("forced update failure"), -1);
    EXPECT_EQ(activeWorksheet()->windowTitle(), "Worksheet: Noise 12");

    // "Road" has no window, so the delete reaches the catalogue and hits the delete trigger.
    pick("Road");
    script_->answerMsgBox(platform::vbOK);
    click("mnuFileDeleteWorksheet");
    EXPECT_NE(script_->prompts().back().indexOf("forced delete failure"), -1);

    // Keeps the dialog's default band choice; the copy fails on the insert trigger, so no second
    // child window opens.
    answerForm<frmNewWorksheet>(*script_, [](frmNewWorksheet& d) {
        d.txtName->setText("Copy");
        d.cmdOK->click();
    });
    script_->answerMsgBox(platform::vbOK);
    click("mnuSaveWorksheetAs");
    EXPECT_NE(script_->prompts().back().indexOf("forced insert failure"), -1);
    EXPECT_EQ(childCount(), 1);

    EXPECT_EQ(tables(), tablesBefore);
    EXPECT_EQ(catalogue(), catalogueBefore);
    // The formula row's first band still reads 63.
    EXPECT_EQ(band("Noise 12", 3, 1), 63);
}

TEST_F(Manage, SaveAsConvertsBandsByTypeAndSameSystemCopiesAreExact) {
    // Octave to third-octave: a level splits into three thirds, an
    // absorption coefficient stays the same in each third.
    answerForm<frmNewWorksheet>(*script_, [](frmNewWorksheet& d) {
        // The select frame is hidden when the dialog is used for Save As.
        EXPECT_FALSE(d.frmSelect->isVisibleTo(&d));
        d.txtName->setText("Thirds");
        d.optThirdOct->click();
        d.cmdOK->click();
    });
    click("mnuSaveWorksheetAs");
    WorksheetWindow* thirds = activeWorksheet();
    ASSERT_TRUE(thirds);
    EXPECT_EQ(thirds->windowTitle(), "Worksheet: Thirds");
    EXPECT_EQ(thirds->objectName(), "frmWorksheet2B");
    // All three rows are copied, because nothing is filtered.
    EXPECT_EQ(thirds->Data1.recordset().RecordCount(), 3);
    // The copy's first band is read from the catalogue rather than assumed.
    const int first = (int)file()
                          ->scalar("SELECT \"First Band\" FROM \"Sheets List\" WHERE "
                                   "\"Sheet Name\" = 'Thirds'")
                          .toLong();
    // Octave band 1 (first band 14) covers third-octave bands 13 to 15.
    const int j = 14 - 1 - first + 1;
    // For example, with first at 13, j = 14 - 1 - 13 + 1 = 1, so L1 holds third-octave band 13.
    ASSERT_GE(j, 1);
    // The level divides into three equal thirds (60 - 4.77 ≈ 55.23 dB), while the absorption
    // coefficient of 0.3 is repeated unchanged.
    EXPECT_NEAR(band("Thirds", 1, j), 60 - 10 * std::log10(3.0), 0.01);
    EXPECT_EQ(band("Thirds", 2, j), 0.3);
    // The formula text and the sheet's notes carry over to the copy as they are.
    EXPECT_EQ(file()->scalar("SELECT Formula FROM [Thirds] WHERE Code = 3").toText(), "s1 + 3");
    EXPECT_EQ(file()
                  ->scalar("SELECT Notes FROM \"Sheets List\" WHERE \"Sheet Name\" = "
                           "'Thirds'")
                  .toText(),
              "night survey");

    // Back to the octave sheet; a copy in its own band system and range.
    mainWindow().mdiArea->activatePreviousSubWindow();
    QApplication::processEvents();
    ASSERT_EQ(activeWorksheet()->windowTitle(), "Worksheet: Noise 12");
    saveOctaveAs("Same");
    ASSERT_EQ(activeWorksheet()->windowTitle(), "Worksheet: Same");
    auto db = file();
    // Reads one field of the row with Code `code` from the given sheet, using the connection held
    // above.
    const auto value = [&db](const char* sheet, const char* field, int code) {
        return db->scalar("SELECT " + db::quoteIdent(field) + " FROM " + db::quoteIdent(sheet) +
                              " WHERE Code = ?",
                          {db::Value(code)});
    };
    for (int code : {1, 2, 3}) {
        // Text fields are compared as text, so 0.1 + 0.2 must arrive with all its digits.
        for (const char* field : {"Type", "Description", "Formula", "Summary 1 Val"})
            EXPECT_EQ(value("Same", field, code).toText(), value("Noise 12", field, code).toText())
                << field << " " << code;
        for (const char* field : {"L1", "L3", "L10"}) {
            const db::Value copy = value("Same", field, code),
                            source = value("Noise 12", field, code);
            // A null band, such as in the formula-only row, must stay null; a band that has a
            // value must match it exactly.
            EXPECT_EQ(copy.isNull(), source.isNull()) << field << " " << code;
            if (!source.isNull()) {
                EXPECT_EQ(copy.toDouble(), source.toDouble()) << field << " " << code;
            }
        }
    }
}

TEST_F(Manage, SaveAsCopiesNullFieldsAsNull) {
    // A spectrum another tool wrote, with no type, texts or formula.
    const char* fields[] = {"Description",    "Type",          "Summary 1 Type", "Summary 1 Val",
                            "Summary 2 Type", "Summary 2 Val", "Formula"};
    // Blanks the listed columns in "Noise 1" directly in the file before the sheet is opened.
    for (const char* f : fields)
        file()->Execute("UPDATE \"Noise 1\" SET " + db::quoteIdent(f) + " = NULL");
    // Opens "Noise 1" through the menu so it becomes the active sheet that Save As copies.
    pick("Noise 1");
    click("mnuFileOpenWorksheet");
    saveOctaveAs("Copy");
    ASSERT_EQ(activeWorksheet()->windowTitle(), "Worksheet: Copy");
    // As they stand once opened (the ratings are computed then).
    for (const char* f : fields) {
        const std::string read = "SELECT " + db::quoteIdent(f) + " FROM ";
        const db::Value copy = file()->scalar(read + "Copy"),
                        source = file()->scalar(read + "\"Noise 1\"");
        // Storage kind and value must both match, so a null that turns into empty text or zero
        // fails.
        EXPECT_TRUE(copy.kind() == source.kind() && copy == source) << f;
    }
    // Type, in particular, is still null in the copy.
    EXPECT_TRUE(file()->scalar("SELECT Type FROM Copy").isNull());
}

TEST_F(Manage, RecoverCopiesTheRecoveryTableBackAndSparesTheProgramsOwnTables) {
    {
        // Builds a recovery table "~Noise 12" with the sheet's columns and three rows whose L1
        // values are 11, 22 and 33.
        auto db = file();
        db->copyTableStructure("Noise 12", "~Noise 12");
        db->Execute("INSERT INTO \"~Noise 12\" (Code, L1) VALUES (1, 11), (2, 22), (3, 33)");
    }
    QAction* recover = menuItem("mnuFileRecover");
    // The Recover item is hidden but is triggered directly.
    EXPECT_FALSE(recover->isVisible());
    recover->trigger();
    WorksheetWindow* w = activeWorksheet();
    ASSERT_TRUE(w);
    // The sheet now holds the recovery table's rows; for example, row 3's L1 is 33.
    EXPECT_EQ(w->Data1.recordset().RecordCount(), 3);
    EXPECT_EQ(band("Noise 12", 3, 1), 33);

    // Without a recovery table nothing happens.
    file()->deleteTable("~Noise 12");
    // With the recovery table deleted, triggering Recover again leaves the three rows as they
    // were.
    recover->trigger();
    EXPECT_EQ(w->Data1.recordset().RecordCount(), 3);

    // A sheet named "Backup" would restore the undo table: refused.
    file()->Execute("INSERT INTO \"Sheets List\" VALUES ('Backup', 1, 14, '')");
    file()->copyTableStructure("Noise 12", "Backup");
    pick("Backup");
    click("mnuFileOpenWorksheet");
    ASSERT_EQ(activeWorksheet()->windowTitle(), "Worksheet: Backup");
    script_->answerMsgBox(platform::vbOK);
    // Recovery of "Backup" is refused with a message about the program's own tables, and "~Backup"
    // is left in the file.
    recover->trigger();
    EXPECT_NE(script_->prompts().back().indexOf("program's own tables"), -1);
    EXPECT_TRUE(file()->findTable("~Backup"));
}

} // namespace
