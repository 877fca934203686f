/*
 * Checks that the program file exists, keeps a first-time backup of the file in the given
 * sub-folder of its own folder, then lets the dialog presenter start the program with the argument
 * list.
 */
#include "ToolClass.Api.h"

#include "ToolClass.nFile.h"
#include "ToolObj.nDlgPresenter.h"

#include <QStringList>

bool TnApi::ShellExec(const QString& AExeFilename, const QString& AFilenameParameter,
                      const QString& ABackupSubfolderName)
{
    if (!nFile::FileExists(AExeFilename)) return false;
    QStringList arguments;
    if (!AFilenameParameter.isEmpty()) {
        // Example: a.jpg in folder Jobs with sub-folder Orig gives the copy path Jobs/Orig/a.jpg.
        const QString backup =
            nPath::Combine({nPath::ExtractFilePath(AFilenameParameter, true), ABackupSubfolderName,
                            nPath::ExtractFileName(AFilenameParameter)});
        if (!nFile::FileExists(backup)) nFile::FileCopy(AFilenameParameter, backup, false, true);
        arguments << AFilenameParameter;
    }
    return DlgPresenter().StartProgram(AExeFilename, arguments);
}
