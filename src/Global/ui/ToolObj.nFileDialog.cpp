/*
 * Drives an editor's file commands: it asks the user through the current dialog presenter, keeps
 * the current file as a name plus folder in both chooser records, and keeps a recent-files list
 * whose panel is built here. SetOpenFilename writes the open and save records together, so both
 * choosers start on the same file. Each state change ends in UpdateGUI, which the list also
 * reaches through OnChange. InitFileDialogs must run before Open or SaveAs, or the choosers get no
 * folder, filter or extension.
 */
#include "ToolObj.nFileDialog.h"

#include "Sys.DockLayout.h"
#include "ToolClass.nFile.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nMru.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

TnFileDialog::TnFileDialog()
    : FnDlg(std::make_unique<TnDlg>()), FMru(std::make_unique<TnMru>()),
      FLayoutMru(std::make_unique<QWidget>())
{
    // Any change of the recent files, including a removal after a selection check, refreshes the
    // buttons and the path label.
    FMru->OnChange = [this] { UpdateGUI(); };

    FLayoutMru->setObjectName(QStringLiteral("LayoutMru"));
    FLayoutMru->resize(480, 480);
    auto* dock = new TDockLayout(FLayoutMru.get());
    FListBoxMru = new QListWidget(FLayoutMru.get());
    FListBoxMru->setObjectName(QStringLiteral("ListBoxMru"));
    dock->AddWidget(FListBoxMru, TAlignLayout::Client, QMargins(8, 8, 8, 8));
    FLabelMru = new QLabel(FLayoutMru.get());
    FLabelMru->setObjectName(QStringLiteral("LabelMru"));
    FLabelMru->setTextFormat(Qt::PlainText);
    FLabelMru->setFixedHeight(24);
    dock->AddWidget(FLabelMru, TAlignLayout::Bottom, QMargins(8, 0, 8, 8));
    // Binding fills the list with the current entries; the list's selection check then writes the
    // selected path into FLabelMru.
    FMru->SetListBox(FListBoxMru);
    FMru->SetText(FLabelMru);

    FDialogTextDiscardChanges =
        QStringLiteral("Confirmation|Some changes are not saved. Do you really want to discard changes?");
    FDialogTextStartNew = QStringLiteral("Confirmation|Start new file?");
    UpdateGUI();
}

TnFileDialog::~TnFileDialog()
{
    // The list and label belong to FLayoutMru, so FMru lets go of them first. The resets then free
    // FMru and FnDlg before the panel, which is the reverse of the order in which the members
    // would be destroyed on their own.
    FMru->SetListBox(nullptr);
    FMru->SetText(nullptr);
    FMru.reset();
    FnDlg.reset();
    FLayoutMru.reset();
}

void TnFileDialog::InitButtons(QAbstractButton* ANewButton, QAbstractButton* AOpenButton,
                               QAbstractButton* AOpenMruButton, QAbstractButton* ASaveButton,
                               QAbstractButton* ASaveAsButton)
{
    // Held as QPointers, so a button destroyed elsewhere becomes null and UpdateGUI skips it;
    // nothing is refreshed until the next UpdateGUI.
    FNewButton = ANewButton;
    FOpenButton = AOpenButton;
    FOpenMruButton = AOpenMruButton;
    FSaveButton = ASaveButton;
    FSaveAsButton = ASaveAsButton;
}

void TnFileDialog::InitFileDialogs(const QString& ATitleOpenDialog, const QString& ATitleSaveDialog,
                                   const QString& ADefaultFoldername, const QString& AFileTypeCaption,
                                   const QString& AFileExt)
{
    FOpenDialog.Title = ATitleOpenDialog;
    FOpenDialog.InitialDir = nPath::GetSharedDocumentsPath() + ADefaultFoldername;
    // AFileExt is joined after "*", so ".Tessora" with the caption "Layout file" gives "Layout
    // file|*.Tessora".
    FOpenDialog.Filter = AFileTypeCaption + QStringLiteral("|*") + AFileExt;
    FOpenDialog.DefaultExt = AFileExt;
    FOpenDialog.FileMustExist = true;

    FSaveDialog.Title = ATitleSaveDialog;
    FSaveDialog.InitialDir = FOpenDialog.InitialDir;
    FSaveDialog.Filter = FOpenDialog.Filter;
    FSaveDialog.DefaultExt = FOpenDialog.DefaultExt;
    FSaveDialog.PromptOverwrite = true;
}

void TnFileDialog::InitDialogTexts(const QString& ADialogTextDiscardChanges,
                                   const QString& ADialogTextStartNew)
{
    FDialogTextDiscardChanges = ADialogTextDiscardChanges;
    FDialogTextStartNew = ADialogTextStartNew;
}

void TnFileDialog::InitStyle(const TnDlgEx* ADlg)
{
    FnDlg->AssignStyle(ADlg);
}

bool TnFileDialog::ConfirmDiscardChanges()
{
    if (!FIsModified) return true;
    // Only the click on "Discard" throws the work away; Escape and the window's frame answer
    // like "Don't discard".
    FnDlg->Msg(FDialogTextDiscardChanges)
        .ButtonCancel(QStringLiteral("Discard"))
        .ButtonOK(QStringLiteral("Don't discard"))
        .EscapeResult(mrOk);
    // "Discard" sits on the Cancel button, so mrCancel is the only result that gives true.
    return FnDlg->ShowMr() == mrCancel;
}

