#pragma once
// The sample layout a new user can add to a job before drawing one of their own: an ID-1 card
// (85.6 x 53.98 mm at 300 DPI) with the participant's photo, name, album and institution, the
// access code as a QR code and the barcode as Code 128. Its placeholders are those of the photo
// service's participant table, so it works with any imported job. "./run.sh --demo" writes it
// into the "Tessora" folder of the public Documents folder, where the template screen's file
// choice starts.

#include <QString>

class TDocTree;

class TSampleLayout
{
public:
    // The file name of the sample in the layout folder.
    static inline const QString FileName = QStringLiteral("Sample ID card.Tessora");

    // Replaces ADoc's content by the sample card (placeholders as typed, the program's
    // placeholder list, a fresh undo history).
    static void Build(TDocTree& ADoc);
    // "<public Documents>/Tessora/Sample ID card.Tessora".
    static QString DefaultFileName();
    // Writes the sample card to AFileName, its folder created; false with the reason when the
    // file could not be written.
    static bool Write(const QString& AFileName, QString* AError = nullptr);
};
