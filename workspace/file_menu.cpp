/*
 * Connects the main window's File menu actions, each looked up by object name, to handlers that
 * create, open, save-as, set options, reopen a recent file and exit. Each handler reads or acts on
 * the shared current file path gFilePath.
 */
#include "workspace/file_menu.h"

#include "platform/ui.h"
#include "sheets/globals.h"
#include "workspace/frm_options.h"
#include "workspace/globals.h"
#include "workspace/new_worksheet.h"
#include "workspace/open_worksheet.h"
#include "workspace/prev_files.h"
#include "workspace/worksheet_files.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>

namespace {

QString databaseFilter() {
    return QString::fromLatin1(platform::kDatabaseFilesFilter);
}

} // namespace

FileMenu::FileMenu(QMainWindow& main) : QObject(&main), main_(main) {
    // An action the window does not have is skipped, so a menu without that item simply gets no
    // connection.
    auto on = [&main, this](const char* name, void (FileMenu::*handler)()) {
        if (QAction* a = main.findChild<QAction*>(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    };
    on("mnuFileNewFile", &FileMenu::mnuFileNewFile_Click);
    on("mnuFileOpenFile", &FileMenu::mnuFileOpenFile_Click);
    on("mnuFileSaveFileAs", &FileMenu::mnuFileSaveFileAs_Click);
    on("mnuFileOptions", &FileMenu::mnuFileOptions_Click);
    on("mnuFileExit", &FileMenu::mnuFileExit_Click);
    // Ten recent-file slots are tried, and each lambda keeps its own i, so triggering
    // mnuFilePrevFiles(3) reopens the file captioned at index 3.
    for (int i = 0; i < 10; ++i) {
        const QString name = QString("mnuFilePrevFiles(%1)").arg(i);
        if (QAction* a = main.findChild<QAction*>(name))
            connect(a, &QAction::triggered, this, [this, i] { mnuFilePrevFiles_Click(i); });
    }
}

void FileMenu::mnuFileNewFile_Click() {
    // A true result from NewWSFile or from NewWS ends the command before any worksheet is opened.
    if (NewWSFile()) return;
    QString name;
    int bandSystem = 0, firstBand = 0;
    if (NewWS(name, bandSystem, firstBand, gTemplateOK, QString())) return;
    OpenWS2(gFilePath, name, bandSystem, firstBand, true); // its activation draws it
}

void FileMenu::mnuFileOpenFile_Click() {
    const QString path =
        platform::OpenFileDialog("Open Worksheet File", QString(), QString(), databaseFilter());
    if (!path.isEmpty()) OpenFile(path);
}

void FileMenu::mnuFileSaveFileAs_Click() {
    // Save As needs a current file: with gFilePath empty nothing happens, otherwise the dialog
    // starts in that file's folder.
    if (gFilePath.isEmpty()) return;
    const QString path =
        platform::SaveFileDialog("Save Worksheet File As ...", QString(),
                                 QFileInfo(gFilePath).absolutePath(), databaseFilter());
    if (!path.isEmpty()) SaveFileAs(path);
}

void FileMenu::mnuFileOptions_Click() {
    mnuFileOptions();
}

void FileMenu::mnuFilePrevFiles_Click(int index) {
    OpenFile(prevFileCaption(index));
}

void FileMenu::mnuFileExit_Click() {
    // The frame is the first loaded window: closing it closes the rest and ends.
    main_.close();
}
