// The designer's commands: the file commands, the page settings, the item commands, undo and
// zoom. Every change of the document is followed by one undo snapshot; a document counts as
// saved, and its history is reset, only after a load or save that succeeded.
#include "Fmx.DocViewer.h"
#include "Fmx.nControlViewer.h"
#include "Form.DocEdit.Actions.h"
#include "Form.DocEdit.h"
#include "Form.DocPage.h"
#include "Form.DocProp.h"
#include "Obj.DocTree.h"
#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"
#include "ToolClass.nFile.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nFileDialog.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

void TFormDocEdit::UpdateGUI()
{
    // A host that was freed with the designer's widgets in it took the buttons along.
    if (!FLayoutDocEdit) return;
    const TDocEditCommandStates states = DocEditCommandStates(FDocTree);
    FnFileDialog->SetIsModified(states.IsModified || (FFormDocProp && FFormDocProp->IsTyping()));
    // The controller enables the file buttons; their actions follow, so that a click on a
    // disabled button and the action itself agree.
    for (QToolButton* button : {FActions->ButtonFileNew, FActions->ButtonFileOpen, FActions->ButtonFileOpenRecent,
                                FActions->ButtonFileSave, FActions->ButtonFileSaveAs})
        button->defaultAction()->setEnabled(button->isEnabled());
    FActions->ActionLayerDelete->setEnabled(states.Delete);
    FActions->ActionUndo->setEnabled(states.Undo);
    FActions->ActionRedo->setEnabled(states.Redo);
}

void TFormDocEdit::ShowError(const QString& AText)
{
    FDlg->MsgOK(AText).Show();
}

// ---------------------------------------------------------------------------------------------
// File commands

void TFormDocEdit::ActionFileNewExecute()
{
    // The discard question asks about the document as it is now, not at the last refresh.
    UpdateGUI();
    if (FnFileDialog->ConfirmDiscardChanges()) DocProperties(true);
    UpdateGUI();
}

void TFormDocEdit::ActionFileOpenExecute()
{
    UpdateGUI();
    if (FDocTree && FnFileDialog->Open()) LoadLayout(FnFileDialog->OpenFilename());
    UpdateGUI();
}

void TFormDocEdit::ActionFileOpenRecentExecute()
{
    UpdateGUI();
    if (!FDocTree || !FnFileDialog->ConfirmDiscardChanges()) return;
    const QString fileName = FnFileDialog->ShowMruDialog();
    if (!fileName.isEmpty()) LoadLayout(fileName);
    UpdateGUI();
}

void TFormDocEdit::LoadLayout(const QString& AFileName)
{
    QString reason;
    bool read = false;
    try {
        read = FDocTree->LoadFromFile(AFileName, &reason);
    } catch (const EFileError& e) {
        reason = e.Message();
    }
    FDocTree->ResetUndo();
    UpdateGUI();
    if (read) return;
    // The document is a new page now; with the name kept, Save would write it over the file.
    FnFileDialog->ClearFilename();
    UpdateGUI();
    ShowError(QStringLiteral("Error|The layout \"%1\" could not be opened.<BR>%2").arg(AFileName, reason));
}

void TFormDocEdit::ActionFileSaveExecute()
{
    if (FDocTree && !FnFileDialog->OpenFilename().isEmpty()) SaveLayout(FnFileDialog->SaveFilename());
    UpdateGUI();
}

void TFormDocEdit::ActionFileSaveAsExecute()
{
    if (FDocTree) FnFileDialog->SaveAs([this](const QString& AFileName) { return SaveLayout(AFileName); });
    UpdateGUI();
}

bool TFormDocEdit::SaveLayout(const QString& AFileName)
{
    bool saved = false;
    try {
        // A stream that could not be written is reported by the document itself.
        saved = FDocTree->SaveToFile(AFileName);
    } catch (const EFileError& e) {
        ShowError(
            QStringLiteral("Error|The layout \"%1\" could not be saved.<BR>%2").arg(AFileName, e.Message()));
    }
    // Only a layout that is on disk counts as saved; otherwise the changes stay undoable and the
    // document stays modified.
    if (saved) FDocTree->ResetUndo();
    return saved;
}

void TFormDocEdit::ActionFileSaveImage()
{
    TnFileChoice choice;
    choice.Title = QStringLiteral("Save Image");
    // Both letter cases, so that the chooser offers "card.jpg" and "CARD.JPG" where its filter is strict.
    choice.Filter =
        QStringLiteral("Jpeg Image (*.jpg)|*.jpg;*.jpeg;*.JPG;*.JPEG|Png Image (*.png)|*.png;*.PNG");
    choice.DefaultExt = QStringLiteral(".jpg");
    choice.PromptOverwrite = true;
    const QString layout = FnFileDialog->OpenFilename();
    choice.InitialDir =
        layout.isEmpty() ? FnFileDialog->SaveDialog().InitialDir : nPath::ExtractFilePath(layout, true);
    QString path;
    if (!DlgPresenter().ChooseSaveFile(choice, path)) return;

    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray format;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = "JPG";
    else if (suffix == QLatin1String("png"))
        format = "PNG";
    if (format.isEmpty()) {
        ShowError(QStringLiteral("Save Image|\"%1\" is no JPEG or PNG file name.").arg(path));
        return;
    }
    QImage image;
    if (!MakeScreenShot(image)) {
        ShowError(QStringLiteral("Save Image|The page cannot be rendered into a picture."));
        return;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (format == "JPG") writer.setQuality(JpegQuality);
        if (!writer.write(image)) bytes.clear();
    }
    QString error;
    if (bytes.isEmpty() || !WriteFileAtomic(path, bytes, &error))
        ShowError(
            QStringLiteral("Save Image|The picture \"%1\" could not be written.<BR>%2").arg(path, error));
}