bool TnFileDialog::New()
{
    // Short-circuit order: a "No" to starting anew skips the discard question entirely.
    if (!FnDlg->MsgYesNo(FDialogTextStartNew).Show() || !ConfirmDiscardChanges()) return false;
    ClearFilename();
    return true;
}

bool TnFileDialog::Open()
{
    if (!ConfirmDiscardChanges()) return false;
    QString path = OpenFilename();
    if (!DlgPresenter().ChooseOpenFile(FOpenDialog, path)) return false;
    // The chosen path is split into name and folder for both records; the recent list gets the
    // recombined path.
    SetOpenFilename(path);
    FMru->AddToTop(OpenFilename());
    UpdateGUI();
    return true;
}

bool TnFileDialog::OpenSelectedMru()
{
    const int index = FMru->SelectedIndex();
    // The discard question comes only once a selected entry exists; the file's existence is not
    // checked here, only by UpdateGUI's enabling.
    if (!FMru->ListBox() || index < 0 || !ConfirmDiscardChanges()) return false;
    const QString path = FMru->Data(index);
    SetOpenFilename(path);
    FMru->AddToTop(path);
    UpdateGUI();
    return true;
}

bool TnFileDialog::SaveAs(const std::function<bool(const QString& AFileName)>& AWrite)
{
    // Starts on the same file as OpenFilename, since SetOpenFilename writes both records.
    QString path = SaveFilename();
    if (!DlgPresenter().ChooseSaveFile(FSaveDialog, path)) return false;
    // A name that was never written would offer "Save" for a file that does not exist, and the
    // recent-files list would ask to remove it.
    if (!AWrite(path)) return false;
    SetOpenFilename(path);
    FMru->AddToTop(SaveFilename());
    UpdateGUI();
    return true;
}

QString TnFileDialog::ShowMruDialog()
{
    QString result;
    // The recent-files panel becomes the message's content, so its list and label appear inside
    // the OK/Cancel dialog.
    FnDlg->MsgCancelOK(QStringLiteral("Select|")).Embed(FLayoutMru.get(), 1, 1, 1, 1);
    if (FnDlg->Show()) {
        const int index = FMru->SelectedIndex();
        if (index >= 0) {
            result = FMru->Data(index);
            SetOpenFilename(result);
            FMru->AddToTop(result);
        }
    }
    // Runs on cancel too, since the selection and the entries may have changed inside the dialog.
    UpdateGUI();
    return result;
}

void TnFileDialog::AddToMru()
{
    FMru->AddToTop(OpenFilename());
    UpdateGUI();
}

void TnFileDialog::ClearFilename()
{
    SetOpenFilename(QString());
    UpdateGUI();
}

void TnFileDialog::UpdateGUI()
{
    if (FNewButton) FNewButton->setEnabled(true);
    if (FOpenButton) FOpenButton->setEnabled(true);
    // An unnamed document can only be saved through Save as, so Save needs both a change and a
    // name.
    if (FSaveButton) FSaveButton->setEnabled(FIsModified && !FOpenDialog.FileName.isEmpty());
    const int index = FMru->SelectedIndex();
    // Left untouched while no list is bound; the Save as button is never changed here.
    if (FMru->ListBox() && FOpenMruButton)
        FOpenMruButton->setEnabled(index >= 0 && nFile::FileExists(FMru->Data(index)));
    if (FTextMruFile) FTextMruFile->setText(index >= 0 ? FMru->Data(index) : QString());
}

QString TnFileDialog::OpenFilename() const
{
    if (FOpenDialog.FileName.isEmpty()) return QString();
    return nPath::Combine(FOpenDialog.InitialDir, FOpenDialog.FileName);
}

void TnFileDialog::SetOpenFilename(const QString& AValue)
{
    for (TnFileChoice* dialog : {&FOpenDialog, &FSaveDialog}) {
        dialog->FileName = nPath::ExtractFileName(AValue);
        // The folder is kept for an empty value, so the choosers reopen in the last folder used.
        if (!AValue.isEmpty()) dialog->InitialDir = nPath::ExtractFilePath(AValue, true);
    }
}

QString TnFileDialog::OpenFilenameNoPath() const
{
    return FOpenDialog.FileName;
}

QString TnFileDialog::SaveFilename() const
{
    if (FSaveDialog.FileName.isEmpty()) return QString();
    return nPath::Combine(FSaveDialog.InitialDir, FSaveDialog.FileName);
}

void TnFileDialog::SetIsModified(bool AValue)
{
    FIsModified = AValue;
    UpdateGUI();
}

QAbstractButton* TnFileDialog::NewButton() const
{
    return FNewButton;
}

QAbstractButton* TnFileDialog::OpenButton() const
{
    return FOpenButton;
}

QAbstractButton* TnFileDialog::OpenMruButton() const
{
    return FOpenMruButton;
}

QAbstractButton* TnFileDialog::SaveButton() const
{
    return FSaveButton;
}

QAbstractButton* TnFileDialog::SaveAsButton() const
{
    return FSaveAsButton;
}

QLabel* TnFileDialog::TextMruFile() const
{
    return FTextMruFile;
}

void TnFileDialog::SetTextMruFile(QLabel* AValue)
{
    FTextMruFile = AValue;
}
