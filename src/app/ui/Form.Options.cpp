/*
 * Builds the settings dialog's content once, in the constructor: three rows (working folder, JPEG
 * quality, photo editor), each with a caption column 160 wide followed by its controls, and a note
 * under two of them. ShowDialog fills the controls from the options store, embeds the content in
 * the shared dialog helper and, on OK, writes all three values back to the store. A file-wide flag
 * makes a second call return false while one dialog is showing. The two select buttons only change
 * the shown labels, so nothing reaches the store until OK.
 */
#include "Form.Options.h"

#include "App.Globals.h"
#include "App.Guard.h"
#include "Sys.DockLayout.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nOpt.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>

namespace {

// Lives at file scope, so it is shared by every TFormOptions object: while any one dialog shows,
// ShowDialog of every object returns false.
bool gShowing = false;

// One width serves as the caption column, the select buttons and the notes' left indent, so that
// all of them line up.
constexpr int CaptionWidth = 160;

// A row of the dialog: a caption 160 wide at the left, then the row's controls.
QWidget* NewRow(TDockLayout* ADock, const char* AName, int AHeight, const QString& ACaption)
{
    // A null ACaption (QString()) leaves the row without a caption label, while an empty but
    // non-null one still adds a label.
    auto* row = new QWidget;
    row->setObjectName(QLatin1String(AName));
    row->setFixedHeight(AHeight);
    ADock->AddWidget(row, TAlignLayout::Top);
    auto* rowDock = new TDockLayout(row);
    if (!ACaption.isNull()) {
        auto* caption = new QLabel(ACaption);
        caption->setFixedWidth(CaptionWidth);
        rowDock->AddWidget(caption, TAlignLayout::Left);
    }
    return row;
}

QPushButton* NewSelectButton(const QString& AText, const char* AName)
{
    auto* button = new QPushButton(AText);
    button->setObjectName(QLatin1String(AName));
    // As wide as the caption column, so a row's button starts where other rows' controls start.
    button->setFixedSize(CaptionWidth, 24);
    button->setProperty("styleLookup", QStringLiteral("tintedbutton"));
    button->setProperty("tint", QStringLiteral("#7B7B7B"));
    return button;
}

QLabel* NewValueLabel(const char* AName)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(AName));
    // Plain text, so that a path is shown exactly as stored even if it contains characters that
    // look like markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* NewNote(TDockLayout* ADock, const QString& AText)
{
    auto* note = new QLabel(AText);
    note->setWordWrap(true);
    note->setFixedHeight(33);
    // The left margin of CaptionWidth places the note under the row's controls rather than under
    // its caption.
    ADock->AddWidget(note, TAlignLayout::Top, QMargins(CaptionWidth, 0, 0, 0));
    return note;
}

TDockLayout* DockOf(QWidget* ARow)
{
    // Only valid for rows made by NewRow, which installs a TDockLayout as the row's layout.
    return static_cast<TDockLayout*>(ARow->layout());
}

} // namespace

TFormOptions::TFormOptions(QObject* AParent) : QObject(AParent), FLayoutForm(new QWidget)
{
    BuildControls();
    // Runs after BuildControls, so the widgets it is applied to already exist.
    TAppGlobals::ReplaceAppName(FLayoutForm);
}

TFormOptions::~TFormOptions()
{
    // FLayoutForm is a QPointer: if the widget was already destroyed elsewhere, data() is null and
    // the delete does nothing.
    delete FLayoutForm.data();
}