// ---------------------------------------------------------------------------------------------
// Page settings

void TFormDocEdit::ActionDocPropertiesExecute()
{
    DocProperties(false);
}

void TFormDocEdit::DocProperties(bool ANew)
{
    if (!FDocTree) return;
    TDocItem* page = FDocTree->DocItems(FDocTree->Page());
    if (!page) return;
    TFormDocPage form;
    form.Init(FDocTree, FStyleBook, FButtonStyleLookup, FStyleBook.isEmpty());
    form.DocItem().SetAsStr(page->AsStr());
    if (!form.ShowDialog(true, DefaultPlaceholders)) return;
    if (ANew) {
        FDocTree->ClearWithNewPage();
        page = FDocTree->DocItems(FDocTree->Page());
        page->SetAsStr(form.DocItem().AsStr());
        FDocTree->ClientsUpdateItem(FDocTree->Page(), nullptr);
        FnFileDialog->ClearFilename();
        // The history starts with the chosen page: the first undo must not bring the old one back.
        FDocTree->ResetUndo();
    } else {
        const QRectF oldBounds = page->BoundsRect();
        page->SetAsStr(form.DocItem().AsStr());
        FDocTree->ClientsUpdateItem(FDocTree->Page(), nullptr);
        const QRectF newBounds = page->BoundsRect();
        if (form.RealignControls())
            FDocTree->AdjustToNewBounds(oldBounds, newBounds, {TEnumOption::SkipPage}, true);
        FDocTree->AddUndoSnapshot();
    }
    UpdateGUI();
}

// ---------------------------------------------------------------------------------------------
// Item commands

void TFormDocEdit::Cut()
{
    if (!FDocTree) return;
    FDocTree->ClipboardCutSelected();
    FDocTree->AddUndoSnapshot();
    UpdateGUI();
}

void TFormDocEdit::Copy()
{
    if (FDocTree) FDocTree->ClipboardCopySelected();
}

void TFormDocEdit::Paste()
{
    if (!FDocTree) return;
    FDocTree->ClipboardPaste();
    FDocTree->AddUndoSnapshot();
    UpdateGUI();
}

void TFormDocEdit::AddItem(int AKind)
{
    if (!FDocTree) return;
    FDocTree->DeSelectAll(true);
    FDocTree->InsertItem(TDocItemKind(AKind), true);
    FDocTree->AddUndoSnapshot();
    UpdateGUI();
}

void TFormDocEdit::Delete()
{
    if (!FDocTree) return;
    FDocTree->DeleteSelected();
    FDocTree->AddUndoSnapshot();
    FDocTree->SetFocusedItem(nullptr);
    UpdateGUI();
}

void TFormDocEdit::Align(int AMode)
{
    if (!FDocTree) return;
    FDocTree->AlignSelected(TEnumAlignMode(AMode));
    FDocTree->AddUndoSnapshot();
}

void TFormDocEdit::ZOrder(bool AFront)
{
    if (!FDocTree) return;
    if (AFront)
        FDocTree->ModifyItems({TEnumOption::EnumForward, TEnumOption::SelectedOnly},
                              TModifyClientOperation::BringToFront);
    else
        FDocTree->ModifyItems({TEnumOption::EnumReverse, TEnumOption::SelectedOnly},
                              TModifyClientOperation::SendToBack);
    FDocTree->AddUndoSnapshot();
}

void TFormDocEdit::UndoRedo(bool AUndo)
{
    if (!FDocTree) return;
    FActions->ActionUndo->setEnabled(false);
    FActions->ActionRedo->setEnabled(false);
    if (AUndo)
        FDocTree->Undo();
    else
        FDocTree->Redo();
    FActions->ActionUndo->setEnabled(FDocTree->CanUndo());
    FActions->ActionRedo->setEnabled(FDocTree->CanRedo());
}

// ---------------------------------------------------------------------------------------------
// Zoom

void TFormDocEdit::Zoom(double AFactor)
{
    TnControlViewer* viewer = FDocViewer->ControlViewer();
    if (!viewer) return;
    viewer->SetControlScale(float(double(viewer->ControlScale()) * AFactor));
}

void TFormDocEdit::ZoomFit()
{
    if (TnControlViewer* viewer = FDocViewer->ControlViewer()) viewer->BestFit(true);
}
