#pragma once
// The merge cursor: walks every output of a job, one combination of template, album,
// participant ("individual"), group photo and individual photo at a time, and holds the
// placeholder values of the current combination.
//
// The five lists are chained through their cursors: moving one refills the lists below it and
// positions them on their first entry, so that whatever moved, everything below is consistent.
// Screens follow the chain through OnAfterFill (a list was refilled) and OnItemIndexChange (a
// list's cursor moved and everything below it is up to date). Moving the template cursor thus
// reports: fill and move of the group photos, fill of the participants, fill and move of the
// participant's photos, then the moves of the participants, the albums and the templates.

#include "Obj.CsvList.h"
#include "ToolClass.nStringList.h"
#include "ToolObj.nGenericObjectList.h"

#include <QString>
#include <functional>

class TMatJob;

// One entry of a cursor list: the columns of a participant-table row (header order) or a
// template's settings.
class TFilteredItem
{
public:
    TnStringList NameValues;
    // The table row the entry was made from; 0 for templates.
    int CsvIndex = 0;
    // Kept for the screens; the merge does not read it.
    bool IsSelected = true;
};

class TFilteredList : public TnGenericObjectList<TFilteredItem>
{
public:
    // The first entry whose value of AName equals AValue, ASCII letter case ignored; -1 when none.
    int Find(const QString& AName, const QString& AValue) const;
};

using TFilteredListEvent = std::function<void(TFilteredList& AList)>;

class TFilteredLists
{
public:
    TFilteredLists();
    virtual ~TFilteredLists() = default;
    TFilteredLists(const TFilteredLists&) = delete;
    TFilteredLists& operator=(const TFilteredLists&) = delete;

    // Templates, in job order: "Filename" (absolute), "OutputAlbumName", "OutputFormat",
    // "OutputImageType", "OutputIsComposite", "LoopGroupPhoto", "LoopIndivPhoto".
    TFilteredList& TmpList() { return FTmpList; }
    // Albums: runs of consecutive rows of one album.
    TFilteredList& GroupList() { return FGroupList; }
    // Participants of the current album.
    TFilteredList& IndivList() { return FIndivList; }
    // Group photos of the current album.
    TFilteredList& GroupPhotoList() { return FGroupPhotoList; }
    // Photos of the current participant.
    TFilteredList& IndivPhotoList() { return FIndivPhotoList; }
    // Placeholder name=value pairs of the current combination.
    TnStringList& PlaceholderList() { return FPlaceholderList; }

    // After any list's cursor moved and the lists below it were refilled.
    TFilteredListEvent OnItemIndexChange;
    // When a list has been refilled, before its cursor is set.
    TFilteredListEvent OnAfterFill;

    // The job and its participant table; set by TMatJob.
    TMatJob* MatJob = nullptr;
    TCsvList* CsvList = nullptr;

    // Rebuilds everything from the job: the templates, then the albums.
    void Init();
    // While updating the placeholder list is left as it is; the events still fire.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    // Each rebuilds one list from the job (rows in table order), raises OnAfterFill and puts the
    // list on its first entry, which refills the lists below it.
    void FillTmpList();
    // An entry at every row whose "album" differs (ASCII case ignored) from the last entry's:
    // an album whose rows are not consecutive gives one entry per run.
    void FillGroupList();
    // An entry at every "individual" row of the album whose "Access Code" differs, letter case
    // counting, from the last participant's: consecutive rows of one code are one participant.
    void FillIndivList(const QString& AGroupname);
    void FillGroupPhotoList(const QString& AGroupname);
    // The "individual" rows of the code (ASCII case ignored), in any album.
    void FillIndivPhotoList(const QString& ACode);

    // The local file of an entry's photo (its "photo" and "photo_id").
    QString MakePhotoFilename(const TFilteredItem& AFilteredItem) const;
    // "GroupPhotoLoop" (when looping), "GroupPhoto1".., "IndivPhotoLoop" (when looping),
    // "IndivPhoto1".., then the participant's columns, or the six participant names empty when
    // there is no participant. Nothing while updating.
    void FillPlaceholderList();

    // The current template's flags; false without a current template. A flag text that is no
    // Boolean raises EConvertError.
    bool LoopGroupPhoto() const;
    bool LoopIndivPhoto() const;

    // The first / next combination; whether one was reached. The walk is an odometer: template,
    // album, participant, group photo (when the template loops them), participant's photo (when
    // it loops them), the last one fastest. An empty list counts as one pass without an entry.
    bool First();
    bool Next();
    // The number of combinations. Leaves the cursor where the walk ended and the placeholder list
    // as it was; callers run First before using the cursor again.
    int Count();
    // Whether the template list stands on its last entry.
    bool Eof() const { return FTmpList.Eof(); }

private:
    void TmpListChange();
    void GroupListChange();
    void IndivListChange();
    void PhotoListChange(TFilteredList& AList);
    void AfterFill(TFilteredList& AList);
    bool FlagOfCurrentTemplate(const QString& AName) const;
    // -1 for a column the table lacks, or without a table.
    int FieldIndex(const QString& AName) const;
    QString Field(int ARow, int AFieldIndex) const;
    void AddRowEntry(TFilteredList& AList, int ARow);
    // Empties AList, adds an entry for every row ATake(row) accepts, in table order, and ends as
    // every fill does.
    template <typename TTake> void FillFromRows(TFilteredList& AList, TTake ATake);

    TFilteredList FTmpList;
    TFilteredList FGroupList;
    TFilteredList FIndivList;
    TFilteredList FGroupPhotoList;
    TFilteredList FIndivPhotoList;
    TnStringList FPlaceholderList;
    int FUpdateCount = 0;
};
