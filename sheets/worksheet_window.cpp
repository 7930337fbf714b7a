#include "sheets/worksheet_window.h"

#include "engine/bands.h"
#include "engine/globals.h"
#include "engine/number_format.h"
#include "engine/recalc.h"
#include "engine/summary.h"
#include "platform/geometry.h"
#include "platform/gui/bound_controls.h"
#include "platform/gui/chart.h"
#include "platform/gui/data_grid.h"
#include "platform/gui/named.h"
#include "platform/ui.h"
#include "sheets/db_utilities.h"
#include "sheets/globals.h"
#include "sheets/grid_selection.h"
#include "sheets/level_display.h"
#include "sheets/menu_state.h"
#include "sheets/open_close.h"
#include "sheets/sheet_display.h"
#include "sheets/view_hold.h"
#include "tables/globals.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QTableView>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kKeyEnter = 13;
// The grid's column of a text typed or the stored value, compared as shown.
bool sameCellValue(const db::Value& a, const db::Value& b) {
    const auto number = [](const db::Value& v, double& out) {
        if (v.isNumber()) {
            out = v.toDouble();
            return true;
        }
        return v.isText() && db::parseNumber(v.text(), out);
    };
    double x = 0, y = 0;
    if (number(a, x) && number(b, y)) return x == y;
    return valueText(a) == valueText(b);
}

} // namespace

WorksheetWindow::WorksheetWindow(int nBands, View view, QWidget* parent)
    : SheetWindow(db::SheetKind::Worksheet, nBands, parent), view_(view) {
    setObjectName(nBands == 30 ? (view == Formula ? "frmWorksheet2B" : "frmWorksheet2A")
                               : (view == Formula ? "frmWorksheet1B" : "frmWorksheet1A"));
    setWindowTitle(nBands == 30 ? "Third-Octave Worksheet" : "Octave Worksheet");
    buildControls();
    Form_Load();
}

void WorksheetWindow::fillLists(int view) {
    for (int i = 1; i <= gSpectrumTypeCount; ++i)
        cmbType->addItem(QString::fromStdString(gSpectrumTypes[static_cast<size_t>(i)][1]));
    for (int i = 1; i <= gSummaryTypeCount; ++i) {
        cmbSum1->addItem(QString::fromStdString(gSummaryTypes[static_cast<size_t>(i)]));
        cmbSum2->addItem(QString::fromStdString(gSummaryTypes[static_cast<size_t>(i)]));
    }
    if (view == 2 && cmbDecimals) {
        for (const char* d : {"0", "1", "2", "3", "4"})
            cmbDecimals->addItem(d);
        cmbDecimals->setCurrentText("1");
    }
    optRecalCell->setChecked(true);
}

void WorksheetWindow::bound(int view, int bandKind) {
    if (view == 2 && bandKind == 2) grdSpectra->setLeftCol(4);
}

void WorksheetWindow::Form_Load() {
    mCellChanged = false;
    mLevelChanged = false;
}

int WorksheetWindow::firstBand() const {
    const db::Value v =
        const_cast<db::DataControl&>(Data2).recordset().Fields("First Band").value();
    return v.isNumber() ? static_cast<int>(v.toLong()) : 0;
}

