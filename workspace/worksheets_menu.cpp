/*
 * Connects the worksheet menu items to handlers and carries out their commands on the open file
 * and the active worksheet window. Changing a window's view never changes the window itself:
 * switchView commits the old window's pending edits, reads the sheet's name, band kind and first
 * band from its sheet record, and opens a new window with the chosen view on the same sheet in the
 * same place. Only once that window has opened is the old one closed. gActiveSheet is set around
 * each step because open and close handling work on it.
 */
#include "workspace/worksheets_menu.h"

#include "engine/globals.h"
#include "platform/gui/forms.h"
#include "platform/ui.h"
#include "sheets/globals.h"
#include "sheets/menu_state.h"
#include "sheets/open_close.h"
#include "sheets/view_hold.h"
#include "sheets/worksheet_window.h"
#include "workspace/globals.h"
#include "workspace/new_worksheet.h"
#include "workspace/open_worksheet.h"
#include "workspace/sheet_commands.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The View items show the active worksheet window's view.
void checkView(const WorksheetWindow* w) {
    if (QAction* a = menuItem("mnuWSViewFormula"))
        a->setChecked(w && w->view() == WorksheetWindow::Formula);
    if (QAction* a = menuItem("mnuWSViewSpread"))
        a->setChecked(w && w->view() == WorksheetWindow::Spreadsheet);
}

// Moving by zero records writes the edit in progress and stays on the same record; a closed record
// set, or one not editing, is left alone.
void commitEdit(db::DataControl& control) {
    db::Recordset& rs = control.recordset();
    if (rs.isOpen() && rs.editing()) rs.Move(0);
}

} // namespace

WorksheetsMenu::WorksheetsMenu(QMainWindow& main) : QObject(&main) {
    // An action is looked up by its object name, and a name the main window does not have is
    // skipped, so that item simply gets no handler.
    auto on = [&main, this](const char* name, void (WorksheetsMenu::*handler)()) {
        if (QAction* a = main.findChild<QAction*>(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    };
    on("mnuWSViewFormula", &WorksheetsMenu::mnuWSViewFormula_Click);
    on("mnuWSViewSpread", &WorksheetsMenu::mnuWSViewSpread_Click);
    on("mnuFileNewWorksheet", &WorksheetsMenu::mnuFileNewWorksheet_Click);
    on("mnuFileOpenWorksheet", &WorksheetsMenu::mnuFileOpenWorksheet_Click);
    on("mnuFileDeleteWorksheet", &WorksheetsMenu::mnuFileDeleteWorksheet_Click);
    on("mnuFileRenameWorksheet", &WorksheetsMenu::mnuFileRenameWorksheet_Click);
    on("mnuSaveWorksheetAs", &WorksheetsMenu::mnuSaveWorksheetAs_Click);
    on("mnuFileRecover", &WorksheetsMenu::mnuFileRecover_Click);
}

void WorksheetsMenu::mnuWSViewFormula_Click() {
    switchView(WorksheetWindow::Formula);
}

void WorksheetsMenu::mnuWSViewSpread_Click() {
    switchView(WorksheetWindow::Spreadsheet);
}

void WorksheetsMenu::switchView(int view) {
    auto* old = dynamic_cast<WorksheetWindow*>(gActiveSheet);
    // A click toggles the item: put its check back to what the window shows.
    checkView(old);
    // With no active worksheet window, or one already in the chosen view, the only effect is the
    // corrected check marks.
    if (!old || old->view() == view) return;

    QWidget* oldFrame = platform::gui::frameOf(old);
    const QPoint position = oldFrame->pos();
    QString name, file;
    int bandKind = 0, firstBand = 0;
    try {
        // The new window must read what was typed into the old one.
        commitEdit(old->Data1);
        commitEdit(old->Data2);
        db::Recordset& row = old->Data2.recordset();
        name = QString::fromStdString(row.Fields("Sheet Name").value().toText());
        bandKind = wholeNumber(row.Fields("Octave/Third Octave").value());
        firstBand = wholeNumber(row.Fields("First Band").value());
        file = old->txtDBName->text();
    } catch (const std::exception& e) {
        platform::MsgBox(QString::fromStdString(e.what()));
        return;
    }
    // Only band kinds 1 and 2 can be opened; anything else, including 0 from a Null field, keeps
    // the old window as it is.
    if (bandKind != 1 && bandKind != 2) return;

    WorksheetWindow* w = newWorksheetWindow(bandKind, view);
    gActiveSheet = w;
    // When the new window does not open, the old window is made active again and its menus and
    // view checks are shown as before.
    if (OpenSheetForm(w, file, name, bandKind, firstBand, view, true)) {
        gActiveSheet = old;
        if (QMdiArea* mdi = mdiArea())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(oldFrame)) mdi->setActiveSubWindow(sub);
        SetMenus(kMenuWorksheet);
        checkView(old);
        return;
    }
    // The new frame takes the old one's position, so the sheet appears where it was.
    platform::gui::frameOf(w)->move(position);

    // The old window's close handling works on the active sheet.
    gActiveSheet = old;
    oldFrame->close();
    gActiveSheet = w;
    gActiveKind = 1;
    SetMenus(kMenuWorksheet);
    checkView(w);
}

void WorksheetsMenu::mnuFileNewWorksheet_Click() {
    takeViewedFile(gFilePath);
    QString name;
    int bandSystem = 0, firstBand = 0;
    if (NewWS(name, bandSystem, firstBand, gTemplateOK, QString())) return;
    OpenWS2(gFilePath, name, bandSystem, firstBand, true); // its activation draws it
}

void WorksheetsMenu::mnuFileOpenWorksheet_Click() {
    OpenWS(gFilePath, true, true);
}
