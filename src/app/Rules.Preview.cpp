/*
 * Puts the preview screen's decisions into stateless functions of their inputs. They give the row
 * text and caption of each of the five lists, read a template's loop flags, and map the editing
 * toggle and the hidden edit levels to document edit modes. They also decide whether the CSV
 * dialog may close, check what keeps the external photo editor from starting, and build the
 * message texts that name a file.
 */
#include "Rules.Preview.h"

#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"

bool TPreviewEditToggle::operator==(const TPreviewEditToggle& AOther) const
{
    return Text == AOther.Text && Mode == AOther.Mode && EditButtonsVisible == AOther.EditButtonsVisible;
}

QString TPreviewRules::GridText(TPreviewGrid AGrid, const TFilteredItem& AItem)
{
    // Each list entry carries its fields as name-value pairs, read here by key.
    const TnStringList& values = AItem.NameValues;
    switch (AGrid) {
    case TPreviewGrid::Tmp:
        return nPath::ExtractFileNameWithoutExt(values.GetValue(TTmpItem::KeyFilename));
    case TPreviewGrid::Group:
        return values.GetValue(QStringLiteral("album"));
    case TPreviewGrid::Indiv: {
        // When both name parts are empty, the access code takes their place, so an individual
        // still gets a row text.
        const QString name = nStr::Concat(values.GetValue(QStringLiteral("Lastname")),
                                          values.GetValue(QStringLiteral("Firstname")), QStringLiteral(", "));
        return name.isEmpty() ? values.GetValue(QStringLiteral("Access Code")) : name;
    }
    // Both photo lists leave the switch and use the "Photo" value after it. That value also serves
    // any value outside the enum.
    case TPreviewGrid::GroupPhoto:
    case TPreviewGrid::IndivPhoto:
        break;
    }
    return values.GetValue(QStringLiteral("Photo"));
}

QString TPreviewRules::GridCaption(TPreviewGrid AGrid)
{
    switch (AGrid) {
    case TPreviewGrid::Tmp:
        return QStringLiteral("Templates");
    case TPreviewGrid::Group:
        return QStringLiteral("Albums");
    case TPreviewGrid::Indiv:
        return QStringLiteral("Individuals");
    case TPreviewGrid::GroupPhoto:
        return QStringLiteral("Group photos");
    case TPreviewGrid::IndivPhoto:
        // IndivPhoto and any value outside the enum get the caption after the switch.
        break;
    }
    return QStringLiteral("Individual photos");
}

bool TPreviewRules::LoopFlag(const TFilteredItem& ATemplate, const QString& AKey)
{
    // Because of the &&, a failed parse always reads as false. Only text that parses as true gives
    // true.
    bool value = false;
    return nStr::TryStrToBool(ATemplate.NameValues.GetValue(AKey), value) && value;
}

TPreviewEditToggle TPreviewRules::EditToggle(bool APressed, const QString& AFirstParam)
{
    // The released state ignores the first parameter: it always gives the zoomable preview with
    // the correction buttons hidden.
    if (!APressed) return {QStringLiteral("Enable editing"), TDocEditMode::PreviewWithZoom, false};
    // Only a first parameter exactly equal to FullEditParam opens the full designer. Any other
    // parameter, including an empty one, gets the property panel.
    return {QStringLiteral("Disable editing"),
            AFirstParam == FullEditParam ? TDocEditMode::Full : TDocEditMode::SimpleWithProperties, true};
}

const QStringList& TPreviewRules::EditLevels()
{
    static const QStringList levels{QStringLiteral("No edit"), QStringLiteral("Move and resize"),
                                    QStringLiteral("Edit properties")};
    return levels;
}

// AIndex is a row of EditLevels(), so the two must keep the same order. Example: 2 ("Edit
// properties") gives SimpleWithProperties, while -1 or 3 give PreviewWithZoom.
TDocEditMode TPreviewRules::EditLevelMode(int AIndex)
{
    switch (AIndex) {
    case 1:
        return TDocEditMode::SimpleWithMoveAndResize;
    case 2:
        return TDocEditMode::SimpleWithProperties;
    default:
        return TDocEditMode::PreviewWithZoom;
    }
}

TCsvDialogClose TPreviewRules::CsvDialogClose(TCsvDialogAsk AAsk, bool AModified)
{
    // Discard always closes, and an unmodified table closes whatever the ask, so nothing is
    // written without a change. Example: Leave with AModified true gives StayOpen, and Save with
    // AModified true gives Save.
    if (AAsk == TCsvDialogAsk::Discard || !AModified) return TCsvDialogClose::Close;
    return AAsk == TCsvDialogAsk::Save ? TCsvDialogClose::Save : TCsvDialogClose::StayOpen;
}

QString TPreviewRules::ExternalEditorProblem(const QString& AEditor, const QString& APhoto)
{
    // The checks run in a fixed order: editor set, editor exists, photo exists. Only the first
    // problem found is reported. An editor path made only of blanks counts as not set.
    if (AEditor.trimmed().isEmpty()) return PreviewTexts::NoPhotoEditor;
    if (!nFile::FileExists(AEditor)) return PreviewTexts::PhotoEditorNotFound(AEditor);
    if (!nFile::FileExists(APhoto)) return PreviewTexts::PhotoNotFound(APhoto);
    // A null string means the editor can start.
    return QString();
}

QString PreviewTexts::CsvChangedOutside(const QString& AFileName)
{
    return QStringLiteral("Confirmation|\"%1\" was changed outside Vemitra since the editor opened.<BR><BR>"
                          "Replace it with the editor's table?")
        .arg(AFileName);
}

QString PreviewTexts::OutputNoLongerInTable(const QString& AFileName)
{
    return QStringLiteral("Problem|\"%1\" was changed outside Vemitra, and the output shown is no longer in "
                          "it.<BR><BR>Nothing was saved. The preview shows the table as it is now.")
        .arg(AFileName);
}

QString PreviewTexts::CsvWriteFailed(const QString& AFileName)
{
    return QStringLiteral("Problem|Writing \"%1\" failed. <BR><BR>The csv data were not saved.")
        .arg(AFileName);
}

QString PreviewTexts::PhotoEditorNotFound(const QString& AFileName)
{
    return QStringLiteral("Problem|The photo editor \"%1\" was not found.").arg(AFileName);
}

QString PreviewTexts::PhotoNotFound(const QString& AFileName)
{
    return QStringLiteral("Problem|The photo \"%1\" was not found.").arg(AFileName);
}