void WorksheetWindow::Form_Activate() {
    const int n = bandCount();
    try {
        gActiveSheet = this;
        gActiveKind = 1;
        mFirstBand = firstBand();
        for (int j = 1; j <= n; ++j) {
            const int band = n == 30 ? mFirstBand + j - 1 : mFirstBand + 3 * (j - 1);
            const QString label =
                band >= 1 && band <= 48
                    ? QString::fromStdString(gBandLabel[static_cast<size_t>(band)])
                    : QString();
            if (view_ == Formula)
                LF(j)->setText(label);
            else
                grdSpectra->setCaption(3 + j, label);
        }
        // Nothing was typed yet: a refusal names what the window was storing.
        std::string recalcFailure;
        RecalcSheet(&recalcFailure);
        if (!recalcFailure.empty())
            platform::MsgBox(failureNotStoring(
                QString::fromStdString(recalcFailure),
                " The results computed as the worksheet opened were not stored: the spectra "
                "computed by formulas keep their stored values until a recalculation succeeds."));
        gNextLev = 0;
        FillChart(*this, mFirstBand);
        if (view_ == Formula) FillLevBoxes(*this);
        SetMenus(kMenuWorksheet);
        if (QAction* a = menuItem("mnuWSViewSpread")) a->setChecked(view_ == Spreadsheet);
        if (QAction* a = menuItem("mnuWSViewFormula")) a->setChecked(view_ == Formula);
        applyEditability();
        txtNotes->setFocus();
        // Where no write can reach the file now, the first edit takes the
        // undo copy and says so if it cannot; nothing was changed yet.
        QString backupFailure;
        bool cannotWrite = false;
        if (BackupSheet(true, &backupFailure, &cannotWrite) && !cannotWrite)
            platform::MsgBox("Error in backup: the undo copy of the sheet could not be "
                             "written.\n\n" +
                             backupFailure);
        // Another program's change of a file only viewed here shows at once.
        rereadViewedWindow(*this);
    } catch (const std::exception& e) {
        activationFailed_ = true;
        platform::MsgBox(QString::fromStdString(e.what()));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    }
}

void WorksheetWindow::Form_Unload() {
    // What the user typed is kept: a level still in its box, a cell, and
    // the current record's pending edit; a level still waiting for the row
    // to change is stored with the results it gives.
    if (!storeWithResults()) commitRecord();
    CloseSheetForm(this);
}

// No record's fields while there is no current record (an empty sheet).
void WorksheetWindow::setFieldsEditable(bool writable, bool record) {
    for (int j = 1; j <= bandCount(); ++j)
        if (Lev(j)) Lev(j)->setReadOnly(!record);
    cmbType->setEnabled(record);
    cmbSum1->setEnabled(record);
    cmbSum2->setEnabled(record);
    if (txtFormula) {
        txtFormula->setReadOnly(!record);
        txtDescription->setReadOnly(!record);
    }
    txtNotes->setReadOnly(!writable);
}

void WorksheetWindow::Lev_LostFocus(int index) {
    db::Recordset& rs = Data1.recordset();
    platform::gui::TextBox* box = Lev(index);
    bool changed = false;
    QString backupFailure;
    if (box && atRecord(rs)) {
        const std::optional<double> value = typedLevel(index);
        // A formula or level waiting on the grid row goes with the level.
        const bool cellWaiting = mCellChanged;
        const QString notStored =
            " The level typed (" + box->text().trimmed() + ") was not stored." + typedNotStored();
        if (value && !refusedAsStale(notStored)) {
            // The backup, the level and its recalculation are one commit.
            EditCommit edit(*this);
            // The level is stored even when its backup fails; the user hears which.
            BackupSheet(false, &backupFailure);
            edit.resume();
            try {
                rs.Fields(7 + index) = db::Value(*value);
                rs.Update();
                changed = true;
            } catch (const std::exception& e) {
                // The write may have found its record changed meanwhile.
                if (!refusedAsStale(notStored)) {
                    mCellChanged = false; // given up with the level
                    try {
                        rs.CancelUpdate();
                    } catch (const std::exception&) {
                    }
                    platform::MsgBox(
                        failureNotStoring(QString::fromStdString(e.what()), notStored));
                    FillLevBoxes(*this);
                }
            }
            if (changed) {
                // Never kept beside results the recalculation could not write.
                std::string recalcFailure;
                if (optRecalCell->isChecked() || cellWaiting) {
                    mCellChanged = false;
                    recalcOwnSheet(&recalcFailure);
                }
                if (!recalcFailure.empty()) edit.rollBack();
                if (const std::optional<QString> failed =
                        recalcFailure.empty() ? edit.commit()
                                              : QString::fromStdString(recalcFailure)) {
                    changed = false;
                    platform::MsgBox(failureNotStoring(*failed, notStored));
                    FillChart(*this, firstBand());
                    FillLevBoxes(*this);
                }
            }
        }
    } else if (box && !box->text().isEmpty()) {
        box->setText(QString()); // no spectrum to hold it
    }
    if (changed) {
        mLevelChanged = true;
        FillChart(*this, firstBand());
        FillLevBoxes(*this);
        if (!backupFailure.isEmpty()) platform::MsgBox(keptWithoutUndo(backupFailure));
    }
    selectNextLev();
}

