/*
 * Keeps the merge cursor: five lists filled from the job's templates and the participant table,
 * chained by the handlers the constructor installs. Each fill clears its list, adds entries in
 * table order, raises OnAfterFill and moves to the first entry. That move runs the list's change
 * handler, which refills the lists below, rebuilds the placeholders and then raises the public
 * event, so a move ripples downward before it is reported. First and Next walk the combinations as
 * an odometer. BeginUpdate and EndUpdate hold a counter that stops placeholder rebuilding during
 * long walks.
 */
#include "Obj.FilteredLists.h"

#include "Obj.MatJob.h"
#include "Sys.Errors.h"
#include "ToolClass.nStr.h"

#include <memory>
#include <string>

namespace {

// Header names of the participant table, looked up by IndexOfField; the spelling and case here are
// the ones the table must use.
const QString ColAlbum = QStringLiteral("album");
const QString ColType = QStringLiteral("Type");
const QString ColAccessCode = QStringLiteral("Access Code");
const QString ColPhoto = QStringLiteral("photo");
const QString ColPhotoId = QStringLiteral("photo_id");
const QString TypeIndividual = QStringLiteral("individual");
const QString TypeGroup = QStringLiteral("group");

// The comparison used by every fill and by Find, with ASCII letter case ignored as the header
// documents.
bool sameText(const QString& A, const QString& B)
{
    return nStr::IsSame(A, B, true);
}

// No current entry: -1, or an index beyond the entries.
bool hasCurrent(const TFilteredList& AList)
{
    // Both bounds are checked, so neither -1 nor an index past a refilled list is taken as
    // current.
    return AList.ItemIndex() >= 0 && AList.ItemIndex() < AList.Count();
}

} // namespace

// --- TFilteredList ---

int TFilteredList::Find(const QString& AName, const QString& AValue) const
{
    // A linear scan that returns the first match.
    for (int i = 0; i < Count(); ++i)
        if (sameText(Items(i)->NameValues.GetValue(AName), AValue)) return i;
    return -1;
}

// --- TFilteredLists ---

TFilteredLists::TFilteredLists()
{
    // Each lambda captures this; the lists are members, so the handlers never outlive the object.
    // Both photo lists share one handler.
    FTmpList.OnItemIndexChange = [this](TnGenericObjectList<TFilteredItem>&) { TmpListChange(); };
    FGroupList.OnItemIndexChange = [this](TnGenericObjectList<TFilteredItem>&) { GroupListChange(); };
    FIndivList.OnItemIndexChange = [this](TnGenericObjectList<TFilteredItem>&) { IndivListChange(); };
    FGroupPhotoList.OnItemIndexChange = [this](TnGenericObjectList<TFilteredItem>&) {
        PhotoListChange(FGroupPhotoList);
    };
    FIndivPhotoList.OnItemIndexChange = [this](TnGenericObjectList<TFilteredItem>&) {
        PhotoListChange(FIndivPhotoList);
    };
}

void TFilteredLists::Init()
{
    // Templates first, then albums; the album fill moves its own cursor, which refills the
    // participants and photos below it.
    FillTmpList();
    FillGroupList();
}

void TFilteredLists::EndUpdate()
{
    // The guard keeps an unmatched EndUpdate from taking the counter below zero.
    if (FUpdateCount > 0) --FUpdateCount;
}

void TFilteredLists::AfterFill(TFilteredList& AList)
{
    // Screens see the refilled list before First moves its cursor and starts the cascade.
    if (OnAfterFill) OnAfterFill(AList);
    AList.First();
}

void TFilteredLists::AddRowEntry(TFilteredList& AList, int ARow)
{
    auto item = std::make_unique<TFilteredItem>();
    item->CsvIndex = ARow;
    CsvList->BuildNameValueList(item->NameValues, ARow, false);
    AList.Add(std::move(item));
}

void TFilteredLists::FillTmpList()
{
    FTmpList.Clear();
    // Without a job the list stays empty, but AfterFill still runs so screens and the cascade see
    // the empty list.
    if (MatJob) {
        const TTmpList& templates = MatJob->TmpList();
        for (int i = 0; i < templates.Count(); ++i) {
            auto item = std::make_unique<TFilteredItem>();
            TnStringList& values = item->NameValues;
            // The template's stored pairs, without the check mark (the merge takes every
            // template) and with the file name made absolute.
            values.SetCommaText(templates.GetAsStr(i));
            values.DeleteByName(TTmpItem::KeyIsChecked);
            values.SetValue(TTmpItem::KeyFilename, templates.GetFilenameWithAbsPath(i));
            FTmpList.Add(std::move(item));
        }
    }
    AfterFill(FTmpList);
}

