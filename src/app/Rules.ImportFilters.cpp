/*
 * Implements the import's row filters over a TCsvList. Album names are matched through caseKey in
 * hash sets, so letter case never separates two albums. Rows are removed through DeleteRowsIf with
 * a per-row predicate; in ReworkVedoruzoravu that predicate also writes "Institution" and "Group"
 * into each row it judges. PrepareIndexPhotos sorts by access code so that HasDoubleIndexPhotos
 * and KeepOneIndexPhoto only need to compare neighbouring rows.
 */
#include "Rules.ImportFilters.h"

#include "Obj.CsvList.h"
#include "Sys.StringList.h"

#include <QSet>
#include <array>

namespace {
const QString ColAlbum = QStringLiteral("Album");
const QString ColType = QStringLiteral("Type");
const QString ColPhoto = QStringLiteral("Photo");
const QString ColIndexPhoto = QStringLiteral("indexphoto");
const QString ColAccessCode = QStringLiteral("access code");
const QString ColGroup = QStringLiteral("Group");
const QString ColInstitution = QStringLiteral("Institution");
const QString TypeGroup = QStringLiteral("group");
const QString TypeIndividual = QStringLiteral("individual");

// One key per album name for comparisons that ignore letter case.
QString caseKey(const QString& AName)
{
    // Folding rather than plain lowering gives letters with several case forms one key; "Team A"
    // and "team a" get the same key.
    return AName.toCaseFolded();
}

// N lets the group table (4 endings) and the individual table (6 endings) share one loop.
template <size_t N>
bool endsWithAny(const QString& AText, const std::array<QLatin1String, N>& AEndings,
                 Qt::CaseSensitivity ACase)
{
    for (const QLatin1String& ending : AEndings)
        if (AText.endsWith(ending, ACase)) return true;
    return false;
}
} // namespace

QStringList ImportAlbums(const TCsvList& ACsv)
{
    const int field = ACsv.IndexOfField(ColAlbum);
    QStringList albums;
    QSet<QString> seen;
    for (int row = 0; row < ACsv.Count(); ++row) {
        const QString album = ACsv.GetValueStrByFieldIndex(row, field);
        // Rows "Team A", "team a", "Team B" give ["Team A", "Team B"].
        if (!seen.contains(caseKey(album))) {
            seen.insert(caseKey(album));
            albums << album;
        }
    }
    return albums;
}

QStringList PreselectedAlbums(const QStringList& AAlbums, const QString& AStoredCommaText)
{
    if (AStoredCommaText.isEmpty()) return AAlbums;
    TStringList stored;
    // Only commas split, so a name with blanks stays whole, matching the text AlbumsCommaText
    // writes.
    stored.SetStrictDelimiter(true);
    stored.SetCommaText(AStoredCommaText);
    QSet<QString> keys;
    for (int i = 0; i < stored.Count(); ++i)
        keys.insert(caseKey(stored[i]));
    QStringList preselected;
    for (const QString& album : AAlbums)
        if (keys.contains(caseKey(album))) preselected << album;
    return preselected;
}

QString AlbumsCommaText(const QStringList& AAlbums)
{
    TStringList list;
    list.SetStrictDelimiter(true);
    list.AddStrings(AAlbums);
    return list.CommaText();
}

int KeepAlbums(TCsvList& ACsv, const QStringList& AAlbums)
{
    QSet<QString> keys;
    for (const QString& album : AAlbums)
        keys.insert(caseKey(album));
    const int field = ACsv.IndexOfField(ColAlbum);
    // The predicate is true for a row to delete, so rows whose folded album is among the keys
    // stay.
    return ACsv.DeleteRowsIf(
        [&](int ARow) { return !keys.contains(caseKey(ACsv.GetValueStrByFieldIndex(ARow, field))); });
}

