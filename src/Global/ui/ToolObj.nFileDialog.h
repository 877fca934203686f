#pragma once
// The controller behind an editor's New, Open, Open recent, Save and Save as commands. It asks
// for files (through the dialog presenter), keeps the recent-files list with its selection
// panel, confirms before unsaved changes are dropped and enables the five command buttons. It
// never reads or writes the document: it only tells the editor which file to load or write.

#include "ToolObj.nDlgPresenter.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QListWidget;
class QWidget;
class TnDlg;
class TnDlgEx;
class TnMru;

class TnFileDialog
{
public:
    TnFileDialog();
    ~TnFileDialog();
    TnFileDialog(const TnFileDialog&) = delete;
    TnFileDialog& operator=(const TnFileDialog&) = delete;

    // Registers the buttons whose enabling UpdateGUI manages (any may be null).
    void InitButtons(QAbstractButton* ANewButton, QAbstractButton* AOpenButton,
                     QAbstractButton* AOpenMruButton, QAbstractButton* ASaveButton,
                     QAbstractButton* ASaveAsButton);
    // Both choosers start in the folder ADefaultFoldername of the public Documents folder and
    // show the files of type AFileExt (".Tessora") under AFileTypeCaption; opening needs an
    // existing file, saving over one asks first.
    void InitFileDialogs(const QString& ATitleOpenDialog, const QString& ATitleSaveDialog,
                         const QString& ADefaultFoldername, const QString& AFileTypeCaption,
                         const QString& AFileExt);
    void InitDialogTexts(const QString& ADialogTextDiscardChanges, const QString& ADialogTextStartNew);
    // The own dialog helper takes the style of ADlg.
    void InitStyle(const TnDlgEx* ADlg);

    // True when nothing is modified or the user clicked "Discard". Escape, closing the window
    // and "Don't discard" (the default button) keep the changes.
    bool ConfirmDiscardChanges();
    // Asks whether to start a new file, then ConfirmDiscardChanges; when both agree the file
    // name is cleared and the result is true.
    bool New();
    // ConfirmDiscardChanges, then the open chooser; true when a file was chosen (it becomes
    // OpenFilename and the top of the recent files).
    bool Open();
    // The entry selected in the recent-files list, after ConfirmDiscardChanges.
    bool OpenSelectedMru();
    // The save chooser (no discard question), then AWrite with the chosen file. Only a file that
    // AWrite wrote (it returns true) becomes OpenFilename and the top of the recent files; a
    // failed write leaves both as they were. True when the file was written.
    bool SaveAs(const std::function<bool(const QString& AFileName)>& AWrite);
    // The recent-files panel in an OK/Cancel dialog; the chosen entry's path (it becomes
    // OpenFilename and the top of the list), or "" when cancelled or nothing was selected.
    QString ShowMruDialog();
    // Puts OpenFilename on top of the recent files.
    void AddToMru();
    void ClearFilename();
    // New and Open always enabled; Save when modified and named; Open recent when the selected
    // recent entry's file exists.
    void UpdateGUI();

    // The current file: both choosers start in its folder with its name. Writing "" forgets the
    // name (the choosers keep their folder).
    QString OpenFilename() const;
    void SetOpenFilename(const QString& AValue);
    QString OpenFilenameNoPath() const;
    QString SaveFilename() const;

    bool IsModified() const { return FIsModified; }
    void SetIsModified(bool AValue);

    TnFileChoice& OpenDialog() { return FOpenDialog; }
    TnFileChoice& SaveDialog() { return FSaveDialog; }
    TnMru& Mru() { return *FMru; }
    // The selection panel of ShowMruDialog (480 x 480, no parent while not shown).
    QWidget* LayoutMru() const { return FLayoutMru.get(); }
    QListWidget* ListBoxMru() const { return FListBoxMru; }

    QAbstractButton* NewButton() const;
    QAbstractButton* OpenButton() const;
    QAbstractButton* OpenMruButton() const;
    QAbstractButton* SaveButton() const;
    QAbstractButton* SaveAsButton() const;
    // A label that shows the selected recent entry's path (none by default).
    QLabel* TextMruFile() const;
    void SetTextMruFile(QLabel* AValue);

    QString DialogTextDiscardChanges() const { return FDialogTextDiscardChanges; }
    void SetDialogTextDiscardChanges(const QString& AValue) { FDialogTextDiscardChanges = AValue; }
    QString DialogTextStartNew() const { return FDialogTextStartNew; }
    void SetDialogTextStartNew(const QString& AValue) { FDialogTextStartNew = AValue; }
    QString DialogTextMruFileDoesNotExist() const { return FDialogTextMruFileDoesNotExist; }
    void SetDialogTextMruFileDoesNotExist(const QString& AValue) { FDialogTextMruFileDoesNotExist = AValue; }

private:
    TnFileChoice FOpenDialog;
    TnFileChoice FSaveDialog;
    std::unique_ptr<TnDlg> FnDlg;
    std::unique_ptr<TnMru> FMru;
    std::unique_ptr<QWidget> FLayoutMru;
    QListWidget* FListBoxMru = nullptr; // owned by FLayoutMru
    QLabel* FLabelMru = nullptr;        // owned by FLayoutMru
    QPointer<QAbstractButton> FNewButton, FOpenButton, FOpenMruButton, FSaveButton, FSaveAsButton;
    QPointer<QLabel> FTextMruFile;
    bool FIsModified = false;
    QString FDialogTextDiscardChanges;
    QString FDialogTextStartNew;
    QString FDialogTextMruFileDoesNotExist;
};