int TFilteredLists::FieldIndex(const QString& AName) const
{
    return CsvList ? CsvList->IndexOfField(AName) : -1;
}

QString TFilteredLists::Field(int ARow, int AFieldIndex) const
{
    return CsvList->GetValueStrByFieldIndex(ARow, AFieldIndex);
}

template <typename TTake> void TFilteredLists::FillFromRows(TFilteredList& AList, TTake ATake)
{
    AList.Clear();
    // Without a table every row list ends empty and is still reported.
    if (CsvList)
        for (int row = 0; row < CsvList->Count(); ++row)
            if (ATake(row)) AddRowEntry(AList, row);
    AfterFill(AList);
}

void TFilteredLists::FillGroupList()
{
    const int album = FieldIndex(ColAlbum);
    // last starts empty, so rows at the top whose album is empty add no entry. Example: albums A,
    // A, B, A give entries at rows 0, 2 and 3.
    QString last;
    FillFromRows(FGroupList, [&](int ARow) {
        const QString value = Field(ARow, album);
        if (sameText(value, last)) return false;
        last = value;
        return true;
    });
}

void TFilteredLists::FillIndivList(const QString& AGroupname)
{
    const int album = FieldIndex(ColAlbum);
    const int type = FieldIndex(ColType);
    const int code = FieldIndex(ColAccessCode);
    // last changes only on taken rows, so rows of other albums or types between two rows of one
    // code do not split it. Example: code X, a group row, X again gives one participant. A leading
    // empty code adds no entry.
    QString last;
    FillFromRows(FIndivList, [&](int ARow) {
        const QString value = Field(ARow, code);
        if (value == last || !sameText(Field(ARow, type), TypeIndividual) ||
            !sameText(Field(ARow, album), AGroupname))
            return false;
        last = value;
        return true;
    });
}

void TFilteredLists::FillGroupPhotoList(const QString& AGroupname)
{
    const int album = FieldIndex(ColAlbum);
    const int type = FieldIndex(ColType);
    FillFromRows(FGroupPhotoList, [&](int ARow) {
        // Every group row of the album is an entry; no run is merged.
        return sameText(Field(ARow, type), TypeGroup) && sameText(Field(ARow, album), AGroupname);
    });
}

void TFilteredLists::FillIndivPhotoList(const QString& ACode)
{
    const int type = FieldIndex(ColType);
    const int code = FieldIndex(ColAccessCode);
    FillFromRows(FIndivPhotoList, [&](int ARow) {
        // The album is not checked, so a code used in several albums gathers the rows of all of
        // them.
        return sameText(Field(ARow, code), ACode) && sameText(Field(ARow, type), TypeIndividual);
    });
}

QString TFilteredLists::MakePhotoFilename(const TFilteredItem& AFilteredItem) const
{
    const QString photo = AFilteredItem.NameValues.GetValue(ColPhoto);
    const QString photoId = AFilteredItem.NameValues.GetValue(ColPhotoId);
    // Empty without a job.
    return MatJob ? MatJob->MakeImportFilename(photo, photoId) : QString();
}

void TFilteredLists::FillPlaceholderList()
{
    // While updating, the list keeps its old values rather than being cleared.
    if (Updating()) return;
    FPlaceholderList.Clear();

    // The loop name is set only when the template loops that kind and the list has a current
    // entry; numbered names go to every entry from 1. Example: two group photos give GroupPhoto1
    // and GroupPhoto2.
    const auto addPhotos = [this](const TFilteredList& AList, bool ALoop, const QString& ALoopName,
                                  const QString& APrefix) {
        if (ALoop && hasCurrent(AList))
            FPlaceholderList.SetValue(ALoopName, MakePhotoFilename(*AList.CurrentItem()));
        for (int k = 1; k <= AList.Count(); ++k)
            FPlaceholderList.SetValue(APrefix + QString::fromStdString(std::to_string(k)),
                                      MakePhotoFilename(*AList[k - 1]));
    };
    // A flag text that is no Boolean raises here, after the list was already cleared.
    addPhotos(FGroupPhotoList, LoopGroupPhoto(), QStringLiteral("GroupPhotoLoop"),
              QStringLiteral("GroupPhoto"));
    addPhotos(FIndivPhotoList, LoopIndivPhoto(), QStringLiteral("IndivPhotoLoop"),
              QStringLiteral("IndivPhoto"));

    // The photo names set above stay; only the participant's columns are left empty.
    if (!hasCurrent(FIndivList)) {
        for (const char* name : {"Firstname", "Lastname", "Birthdate", "Institution", "Group", "Access Code"})
            FPlaceholderList.AddName(QString::fromLatin1(name), true);
        return;
    }
    const TnStringList& participant = FIndivList.CurrentItem()->NameValues;
    for (int i = 0; i < participant.Count(); ++i)
        FPlaceholderList.SetValue(participant.Names(i), participant.GetValueFromIndex(i));
}

