#pragma once
// The local file name of an imported photo. The photo download writes the photo under this name
// and the job reads it back under the same name, so both go through this one rule.

#include <QString>

class TnImportName
{
public:
    // AFolderImport, the native path delimiter, then B + "_" + H + E: B is the photo's file name
    // without folder and without its last extension (inner dots stay), H the short hash of
    // APhotoID and E the extension with its dot. "2022_1.jpg" with id "12345" gives
    // "2022_1_" + HashShort32("12345") + ".jpg".
    static QString MakeImportFilename(const QString& AFolderImport, const QString& APhotoFilename,
                                      const QString& APhotoID);
    // A photo name of the service's data split into B and E as above; the folder part is
    // dropped at "/", "\" and ":" on every platform.
    static void SplitPhotoName(const QString& APhotoFilename, QString& ABase, QString& AExt);
};

class nImportName : public TnImportName
{
};
