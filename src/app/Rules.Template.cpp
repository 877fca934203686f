/*
 * Holds the template screen's rules: the three choice lists, the mapping between a template item
 * and the screen's controls, the help text, and the decision whether a chosen layout file must be
 * copied into the job folder. It also loads a layout into a document tree and builds the screen's
 * message texts. ToControls and FromControls are a round trip for values that appear in the lists.
 * CopyNeeded first asks IsSameFile, then whether the target exists, and only then compares bytes.
 */
#include "Rules.Template.h"

#include "Obj.DocTree.h"
#include "Obj.MatJob.h"
#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"

#include <QFile>
#include <QFileInfo>

bool TTemplateControls::operator==(const TTemplateControls& AOther) const
{
    return Album == AOther.Album && Format == AOther.Format && ImageType == AOther.ImageType &&
           Composite == AOther.Composite && LoopGroup == AOther.LoopGroup && LoopIndiv == AOther.LoopIndiv;
}

// The list order is the combo order: each index stored in TTemplateControls is a position in one
// of these lists.
const QStringList& TTemplateRules::Formats()
{
    static const QStringList items{QStringLiteral(".jpg"), QStringLiteral(".png")};
    return items;
}

const QStringList& TTemplateRules::ImageTypes()
{
    static const QStringList items{QStringLiteral("individual"), QStringLiteral("group")};
    return items;
}

const QStringList& TTemplateRules::CompositeItems()
{
    // Index 0 means composite. ToControls and FromControls both map OutputIsComposite true to 0.
    static const QStringList items{QStringLiteral("Rodozorizo"), QStringLiteral("Non Rodozorizo")};
    return items;
}

// The lookup ignores letter case. Text not in the list, including empty text, falls back to index
// 0, so an unknown stored format shows as ".jpg".
int TTemplateRules::ItemIndex(const QStringList& AItems, const QString& AText)
{
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].compare(AText, Qt::CaseInsensitive) == 0) return i;
    return 0;
}

TTemplateControls TTemplateRules::ToControls(const TTmpItem& AItem)
{
    TTemplateControls controls;
    controls.Album = AItem.OutputAlbumName;
    controls.Format = ItemIndex(Formats(), AItem.OutputFormat);
    controls.ImageType = ItemIndex(ImageTypes(), AItem.OutputImageType);
    controls.Composite = AItem.OutputIsComposite ? 0 : 1;
    controls.LoopGroup = AItem.LoopGroupPhoto;
    controls.LoopIndiv = AItem.LoopIndivPhoto;
    return controls;
}

void TTemplateRules::FromControls(const TTemplateControls& AControls, TTmpItem& AItem)
{
    // An empty album field stores DefaultAlbumName rather than an empty name.
    AItem.OutputAlbumName = AControls.Album.isEmpty() ? DefaultAlbumName : AControls.Album;
    // QStringList::value returns the default for an index out of range, so a combo with no
    // selection (-1) stores the first item.
    AItem.OutputFormat = Formats().value(AControls.Format, Formats().first());
    AItem.OutputImageType = ImageTypes().value(AControls.ImageType, ImageTypes().first());
    AItem.OutputIsComposite = AControls.Composite == 0;
    AItem.LoopGroupPhoto = AControls.LoopGroup;
    AItem.LoopIndivPhoto = AControls.LoopIndiv;
}

QString TTemplateRules::HelpText()
{
    // Each entry is "<H>" heading "</H><T>" body "</T><BR>"; the last has two bodies and no
    // final line break.
    static const char* const entries[][3] = {
        {"Album name", "Used as export album name if \"Template Album\" is selected in export screen.",
         nullptr},
        {"Format",
         "Ouput file format, \".jpg\" normally used. \".png\" is only used for output images with "
         "transparent "
         "areas.",
         nullptr},
        {"Image type",
         "Default setting is \"individual\". Setting to \"group\" will create output files as group photos "
         "without access code.",
         nullptr},
        {"Rodozorizo",
         "Default setting is \"Rodozorizo\". Setting to \"Non Rodozorizo\" will not trigger the Rodozorizo "
         "tagging option in gotphoto shop for the uploaded images.",
         nullptr},
        {"Image loops",
         "If placeholder [IndivPhotoLoop] is used in the template, the appropriate image loop checkboxes "
         "<U>must</U> be checked.",
         "Same for [GroupPhotoLoop]."},
    };
    QString text;
    // Every entry after the first starts with a line break. The inner loop stops at the first
    // nullptr or after two bodies.
    for (const auto& entry : entries) {
        if (!text.isEmpty()) text += QStringLiteral("<BR>");
        text += QStringLiteral("<H>") + QLatin1String(entry[0]) + QStringLiteral("</H>");
        for (int body = 1; body < 3 && entry[body]; ++body)
            text += QStringLiteral("<T>") + QLatin1String(entry[body]) + QStringLiteral("</T>");
    }
    // The placeholder tags are replaced only after the whole text is built. Headings become bold
    // grey, and bodies become white, each closed with a line break.
    text = nStr::ReplaceText(text, QStringLiteral("<H>"),
                             QStringLiteral("<B><FONT size=\"12\" color=\"#909090\">"));
    text = nStr::ReplaceText(text, QStringLiteral("</H>"), QStringLiteral("</B></FONT><BR>"));
    text = nStr::ReplaceText(text, QStringLiteral("<T>"),
                             QStringLiteral("</FONT><FONT size=\"12\" color=\"#FFFFFF\">"));
    return nStr::ReplaceText(text, QStringLiteral("</T>"), QStringLiteral("</FONT><BR>"));
}

