#pragma once
// The row filters of the photo-service import, over the service's participant table as the
// client received it (header names without quotes). The import screen only asks the operator and
// calls these; everything they decide is here, so that it holds without a window.
//
// Order of a run: ImportAlbums / PreselectedAlbums for the album question, KeepAlbums with the
// answer, ReworkVedoruzoravu, PrepareIndexPhotos (then ask only when it found doubles),
// KeepOneIndexPhoto, SortImportedRows.
//
// Field names are found without regard to case; values are compared as each function says.
// Album names, access codes and photo names are data here: none of these functions forms a path
// or touches a file.

#include <QString>
#include <QStringList>
#include <cstdint>

class TCsvList;

// The first command-line parameter that switches the import to the rework of one customer's
// albums (compared with case).
inline const QString VedoruzoravuParameter = QStringLiteral("vedoruzoravu");
// The order of the imported table.
inline const QString ImportSortFields = QStringLiteral("album,type,lastname,firstname");

// The distinct values of "Album" in row order; a value that differs from an earlier one only in
// letter case is left out (the first spelling stays). An empty album is a value too.
QStringList ImportAlbums(const TCsvList& ACsv);

// The albums of AAlbums to check first: those named in AStoredCommaText (the job's
// "ImportSelectedAlbums", strict comma text; letter case ignored), every album when it is empty.
QStringList PreselectedAlbums(const QStringList& AAlbums, const QString& AStoredCommaText);

// The chosen albums as strict comma text for "ImportSelectedAlbums": names holding a comma,
// blanks or quotes come back whole from PreselectedAlbums.
QString AlbumsCommaText(const QStringList& AAlbums);

// Deletes every row whose "Album" is none of AAlbums (letter case ignored). Returns the number of
// rows deleted.
int KeepAlbums(TCsvList& ACsv, const QStringList& AAlbums);

// One customer's rework of the rows, done only when AVedoruzoravuMode is set. Every row gets
// "Institution" = AJobFolderName (the name of the job's folder, without its parents) from its
// twelfth character on, and loses "_team" (exact case) from its "Group". Then only these rows
// stay: per run of equal "Album" (exact case) the first two rows of "Type" "group" whose "Photo"
// ends with "_1.jpg", "_1_Team.jpg", "_2.jpg" or "_2_Team.jpg" (letter case ignored), and rows of
// "Type" "individual" whose "Photo" ends with "_0_100.jpg", "_1_100.jpg", "_0_100_s.jpg",
// "_1_100_s.jpg", "_0_100_t.jpg" or "_1_100_t.jpg" (exact case). Types are compared exactly.
// Returns the number of rows deleted.
int ReworkVedoruzoravu(TCsvList& ACsv, bool AVedoruzoravuMode, const QString& AJobFolderName);

// Deletes the rows of "Type" "group" and those whose "indexphoto" is "0" (both exact), then sorts
// by "access code,photo". Returns whether some access code (exact; empty codes are equal) is left
// on more than one row, that is whether the operator must choose with KeepOneIndexPhoto.
bool PrepareIndexPhotos(TCsvList& ACsv);

// Whether two neighbouring rows have the same "access code" (exact).
bool HasDoubleIndexPhotos(const TCsvList& ACsv);

enum class TIndexPhotoChoice : uint8_t { First, Last };

// Of each run of neighbouring rows with the same "access code" (exact) keeps only the first or
// the last row. On a table from PrepareIndexPhotos that is the row whose "photo" sorts first or
// last within the code. Returns the number of rows deleted.
int KeepOneIndexPhoto(TCsvList& ACsv, TIndexPhotoChoice AChoice);

// Sorts by ImportSortFields.
void SortImportedRows(TCsvList& ACsv);