int ReworkVedoruzoravu(TCsvList& ACsv, bool AVedoruzoravuMode, const QString& AJobFolderName)
{
    if (!AVedoruzoravuMode) return 0;
    static const std::array<QLatin1String, 4> groupEndings = {
        QLatin1String("_1.jpg"), QLatin1String("_1_Team.jpg"), QLatin1String("_2.jpg"),
        QLatin1String("_2_Team.jpg")};
    static const std::array<QLatin1String, 6> individualEndings = {
        QLatin1String("_0_100.jpg"),   QLatin1String("_1_100.jpg"),   QLatin1String("_0_100_s.jpg"),
        QLatin1String("_1_100_s.jpg"), QLatin1String("_0_100_t.jpg"), QLatin1String("_1_100_t.jpg")};

    // The folder names of this customer's jobs start with a date and a blank ("2022-08-12 ").
    const QString institution = AJobFolderName.mid(11, 999);
    // Both fields are written in every row; adding them first keeps the field indexes below
    // valid for the whole pass.
    for (const QString& name : {ColInstitution, ColGroup})
        if (ACsv.Count() > 0 && ACsv.IndexOfField(name) < 0) ACsv.SetValueStr(0, name, QString());
    const int fieldInstitution = ACsv.IndexOfField(ColInstitution);
    const int fieldGroup = ACsv.IndexOfField(ColGroup);
    const int fieldAlbum = ACsv.IndexOfField(ColAlbum);
    const int fieldType = ACsv.IndexOfField(ColType);
    const int fieldPhoto = ACsv.IndexOfField(ColPhoto);

    // "The row before" is the last row that stayed: rows are judged as if the deleted ones were
    // already gone.
    bool anyKept = false;
    QString keptAlbum;
    int groupRowsKept = 0;
    return ACsv.DeleteRowsIf([&](int ARow) {
        ACsv.SetValueStrByFieldIndex(ARow, fieldInstitution, institution);
        QString group = ACsv.GetValueStrByFieldIndex(ARow, fieldGroup);
        // remove changes group in place and matches exact case: "A_team" becomes "A", while
        // "A_Team" stays.
        ACsv.SetValueStrByFieldIndex(ARow, fieldGroup, group.remove(QStringLiteral("_team")));

        const QString album = ACsv.GetValueStrByFieldIndex(ARow, fieldAlbum);
        // The count belongs to the album of the last kept row. A kept individual row of the same
        // album does not reset it, so a third matching group photo of album X is deleted even with
        // individual rows between.
        if (!anyKept || album != keptAlbum) groupRowsKept = 0;
        const QString type = ACsv.GetValueStrByFieldIndex(ARow, fieldType);
        const QString photo = ACsv.GetValueStrByFieldIndex(ARow, fieldPhoto);
        bool keep = false;
        // Group endings ignore case and individual endings do not, so "x_1.JPG" stays as a group
        // photo but not as an individual one.
        if (type == TypeGroup && groupRowsKept < 2 && endsWithAny(photo, groupEndings, Qt::CaseInsensitive)) {
            keep = true;
            ++groupRowsKept;
        } else if (type == TypeIndividual) {
            keep = endsWithAny(photo, individualEndings, Qt::CaseSensitive);
        }
        if (keep) {
            anyKept = true;
            keptAlbum = album;
        }
        // DeleteRowsIf deletes on true, hence the inversion.
        return !keep;
    });
}

bool PrepareIndexPhotos(TCsvList& ACsv)
{
    const int fieldType = ACsv.IndexOfField(ColType);
    const int fieldIndexPhoto = ACsv.IndexOfField(ColIndexPhoto);
    ACsv.DeleteRowsIf([&](int ARow) {
        return ACsv.GetValueStrByFieldIndex(ARow, fieldType) == TypeGroup ||
               ACsv.GetValueStrByFieldIndex(ARow, fieldIndexPhoto) == QLatin1String("0");
    });
    // Sorting puts equal access codes next to each other, which both neighbour checks rely on.
    ACsv.SortCsv(QStringLiteral("access code,photo"));
    return HasDoubleIndexPhotos(ACsv);
}

bool HasDoubleIndexPhotos(const TCsvList& ACsv)
{
    const int field = ACsv.IndexOfField(ColAccessCode);
    // Starting at 1 compares each row with the one before it; a table of zero or one rows gives
    // false.
    for (int row = 1; row < ACsv.Count(); ++row)
        if (ACsv.GetValueStrByFieldIndex(row, field) == ACsv.GetValueStrByFieldIndex(row - 1, field))
            return true;
    return false;
}

int KeepOneIndexPhoto(TCsvList& ACsv, TIndexPhotoChoice AChoice)
{
    const int field = ACsv.IndexOfField(ColAccessCode);
    // The neighbour that decides: the row after (keep the last of a run) or before (keep the first).
    const int neighbour = AChoice == TIndexPhotoChoice::Last ? 1 : -1;
    const int count = ACsv.Count();
    // With codes A, A, B and Last, the first A matches the A after it and goes; with First, the
    // second A matches the one before it.
    return ACsv.DeleteRowsIf([&](int ARow) {
        const int other = ARow + neighbour;
        return other >= 0 && other < count &&
               ACsv.GetValueStrByFieldIndex(ARow, field) == ACsv.GetValueStrByFieldIndex(other, field);
    });
}

void SortImportedRows(TCsvList& ACsv)
{
    ACsv.SortCsv(ImportSortFields);
}