QString TTemplateRules::Target(const QString& AFolderJob, const QString& AChosenFile)
{
    // Keeps the chosen file's name but puts it in the job folder; this is the copy target.
    return nPath::ChangeFilePath(AChosenFile, AFolderJob);
}

bool TTemplateRules::IsSameFile(const QString& AFileName1, const QString& AFileName2)
{
    // canonicalFilePath resolves links and "." or ".." parts, and it is empty for a file that does
    // not exist, so a missing file never counts as the same as another.
    const QString canonical1 = QFileInfo(AFileName1).canonicalFilePath();
    const QString canonical2 = QFileInfo(AFileName2).canonicalFilePath();
    if (canonical1.isEmpty() || canonical2.isEmpty()) return false;
#ifdef Q_OS_WIN
    // On Windows, file names ignore letter case, so two paths that differ only in case name one
    // file.
    return canonical1.compare(canonical2, Qt::CaseInsensitive) == 0;
#else
    return canonical1 == canonical2;
#endif
}

namespace {
// Whether both files hold the same bytes; false when either cannot be read.
bool SameBytes(const QString& AFileName1, const QString& AFileName2)
{
    QFile file1(AFileName1);
    QFile file2(AFileName2);
    if (!file1.open(QIODevice::ReadOnly) || !file2.open(QIODevice::ReadOnly)) return false;
    // Different sizes settle the question without reading.
    if (file1.size() != file2.size()) return false;
    while (!file1.atEnd()) {
        // Reads file1 in chunks of 1 << 20 bytes and asks file2 for exactly as many bytes. A short
        // or different read from file2 means the files differ. An empty chunk before the end
        // counts as a read failure.
        const QByteArray chunk = file1.read(1 << 20);
        if (chunk.isEmpty() || file2.read(chunk.size()) != chunk) return false;
    }
    return true;
}
} // namespace

TTemplateRules::TCopy TTemplateRules::CopyNeeded(const QString& AChosenFile, const QString& ATarget)
{
    // The order matters: when the chosen file is the target itself, by the same path or through a
    // link, no copy is needed. That is settled before existence is tested.
    if (IsSameFile(AChosenFile, ATarget)) return TCopy::None;
    if (!QFileInfo::exists(ATarget)) return TCopy::New;
    // An existing target gives Same when its bytes equal the chosen file's. It gives Replace
    // otherwise, and also when either file cannot be read.
    return SameBytes(AChosenFile, ATarget) ? TCopy::Same : TCopy::Replace;
}

bool TTemplateRules::LoadLayout(TDocTree& ADoc, const QString& AFileName, QString* AReason)
{
    QString reason;
    bool read = false;
    // A missing path or a folder is refused before LoadFromFile, with a reason of its own.
    if (!QFileInfo(AFileName).isFile()) {
        reason = QStringLiteral("The file does not exist.");
    } else {
        try {
            read = ADoc.LoadFromFile(AFileName, &reason);
        } catch (const Exception& AError) {
            reason = AError.Message();
        }
    }
    // On failure the document is reset to one new page, so it never keeps a half-loaded layout.
    // The undo history is cleared either way, so undo cannot step back into the previous document.
    if (!read) ADoc.ClearWithNewPage();
    ADoc.ResetUndo();
    // AReason may be null when the caller needs no reason.
    if (AReason) *AReason = reason;
    return read;
}

QString TemplateTexts::NotALayoutToAdd(const QString& AFileName)
{
    return QStringLiteral("Problem|\"%1\" is not a readable layout file. <BR><BR>The template was not added.")
        .arg(AFileName);
}

QString TemplateTexts::ReplaceQuestion(const QString& AFileName)
{
    return QStringLiteral(
               "Confirmation|The job folder already contains a different file \"%1\". <BR><BR>Do you "
               "want to replace it?")
        .arg(AFileName);
}

QString TemplateTexts::CopyFailed(const QString& ATarget, const QString& AReason)
{
    return QStringLiteral("Problem|Copying the template to \"%1\" failed. <BR><BR>%2").arg(ATarget, AReason);
}

QString TemplateTexts::NotALayout(const QString& AFileName)
{
    return QStringLiteral("Problem|\"%1\" is not a readable layout file.").arg(AFileName);
}

QString TemplateTexts::CannotEdit(const QString& AFileName, const QString& AReason)
{
    return QStringLiteral(
               "Problem|\"%1\" is not a readable layout file. <BR><BR>%2<BR><BR>Nothing was opened "
               "for editing.")
        .arg(AFileName, AReason);
}

QString TemplateTexts::SaveFailed(const QString& AFileName, const QString& AReason)
{
    // An empty reason leaves its paragraph out. Example: "a.x" with no reason gives "Writing "a.x"
    // failed. <BR><BR>The changes were not saved.". Otherwise the reason is passed through
    // ReasonWithoutFileName with the file name, and a blank line follows it.
    const QString why = AReason.isEmpty()
                            ? QString()
                            : ReasonWithoutFileName(AReason, AFileName) + QStringLiteral("<BR><BR>");
    return QStringLiteral("Problem|Writing \"%1\" failed. <BR><BR>%2The changes were not saved.")
        .arg(AFileName, why);
}