void TFormOptions::BuildControls()
{
    FLayoutForm->setObjectName(QStringLiteral("LayoutForm"));
    FLayoutForm->resize(820, 240);
    auto* dock = new TDockLayout(FLayoutForm);
    dock->setContentsMargins(16, 16, 16, 16);

    QWidget* folder = NewRow(dock, "LayoutFolderMain", 40, QStringLiteral("Lodix working folder"));
    QPushButton* folderButton = NewSelectButton(QStringLiteral("Select folder..."), "ButtonFolderMainSelect");
    QObject::connect(folderButton, &QPushButton::clicked, this,
                     [this] { Guarded([this] { ButtonFolderMainSelectClick(); }); });
    DockOf(folder)->AddWidget(folderButton, TAlignLayout::Left, QMargins(0, 8, 8, 8));
    FLabelFolderMain = NewValueLabel("LabelFolderMain");
    DockOf(folder)->AddWidget(FLabelFolderMain, TAlignLayout::Client);
    NewNote(dock, QStringLiteral("Each Lodix job will be stored in a subfolder of the working folder."));

    QWidget* quality = NewRow(dock, "LayoutQuality", 48, QStringLiteral("Jpeg quality (10-100)"));
    FSpinBoxQuality = new QSpinBox;
    FSpinBoxQuality->setObjectName(QStringLiteral("SpinBoxQuality"));
    // A stored value outside this range is clamped by the spin box when set, for example 5 shows
    // as 10 and 150 as 100.
    FSpinBoxQuality->setRange(10, 100);
    FSpinBoxQuality->setSingleStep(1);
    FSpinBoxQuality->setFixedSize(89, 24);
    DockOf(quality)->AddWidget(FSpinBoxQuality, TAlignLayout::Left, QMargins(0, 12, 8, 12));
    DockOf(quality)->AddWidget(
        new QLabel(QStringLiteral("Used for exporting images, 85=recommended, 100=best quality")),
        TAlignLayout::Client);

    QWidget* editor = NewRow(dock, "LayoutPhotoEditor", 40, QStringLiteral("External photo editor"));
    QPushButton* editorButton =
        NewSelectButton(QStringLiteral("Select editor..."), "ButtonPhotoEditorSelect");
    QObject::connect(editorButton, &QPushButton::clicked, this,
                     [this] { Guarded([this] { ButtonPhotoEditorSelectClick(); }); });
    DockOf(editor)->AddWidget(editorButton, TAlignLayout::Left, QMargins(0, 8, 8, 8));
    FLabelPhotoEditor = NewValueLabel("LabelPhotoEditor");
    DockOf(editor)->AddWidget(FLabelPhotoEditor, TAlignLayout::Client);
    NewNote(dock,
            QStringLiteral(
                "If a editor software is selected (e.g. PhotoEditor.exe), downloaded photos can be "
                "edited in the preview screen by clicking on the \"...\" button near the photo lists."));
}

bool TFormOptions::ShowDialog()
{
    if (gShowing) return false;
    gShowing = true;
    // Clears the flag on every way out of ShowDialog, exceptions included.
    const auto done = qScopeGuard([] { gShowing = false; });

    bool isNumber = false;
    // Trimmed, so that " 85 " reads as 85; text that is no number (isNumber false) shows the
    // fallback of 80.
    const int quality = gOpt->GetAsStrDefSection(OptExportJpgQuality).trimmed().toInt(&isNumber);
    FSpinBoxQuality->setValue(isNumber ? quality : 80);
    FLabelFolderMain->setText(gOpt->GetAsStrDefSection(OptFolderMain));
    FLabelPhotoEditor->setText(gOpt->GetAsStrDefSection(OptPhotoEditor));

    const bool ok = gDlg->Msg(QStringLiteral("Application settings"))
                        .ButtonCancel()
                        .ButtonOK()
                        .Embed(FLayoutForm, 1, 1, 1, 1)
                        .Show();
    // On Cancel the store is left as it was, and the next ShowDialog refills the labels from the
    // store, dropping any choices made with the select buttons.
    if (!ok) return false;
    // The quality is stored as decimal text, the same form that is read back above.
    gOpt->SetAsStrDefSection(OptExportJpgQuality, QString::number(FSpinBoxQuality->value()));
    gOpt->SetAsStrDefSection(OptFolderMain, FLabelFolderMain->text());
    gOpt->SetAsStrDefSection(OptPhotoEditor, FLabelPhotoEditor->text());
    return true;
}

void TFormOptions::ButtonFolderMainSelectClick()
{
    // The browser starts from the shown folder; the label changes only when the choice was
    // confirmed, with the result taken from the helper's ResultStr.
    if (gDlg->DirSelect(QStringLiteral("Select main working folder"), QString(), FLabelFolderMain->text(),
                        true))
        FLabelFolderMain->setText(gDlg->ResultStr);
}

void TFormOptions::ButtonPhotoEditorSelectClick()
{
#ifdef Q_OS_WIN
    // The filter is a description and a pattern separated by "|".
    const QString filter = QStringLiteral("Applications (*.exe)|*.EXE");
    const QString extension = QStringLiteral(".exe");
#else
    // Programs carry no extension here: any file may be the editor.
    const QString filter = QStringLiteral("All files|*");
    const QString extension;
#endif
    if (gDlg->FileOpen(QStringLiteral("Select external photo editor (e.g. PhotoEditor.exe)"),
                       FLabelPhotoEditor->text(), filter, extension))
        FLabelPhotoEditor->setText(gDlg->ResultStr);
}