void WorksheetWindow::updateSummary(int which) {
    db::Recordset& rs = Data1.recordset();
    const int n = bandCount();
    mFirstBand = firstBand();
    BandArray bands;
    for (int j = 1; j <= n; ++j)
        bands[j] = bandValue(rs.Fields(7 + j).value());
    if (which & 1) {
        const int k = summaryTypeNumber(cmbSum1->Text().toStdString());
        rs.Fields("Summary 1 Val") = db::Value(CalcSummary(k, bands, mFirstBand, n));
    }
    if (which & 2) {
        const int k = summaryTypeNumber(cmbSum2->Text().toStdString());
        rs.Fields("Summary 2 Val") = db::Value(CalcSummary(k, bands, mFirstBand, n));
    }
    rs.Update();
}

void WorksheetWindow::storeChoice(const QString& chosen, const std::function<void()>& store) {
    db::Recordset& rs = Data1.recordset();
    if (!atRecord(rs)) return;
    const QString typed = typedNotStored();
    try {
        if (refusedAsStale(typed)) return;
        if (backupOrDrop(" The " + chosen + " was not stored."))
            storeRecordWithResults(store, typed);
    } catch (const std::exception& e) {
        // The write may have found its record changed meanwhile.
        if (refusedAsStale(typed)) return;
        platform::MsgBox(failureNotStoring(QString::fromStdString(e.what()), typed));
        discardEdit();
    }
    // A formula waiting on the row was stored and recalculated with the
    // choice: the boxes show its new levels, as the grid and chart do.
    FillChart(*this, mFirstBand);
    if (view_ == Formula) FillLevBoxes(*this);
}

void WorksheetWindow::cmbType_Click() {
    const auto store = [this] {
        const int t = spectrumTypeNumber(cmbType->Text().toStdString());
        const auto& row = gSpectrumTypes[static_cast<size_t>(t)];
        cmbSum1->setText(QString::fromStdString(row[2]));
        cmbSum2->setText(QString::fromStdString(row[3]));
        updateSummary(3);
    };
    storeChoice("Type chosen (" + cmbType->Text() + ")", store);
}

void WorksheetWindow::cmbSum1_Click() {
    storeChoice("summary chosen (" + cmbSum1->Text() + ")", [this] { updateSummary(1); });
}

void WorksheetWindow::cmbSum2_Click() {
    storeChoice("summary chosen (" + cmbSum2->Text() + ")", [this] { updateSummary(2); });
}

bool WorksheetWindow::recalcWithPendingEdit() {
    db::Recordset& rs = Data1.recordset();
    std::optional<EditCommit> edit;
    if (rs.isOpen() && rs.editing()) edit.emplace(*this);
    const QString typed = typedNotStored();
    // The pass counts the cell still on its row: nothing is left to redo.
    mCellChanged = false;
    if (!commitRecord()) return false;
    return recalcInto(edit, typed);
}

bool WorksheetWindow::storeRecordWithResults(const std::function<void()>& store,
                                             const QString& notStored) {
    if (!mCellChanged) {
        store();
        return true;
    }
    std::optional<EditCommit> edit(std::in_place, *this);
    mCellChanged = false;
    store(); // a failure rolls the whole edit back
    return recalcInto(edit, notStored);
}

bool WorksheetWindow::recalcInto(std::optional<EditCommit>& edit, const QString& typed) {
    std::string recalcFailure;
    recalcOwnSheet(edit ? &recalcFailure : nullptr);
    // Nor is the edit kept beside results the recalculation could not write.
    if (!recalcFailure.empty()) edit->rollBack();
    if (edit)
        if (const std::optional<QString> failed =
                recalcFailure.empty() ? edit->commit() : QString::fromStdString(recalcFailure)) {
            platform::MsgBox(failureNotStoring(*failed, typed));
            FillChart(*this, firstBand());
            if (view_ == Formula) FillLevBoxes(*this);
            return false;
        }
    return true;
}