bool TFilteredLists::FlagOfCurrentTemplate(const QString& AName) const
{
    // Without a current template no flag text is parsed.
    if (!hasCurrent(FTmpList)) return false;
    const QString text = FTmpList.CurrentItem()->NameValues.GetValue(AName);
    bool value = false;
    if (!nStr::TryStrToBool(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    return value;
}

bool TFilteredLists::LoopGroupPhoto() const
{
    return FlagOfCurrentTemplate(TTmpItem::KeyLoopGroupPhoto);
}

bool TFilteredLists::LoopIndivPhoto() const
{
    return FlagOfCurrentTemplate(TTmpItem::KeyLoopIndivPhoto);
}

// --- Cascade ---

void TFilteredLists::TmpListChange()
{
    // The same albums serve every template, so a new template only moves the album cursor. Setting
    // it runs GroupListChange, which refills everything below before the template's move is
    // reported.
    if (FTmpList.ItemIndex() == -1)
        FGroupList.SetItemIndex(-1);
    else if (FGroupList.Count() > 0)
        FGroupList.SetItemIndex(0);
    if (OnItemIndexChange) OnItemIndexChange(FTmpList);
}

void TFilteredLists::GroupListChange()
{
    // Without a current album, all three lower lists are emptied.
    if (!hasCurrent(FGroupList)) {
        // The participant's photos go too: they belong to a participant of the album left, and
        // would otherwise stay in the placeholders of whatever is shown next.
        FGroupPhotoList.Clear();
        FIndivList.Clear();
        FIndivPhotoList.Clear();
    } else {
        const QString album = FGroupList.CurrentItem()->NameValues.GetValue(ColAlbum);
        // Group photos are filled before participants, which gives the order of events the header
        // lists.
        FillGroupPhotoList(album);
        FillIndivList(album);
    }
    FillPlaceholderList();
    if (OnItemIndexChange) OnItemIndexChange(FGroupList);
}

void TFilteredLists::IndivListChange()
{
    // Without a current participant, the participant's photos are emptied.
    if (!hasCurrent(FIndivList))
        FIndivPhotoList.Clear();
    else
        FillIndivPhotoList(FIndivList.CurrentItem()->NameValues.GetValue(ColAccessCode));
    FillPlaceholderList();
    if (OnItemIndexChange) OnItemIndexChange(FIndivList);
}

void TFilteredLists::PhotoListChange(TFilteredList& AList)
{
    // A photo move only changes the placeholder values.
    FillPlaceholderList();
    if (OnItemIndexChange) OnItemIndexChange(AList);
}

// --- Walk ---

bool TFilteredLists::First()
{
    // An empty template list falls through to the albums and then to the participants. The loop
    // flags are read from whatever template is current and are false when there is none.
    bool reached = FTmpList.First();
    if (!reached) reached = FGroupList.First();
    if (!reached) reached = FIndivList.First();
    if (LoopGroupPhoto()) FGroupPhotoList.First();
    if (LoopIndivPhoto()) FIndivPhotoList.First();
    return reached;
}

bool TFilteredLists::Next()
{
    bool reached = false;
    // Participant photos turn fastest, then group photos, which send the participant photos back
    // to their first entry. Example: with both flags on, 2 group photos and 3 participant photos
    // give 6 combinations per participant.
    if (LoopIndivPhoto()) reached = FIndivPhotoList.Next();
    if (LoopGroupPhoto() && !reached) {
        reached = FGroupPhotoList.Next();
        if (reached)
            FIndivPhotoList.First();
        else
            FGroupPhotoList.First();
    }
    if (!reached) reached = FIndivList.Next();
    if (!reached) {
        reached = FGroupList.Next();
        if (reached) FIndivList.First();
    }
    if (!reached) {
        reached = FTmpList.Next();
        if (reached) FGroupPhotoList.First();
    }
    return reached;
}

int TFilteredLists::Count()
{
    // The counter keeps the placeholder list untouched during the walk. The catch ends the update
    // on a flag error as well, then raises it again. The result is 0 when First reaches nothing,
    // else 1 plus one for each successful Next.
    BeginUpdate();
    int count = 0;
    try {
        if (First()) {
            ++count;
            while (Next())
                ++count;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return count;
}
