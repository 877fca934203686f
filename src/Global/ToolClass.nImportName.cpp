#include "ToolClass.nImportName.h"

#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"

#include <algorithm>

void TnImportName::SplitPhotoName(const QString& APhotoFilename, QString& ABase, QString& AExt)
{
    // The photo name comes from the service's data. Any folder part is dropped at "/", "\" and
    // ":" on every platform: the name can then never leave the Import folder, and a job folder
    // copied between Windows and Linux finds its photos under the same names.
    const qsizetype folderEnd =
        std::max({APhotoFilename.lastIndexOf(QLatin1Char('/')), APhotoFilename.lastIndexOf(QLatin1Char('\\')),
                  APhotoFilename.lastIndexOf(QLatin1Char(':'))});
    const QString name = APhotoFilename.mid(folderEnd + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    ABase = dot < 0 ? name : name.left(dot);
    AExt = dot < 0 ? QString() : name.mid(dot);
}

QString TnImportName::MakeImportFilename(const QString& AFolderImport, const QString& APhotoFilename,
                                         const QString& APhotoID)
{
    QString base, ext;
    SplitPhotoName(APhotoFilename, base, ext);
    return AFolderImport + nPath::PathDelim() + base + QLatin1Char('_') + nStr::HashShort32(APhotoID) + ext;
}
