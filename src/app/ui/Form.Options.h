#pragma once
// The settings dialog behind "Application settings...": JPEG quality, working folder, external
// photo editor, shown through the shared dialog helper (Cancel, OK). Writing the options file and
// re-reading the job list after OK are the caller's (TFormMain::ActionOptionsExecute).

#include <QObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QSpinBox;

class TFormOptions : public QObject
{
public:
    explicit TFormOptions(QObject* AParent = nullptr);
    ~TFormOptions() override;
    TFormOptions(const TFormOptions&) = delete;
    TFormOptions& operator=(const TFormOptions&) = delete;

    // The dialog's content (objectName "LayoutForm").
    QWidget* LayoutForm() const { return FLayoutForm; }

    // Shows the settings from the options store; OK writes the controls back into the store
    // (Cancel stores nothing). True for OK; false at once while the dialog is already showing.
    bool ShowDialog();

    // Handlers: the folder browser / the program chooser; a confirmed choice replaces the shown one.
    void ButtonFolderMainSelectClick();
    void ButtonPhotoEditorSelectClick();

private:
    void BuildControls();

    QPointer<QWidget> FLayoutForm;
    QLabel* FLabelFolderMain = nullptr;
    QLabel* FLabelPhotoEditor = nullptr;
    QSpinBox* FSpinBoxQuality = nullptr;
};