void WorksheetWindow::recalcOwnSheet(std::string* failure) {
    // The edit's commit holds this file, and the pass is this window's.
    db::SheetForm* const active = gActiveSheet;
    gActiveSheet = this;
    RecalcSheet(failure);
    if (gActiveSheet == this) gActiveSheet = active;
}

void WorksheetWindow::recalcStoredLevel() {
    std::string failure;
    recalcOwnSheet(&failure);
    if (!failure.empty())
        platform::MsgBox(failureNotStoring(
            QString::fromStdString(failure),
            " The level typed was stored, but the results computed from it could not be "
            "written: the spectra computed from it keep their old values until a "
            "recalculation succeeds."));
}

void WorksheetWindow::cmbDecimals_Click() {
    recalcWithPendingEdit();
    FillChart(*this, firstBand()); // what the pass stored
    grdSpectra->Refresh();         // the band cells show the new number of decimals
}

void WorksheetWindow::txtNotes_Change() {
    storeNotes();
}

bool WorksheetWindow::storeNotes() {
    db::Recordset& row = Data2.recordset();
    try {
        if (row.isOpen()) row.Move(0);
        return true;
    } catch (const std::exception& e) {
        // Never dropped without a word: the notes typed are in the message.
        if (txtNotes->hasFocus()) refusedWhileTyping(txtNotes);
        platform::MsgBox(QString::fromStdString(e.what()) + ". What was typed was not stored:\n\n" +
                         txtNotes->toPlainText());
        try {
            row.CancelUpdate();
            row.Move(0); // the notes as stored
        } catch (const std::exception&) {
        }
        return false;
    }
}

bool WorksheetWindow::storeBeforeClosing() {
    // Only notes typed are written: a window that never had its row (its
    // binding failed) closes as it is.
    db::Recordset& row = Data2.recordset();
    return !row.isOpen() || !row.editing() || !atRecord(row) || storeNotes();
}

void WorksheetWindow::txtNotes_LostFocus() {
    txtNotes_Change();
}

void WorksheetWindow::txtRecalc_LostFocus() {
    recalcWithPendingEdit();
    FillChart(*this, firstBand());
    if (view_ == Formula) FillLevBoxes(*this);
}

void WorksheetWindow::txtFormula_KeyDown(int keyCode, int) {
    if (keyCode != kKeyEnter) return;
    commitRecord();
    txtDescription->setFocus();
}

void WorksheetWindow::txtDescription_KeyDown(int keyCode, int) {
    if (keyCode != kKeyEnter) return;
    commitRecord();
    txtFormula->setFocus();
}

void WorksheetWindow::txtFormula_LostFocus() {
    if (gNoRecalc) return;
    if (!recalcWithPendingEdit()) return; // the recalculation must see the new formula
    FillChart(*this, firstBand());
}

QString WorksheetWindow::GrdFmt_Format(const db::Value& dataValue) const {
    if (dataValue.isNull() || dataValue.isEmpty()) return QString();
    const double v = dataValue.isNumber() ? dataValue.toDouble()
                                          : readNumber(QString::fromStdString(dataValue.toText()));
    if (v == kNoValue) return ".";
    if (v == kMarked) return "X";
    if (v == kErrorValue) return "#ERR";
    if (!std::isfinite(v)) return QString::fromStdString(dataValue.toText());
    const QString d = cmbDecimals ? cmbDecimals->currentText() : QString("1");
    const int decimals = d == "0" ? 0 : d == "2" ? 2 : d == "3" ? 3 : d == "4" ? 4 : 1;
    return QString::fromStdString(formatFixed(v, decimals, true));
}

