#pragma once
// The rules of the template screen apart from its widgets: the choice lists of a template's
// output settings and how an entry maps onto the controls and back, the help text, what adding a
// layout file has to copy, the quiet load of a layout file, and the screen's texts.

#include <QString>
#include <QStringList>
#include <cstdint>

class TDocTree;
class TTmpItem;

// The output settings as the controls show them.
struct TTemplateControls
{
    QString Album;     // the album name edit
    int Format = 0;    // index into TemplateFormats()
    int ImageType = 0; // index into TemplateImageTypes()
    int Composite = 0; // index into TemplateCompositeItems(): 0 "Rodozorizo", 1 "Non Rodozorizo"
    bool LoopGroup = false;
    bool LoopIndiv = false;

    bool operator==(const TTemplateControls& AOther) const;
};

class TTemplateRules
{
public:
    // The choice lists, first item the default.
    static const QStringList& Formats();        // ".jpg", ".png"
    static const QStringList& ImageTypes();     // "individual", "group"
    static const QStringList& CompositeItems(); // "Rodozorizo", "Non Rodozorizo"
    // What an empty album name is stored as.
    static inline const QString DefaultAlbumName = QStringLiteral("VemitraAlbum");

    // The controls for an entry: a stored format or image type that is not in its list (letter
    // case ignored) shows the first item.
    static TTemplateControls ToControls(const TTmpItem& AItem);
    // Writes every control into the entry; an empty album is stored as DefaultAlbumName.
    static void FromControls(const TTemplateControls& AControls, TTmpItem& AItem);
    // The index of AText in AItems, letter case ignored; 0 when it is not there.
    static int ItemIndex(const QStringList& AItems, const QString& AText);

    // The help text beside the settings, in the HTML label's mark-up.
    static QString HelpText();

    // --- Adding a layout file to the job.
    // The file's copy in the job folder.
    static QString Target(const QString& AFolderJob, const QString& AChosenFile);
    // Whether both names lead to the same existing file (links and "." / ".." resolved; letter
    // case counts except on Windows).
    static bool IsSameFile(const QString& AFileName1, const QString& AFileName2);
    enum class TCopy : uint8_t {
        None,    // the chosen file is the job folder's copy: used as it is
        New,     // no file of that name in the job folder yet
        Same,    // the job folder holds a file of that name with the same bytes: nothing to copy
        Replace, // the job folder holds a different file of that name: ask before replacing it
    };
    static TCopy CopyNeeded(const QString& AChosenFile, const QString& ATarget);

    // Loads the layout file into ADoc without any message of its own: false, with the reason,
    // for a file that is missing, cannot be opened or holds no readable layout; ADoc is then a
    // new page. Either way ADoc's undo history starts afresh.
    static bool LoadLayout(TDocTree& ADoc, const QString& AFileName, QString* AReason = nullptr);
};

// The screen's texts ("Title|Message", "<BR>" breaks a line).
namespace TemplateTexts {
inline const QString AddTitle = QStringLiteral("Add template layout file");
inline const QString AddFilter = QStringLiteral("Tessora files (*.Tessora)|*.Tessora");
inline const QString AddDefaultExt = QStringLiteral(".Tessora");
inline const QString DoubleTemplate =
    QStringLiteral("Double template|The selected template name already exists in job. ");
inline const QString CopyQuestion =
    QStringLiteral("Confirmation|A copy of the selected template file will be created in the job folder. "
                   "<BR><BR>Do you want to continue?");
inline const QString RemoveQuestion =
    QStringLiteral("Confirmation|Do you really want to remove the selected template from job?");
// The designer dialog of "Edit selected template..." and its buttons.
inline const QString EditDialog = QStringLiteral("Pramolith");
inline const QString EditSave = QStringLiteral("Save changes and close");
inline const QString EditDiscard = QStringLiteral("Discard changes and close");
QString NotALayoutToAdd(const QString& AFileName);
QString ReplaceQuestion(const QString& AFileName);
QString CopyFailed(const QString& ATarget, const QString& AReason);
QString NotALayout(const QString& AFileName);
QString CannotEdit(const QString& AFileName, const QString& AReason);
QString SaveFailed(const QString& AFileName, const QString& AReason);
} // namespace TemplateTexts
