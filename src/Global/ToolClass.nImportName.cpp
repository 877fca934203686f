#include "ToolClass.nImportName.h"

#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"

#include <algorithm>

QString TnImportName::MakeImportFilename(const QString& AFolderImport, const QString& APhotoFilename,
                                         const QString& APhotoID)
{
    // The photo name comes from the service's data. Any folder part is dropped at "/", "\" and
    // ":" on every platform: the name can then never leave the Import folder, and a job folder
    // copied between Windows and Linux finds its photos under the same names.
    const qsizetype folderEnd =
        std::max({APhotoFilename.lastIndexOf(QLatin1Char('/')), APhotoFilename.lastIndexOf(QLatin1Char('\\')),
                  APhotoFilename.lastIndexOf(QLatin1Char(':'))});
    const QString name = APhotoFilename.mid(folderEnd + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    return AFolderImport + TnPath::PathDelim() + base + QLatin1Char('_') + TnStr::HashShort32(APhotoID) + ext;
}