void WorksheetWindow::grdSpectra_BeforeColUpdate(int colIndex, const db::Value& oldValue,
                                                 db::Value& newValue, bool& cancel) {
    if (sameCellValue(oldValue, newValue)) return;
    if (view_ != Formula && colIndex >= 4) {
        const QString t = QString::fromStdString(valueText(newValue)).trimmed();
        double level = kNoValue;
        const TypedLevel read = levelFromText(t, level);
        if (read != TypedLevel::Level) {
            // The cell keeps its stored level; the message waits until the
            // grid is done with its editor.
            cancel = true;
            QTimer::singleShot(0, this, [read, t] {
                platform::MsgBox(typedLevelRefusal(read, t), platform::vbExclamation);
            });
            return;
        }
        // A band cell marks nothing: "X" there is no value, as "." is.
        newValue = db::Value(level == kMarked ? kNoValue : level);
    }
    // The file still holds the sheet before this edit; where it cannot be
    // written at all, neither can the cell.
    cancel = cellRefused(
        typedFieldNotStored(QString::fromStdString(grdSpectra->model()->column(colIndex).field),
                            QString::fromStdString(valueText(newValue))));
    if (cancel) return;
    if (view_ == Formula ? colIndex == 2 : colIndex >= 4) mCellChanged = true;
}

void WorksheetWindow::grdSpectra_KeyDown(int& keyCode, int shift) {
    selectionKeyDown(*this, keyCode, shift);
    if (view_ == Formula && keyCode == kKeyEnter && grdSpectra->Col() == 2) {
        if (!recalcWithPendingEdit()) return;
        FillChart(*this, firstBand());
        FillLevBoxes(*this);
    }
}

void WorksheetWindow::grdSpectra_RowColChange(const db::Value& lastRow, int) {
    if (gBusy) return;
    try {
        if (view_ == Formula) {
            if (mCellChanged) recalcWithPendingEdit();
            FillChart(*this, firstBand());
            FillLevBoxes(*this);
        } else if (mCellChanged && (optRecalCell->isChecked() || !lastRow.isEmpty())) {
            recalcWithPendingEdit();
            FillChart(*this, firstBand());
        }
        selectionRowColChange(*this);
    } catch (const std::exception& e) {
        platform::MsgBox(QString::fromStdString(e.what()));
    }
}

void WorksheetWindow::grdSpectra_BeforeRowLeave(bool& cancel) {
    // A level or formula waiting on the row left is stored with the results
    // it gives, in one commit, rather than by the move and then recalculated.
    if (gBusy || !mCellChanged) return;
    cancel = !recalcWithPendingEdit();
}

bool WorksheetWindow::storeWithResults() {
    storePendingEdits();
    // A level or formula still waiting on its row goes to the file with its
    // results, as on leaving the row; so are the results of a level box left
    // for "On Changing Records". A command that stores the record, copies,
    // prints or saves the file never finds the one without the other.
    const bool levelWaiting = mLevelChanged && !optRecalCell->isChecked();
    if (!mCellChanged && !levelWaiting) return false;
    mLevelChanged = false;
    if (mCellChanged) return recalcWithPendingEdit();
    if (!commitRecord()) return false;
    recalcStoredLevel();
    return true;
}

void WorksheetWindow::storeEditsForCommand() {
    if (!storeWithResults()) return;
    FillChart(*this, firstBand());
    if (view_ == Formula) FillLevBoxes(*this);
}

void WorksheetWindow::Data1_MoveComplete() {
    editBackedUp_ = false;
    if (gBusy) return;
    applyEditability();
    try {
        if (view_ == Formula) {
            const bool recalc = !optRecalCell->isChecked() && mLevelChanged;
            mLevelChanged = false;
            if (recalc) recalcStoredLevel();
            FillChart(*this, firstBand());
            FillLevBoxes(*this);
        } else {
            FillChart(*this, firstBand());
        }
    } catch (const std::exception&) {
        // a move never stops on a redraw
    }
}

WorksheetWindow* newWorksheetWindow(int bandKind, int view) {
    if (bandKind == 2) {
        if (view == 2) return new frmWorksheet2A;
        return new frmWorksheet2B;
    }
    if (view == 2) return new frmWorksheet1A;
    return new frmWorksheet1B;
}
