#pragma once
// The dialog helper through which every screen puts its messages, questions and inputs to the
// user. A dialog is started with Msg or one of its variants, completed by chained calls and shown
// with Show; its results stay readable on the helper until the next dialog starts:
//
//     if (gDlg->MsgYesNo("Confirmation|Delete the item?").Show()) ...
//     dlg.Msg("Rename|New name:").InputEdit(name).ButtonOKCancel().Show(); name = dlg.ResultStr;
//
// Message texts are "Title|Message" (split at the first "|"; without one the default title is
// used); "<BR>" (exact case) breaks a line. Texts are shown as plain text, never as mark-up.
//
// The helper builds the dialog's controls itself; how they are put on the screen is the current
// presenter's business (ToolObj.nDlgPresenter.h): a modal window in the program, a script in
// tests. Escape clicks the cancel button and closing the window by its frame gives Cancel,
// unless the dialog names another answer for both with EscapeResult: a confirmation whose
// cancel-type button throws work away uses it, so that only a click on that button does.
//
// Enter answers the default button (OK, Yes or Retry) wherever the keyboard focus is, once the
// control with the focus has had its turn: a spin box takes the typed value first, a memo and an
// open combo-box list keep Enter for themselves. A button that has the focus is pressed by Enter
// (and Space) instead. A dialog that hosts an editor (KeepEnter) leaves Enter to the editor.
//
// The dialog opens with the keyboard focus in its edit or memo, text selected (CaretAtEnd keeps a
// suggestion to be completed), else in its list, else where the embedded control put it, else on
// the default button.

#include "Sys.DockLayout.h"
#include "ToolObj.nDlgBase.h"
#include "ToolObj.nDlgLabel.h"
#include "ToolObj.nDlgPresenter.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <exception>
#include <functional>

class TnDlgEx;

// Asked before a dialog closes; true lets it close.
using TnDlgBaseAllowCloseEvent = std::function<bool(TnDlgEx& ADlgSender)>;

class TnDlgEx : public TnDlgColor
{
public:
    // AButtonTextsCommaDelimited, when not empty, holds the five standard captions as strict comma
    // text in the order OK, Cancel, Yes, No, Close; fewer than five raise EListError.
    explicit TnDlgEx(QWidget* AMainForm = nullptr, const QString& AStyleBook = QString(),
                     const QString& AButtonTextsCommaDelimited = QString(),
                     const QString& AButtonStyleLookup = QString());
    // A helper with the settings of ADlg (when given): main form, style book, resize flag, caption
    // colours, the standard and selection captions and colours, button text colour and style
    // lookup, default title.
    explicit TnDlgEx(const TnDlgEx* ADlg);
    ~TnDlgEx() override;

    // Copies main form, style book, caption colours and button style lookup from ADlg.
    void AssignStyle(const TnDlgEx* ADlg);

    // --- Starting a dialog (each discards the previous one).
    TnDlgEx& Msg(const QString& ATitle, const QString& AText = QString());
    TnDlgEx& MsgOK(const QString& ATitle, const QString& AText = QString());
    TnDlgEx& MsgCancel(const QString& ATitle, const QString& AText = QString());
    TnDlgEx& MsgOKCancel(const QString& ATitle, const QString& AText = QString());
    TnDlgEx& MsgCancelOK(const QString& ATitle, const QString& AText = QString());
    TnDlgEx& MsgYesNo(const QString& ATitle, const QString& AText = QString());
    TnDlgEx& MsgNoYes(const QString& ATitle, const QString& AText = QString());
    TnDlgEx& MsgClose(const QString& ATitle, const QString& AText = QString());
    // Kept for debugging call sites; shows nothing.
    TnDlgEx& MsgDebugShow(const QString& AText);

    // --- Buttons, left to right in call order at the right end of the button bar. An empty
    // caption takes the button's default caption, colour 0 its default tint, width -1 the
    // default width (120).
    QPushButton* Button(const QString& AText, int AWidth = -1, quint32 AColor = 0,
                        TModalResult AModalResult = mrNone);
    TnDlgEx& ButtonOK(const QString& AText = QString(), int AWidth = -1, quint32 AColor = 0);
    TnDlgEx& ButtonCancel(const QString& AText = QString(), int AWidth = -1, quint32 AColor = 0);
    TnDlgEx& ButtonYes(const QString& AText = QString(), int AWidth = -1, quint32 AColor = 0);
    TnDlgEx& ButtonNo(const QString& AText = QString(), int AWidth = -1, quint32 AColor = 0);
    TnDlgEx& ButtonClose(const QString& AText = QString(), int AWidth = -1, quint32 AColor = 0);
    TnDlgEx& ButtonOKCancel(const QString& AOKText = QString(), const QString& ACancelText = QString(),
                            quint32 AOKColor = 0, quint32 ACancelColor = 0);
    TnDlgEx& ButtonYesNo(const QString& AYesText = QString(), const QString& ANoText = QString(),
                         quint32 AYesColor = 0, quint32 ANoColor = 0);
    // List selection buttons at the left of the bar, half as wide; they keep the dialog open.
    TnDlgEx& ButtonSelectAll(const QString& AText = QString(), int AWidth = -1, quint32 AColor = 0);
    TnDlgEx& ButtonSelectNone(const QString& AText = QString(), int AWidth = -1, quint32 AColor = 0);
    TnDlgEx& ButtonSelectInverse(const QString& AText = QString(), int AWidth = -1, quint32 AColor = 0);
    // What Escape and closing the window answer for this dialog, instead of the cancel button's
    // click and Cancel. The answer passes the allow-close handler like a click.
    TnDlgEx& EscapeResult(TModalResult AModalResult);
    // The embedded control is an editor that keeps Enter: Enter commits the field that has the
    // focus and never answers the dialog; only a button that has the focus is pressed by it.
    TnDlgEx& KeepEnter();

    // --- Inputs and content.
    // A one-line input; ResultStr always equals its text, the initial one included.
    TnDlgEx& InputEdit(const QString& AValueStr = QString());
    TnDlgEx& InputPassword(const QString& AValueStr = QString());
    // A multi-line input ("<BR>" breaks the initial text); ResultStr is its lines as comma text.
    TnDlgEx& InputMemo(const QString& AValueStr = QString());
    // A list of the items of the strict comma text, every item checked with the check boxes
    // hidden. The row AItemIndex is selected, the first row when AItemIndex names none, so that
    // the row the list opens on is the one Enter chooses; an empty list selects nothing. The row
    // that shows as current is always the selected one.
    TnDlgEx& InputList(const QString& AValueCommaText, int AItemIndex = -1);
    // A search field under the list: each change selects the first item containing the text in
    // any letter case (none for an empty text or no match, and then no row shows as current).
    TnDlgEx& ShowSearchBox(const QString& ATextPrompt = QString());
    TnDlgEx& ShowCheckBoxes();
    TnDlgEx& CheckItems(bool AValue = true);
    // Shows the check boxes, checks exactly the items named in the list (letter case ignored)
    // and adds the buttons All, None and Invert.
    TnDlgEx& CheckedItems(const QString& ACheckedItemsCommaText);
    TnDlgEx& CheckedItems(const TStringList& ACheckedItemsSL);
    // The colour picker with its initial colour and optional captions of the hex field and the
    // presets.
    TnDlgEx& InputColor(quint32 AValueColor, const QString& AHexColorText = QString(),
                        const QString& APresetColorText = QString());
    // A text in the button bar, left of the buttons.
    TnDlgEx& InfoText(const QString& AText);
    // A progress bar with a text inside it; starts the remaining-time stop watch.
    TnDlgEx& ProgressBar(int AMin = 0, int AMax = 100, int AValue = 0);
    // A running activity indicator.
    TnDlgEx& Animation();
    // Shows a caller's control inside the dialog; the caller keeps owning it. After the dialog
    // closed it has no parent any more.
    TnDlgEx& Embed(QWidget* AEmbedControl, int MarginL = 0, int MarginT = 0, int MarginR = 0,
                   int MarginB = 0);
    TnDlgEx& SelectText();
    // The edit opens with the caret after its text and nothing selected, so that typing completes
    // the suggestion instead of replacing it.
    TnDlgEx& CaretAtEnd();
    TnDlgEx& ReadOnlyText();
    // The window as a percentage of the main window's size (both, width only, height only).
    TnDlgEx& SizeToMainForm(int APercent, Qt::Alignment AAlign = Qt::AlignCenter);
    TnDlgEx& SizeToMainFormW(int APercent, Qt::Alignment AAlign = Qt::AlignCenter);
    TnDlgEx& SizeToMainFormH(int APercent, Qt::Alignment AAlign = Qt::AlignCenter);
    TnDlgEx& AllowResize();
    // Asked whenever a click, Escape or the window's frame asks to close; ModalResult() tells it
    // the answer asked for, and is none again while a refused dialog stays open.
    TnDlgEx& AllowClose(TnDlgBaseAllowCloseEvent AOnAllowClose);

    // --- Showing and results.
    // True when the dialog closed with OK or Yes. An exception raised by the allow-close handler
    // ends the dialog (result Cancel) and is raised again here, after the dialog has gone: it
    // never crosses the event loop that showed the dialog.
    bool Show();
    TModalResult ShowMr();
    // Show with the warning caption colour for this showing.
    bool ShowWarning();

    TModalResult ModalResult() const { return FModalResult; }
    // Selected list index of the last dialog, -1 for none.
    int ResultItemIndex = -1;

    QString MessageText() const;
    void SetMessageText(const QString& AValue);
    // These need a dialog with a progress bar.
    int ProgressMin() const;
    void SetProgressMin(int AValue);
    int ProgressMax() const;
    void SetProgressMax(int AValue);
    int ProgressValue() const;
    void SetProgressValue(int AValue);
    QString ProgressText() const;
    void SetProgressText(const QString& AValue);
    void ProgressInc(const QString& AProgressBarText, int AIncValue = 1);
    // Remaining time as a fraction of a day (0 while the value is 0).
    double ProgressRemainingTime() const;
    // "hh:nn:ss", or "..." while there is no estimate.
    QString ProgressRemainingTimeAsStr() const;

    // --- Settings (kept from dialog to dialog).
    QString ButtonOKText() const { return FButtonOKText; }
    void SetButtonOKText(const QString& AValue) { FButtonOKText = AValue; }
    QString ButtonCancelText() const { return FButtonCancelText; }
    void SetButtonCancelText(const QString& AValue) { FButtonCancelText = AValue; }
    QString ButtonYesText() const { return FButtonYesText; }
    void SetButtonYesText(const QString& AValue) { FButtonYesText = AValue; }
    QString ButtonNoText() const { return FButtonNoText; }
    void SetButtonNoText(const QString& AValue) { FButtonNoText = AValue; }
    QString ButtonCloseText() const { return FButtonCloseText; }
    void SetButtonCloseText(const QString& AValue) { FButtonCloseText = AValue; }
    quint32 ButtonOKColor() const { return FButtonOKColor; }
    void SetButtonOKColor(quint32 AValue) { FButtonOKColor = AValue; }
    quint32 ButtonCancelColor() const { return FButtonCancelColor; }
    void SetButtonCancelColor(quint32 AValue) { FButtonCancelColor = AValue; }
    quint32 ButtonYesColor() const { return FButtonYesColor; }
    void SetButtonYesColor(quint32 AValue) { FButtonYesColor = AValue; }
    quint32 ButtonNoColor() const { return FButtonNoColor; }
    void SetButtonNoColor(quint32 AValue) { FButtonNoColor = AValue; }
    quint32 ButtonCloseColor() const { return FButtonCloseColor; }
    void SetButtonCloseColor(quint32 AValue) { FButtonCloseColor = AValue; }
    QString ButtonSelectAllText() const { return FButtonSelectAllText; }
    void SetButtonSelectAllText(const QString& AValue) { FButtonSelectAllText = AValue; }
    QString ButtonSelectNoneText() const { return FButtonSelectNoneText; }
    void SetButtonSelectNoneText(const QString& AValue) { FButtonSelectNoneText = AValue; }
    QString ButtonSelectInverseText() const { return FButtonSelectInverseText; }
    void SetButtonSelectInverseText(const QString& AValue) { FButtonSelectInverseText = AValue; }
    quint32 ButtonSelectAllColor() const { return FButtonSelectAllColor; }
    void SetButtonSelectAllColor(quint32 AValue) { FButtonSelectAllColor = AValue; }
    quint32 ButtonSelectNoneColor() const { return FButtonSelectNoneColor; }
    void SetButtonSelectNoneColor(quint32 AValue) { FButtonSelectNoneColor = AValue; }
    quint32 ButtonSelectInverseColor() const { return FButtonSelectInverseColor; }
    void SetButtonSelectInverseColor(quint32 AValue) { FButtonSelectInverseColor = AValue; }
    quint32 ButtonTextColor() const { return FButtonTextColor; }
    void SetButtonTextColor(quint32 AValue) { FButtonTextColor = AValue; }
    quint32 CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(quint32 AValue) { FCaptionColor = AValue; }
    quint32 CaptionTextColor() const { return FCaptionTextColor; }
    void SetCaptionTextColor(quint32 AValue) { FCaptionTextColor = AValue; }
    // Given to every button added as its style lookup property (nFMXTools::StyleLookupProperty).
    QString ButtonStyleLookup() const { return FButtonStyleLookup; }
    void SetButtonStyleLookup(const QString& AValue) { FButtonStyleLookup = AValue; }
    // A Qt style sheet applied to the dialog window.
    QString StyleBook() const { return FStyleBook; }
    void SetStyleBook(const QString& AValue) { FStyleBook = AValue; }
    QWidget* MainForm() const { return FMainForm; }
    void SetMainForm(QWidget* AValue) { FMainForm = AValue; }
    QString DefaultTitleText() const { return FDefaultTitleText; }
    void SetDefaultTitleText(const QString& AValue) { FDefaultTitleText = AValue; }
    QString CloseNotAllowedMsg() const { return FCloseNotAllowedMsg; }
    void SetCloseNotAllowedMsg(const QString& AValue) { FCloseNotAllowedMsg = AValue; }
    TnDlgBaseAllowCloseEvent OnAllowClose() const { return FOnAllowClose; }
    void SetOnAllowClose(TnDlgBaseAllowCloseEvent AValue) { FOnAllowClose = std::move(AValue); }

    // --- For presenters: the built dialog and its closing.
    // The text as the caller passed it: "Title|Message", or the whole text when it had no title.
    QString RawText() const { return FRawText; }
    // The window title ("" = the application's title).
    QString Title() const { return FFormCaption; }
    // The dialog's root widget (no parent while not shown); its size is the client size.
    QWidget* LayoutMain() const { return FLayoutMain; }
    // The client size the dialog is shown with when it may be at most AMost: the root widget's
    // size, except for a plain message (no input, list, colour picker, embedded control or size
    // percentage), which grows with its text: first wider, up to about 70 characters a line, then
    // taller. Beyond AMost its text scrolls. Never smaller than the root widget's size.
    QSize FittingSize(const QSize& AMost) const;
    QList<QPushButton*> Buttons() const;
    QLabel* LabelText() const { return FLabelText; }
    // The scroll area that holds the message of a plain message; null once the message moved to
    // the top of the dialog.
    QScrollArea* TextArea() const { return FTextArea; }
    QLineEdit* Edit() const { return FEdit; }
    QPlainTextEdit* Memo() const { return FMemo; }
    QListWidget* ListBox() const { return FListBox; }
    QLineEdit* EditSearch() const { return FEditSearch; }
    QLineEdit* ColorText() const { return FColorText; }
    QWidget* ColorSelectLayout() const { return FColorSelectLayout; }
    QWidget* EmbedControl() const { return FEmbedControl; }
    bool IsResizable() const { return FAllowResize; }
    int SizeToMainFormPercentW() const { return FSizeToMainFormPercentW; }
    int SizeToMainFormPercentH() const { return FSizeToMainFormPercentH; }
    Qt::Alignment Alignment() const { return FAlignment; }

    // The presenter calls BeginShow once the root widget sits in its host and the host is shown
    // (BeginShow places the keyboard focus), and EndShow when the dialog has closed (before the
    // host goes). ACloseRequest is called with the modal result whenever a click, Escape or the
    // window's frame asks the dialog to close and the allow-close handler agreed.
    void BeginShow(std::function<void(TModalResult)> ACloseRequest);
    void EndShow();
    // Escape: the dialog's answer, else a click on its cancel button, else nothing.
    void PressEscape();
    // Enter that the control with the focus (AFocus, null: an input) left to the dialog: a
    // focused button is clicked; otherwise the default button, unless the dialog keeps Enter.
    void PressEnter(QWidget* AFocus);
    // The button that Enter answers: the first with OK, Retry or Yes; null when there is none.
    QPushButton* DefaultButton() const;
    // Closing the window by its frame: the dialog's answer, else Cancel.
    void CloseWindow();
    // Asks the allow-close handler (none: true).
    bool CanClose();

private:
    void SetDefaults();
    void CopySettings(const TnDlgEx& ADlg);
    void FreeDialog();
    void LabelToTop();
    void PlaceLabel();
    TnDlgEx& MsgWithButtons(const QString& ATitle, const QString& AText,
                            std::initializer_list<TModalResult> AButtons);
    TnDlgEx& StandardButton(TModalResult AModalResult, const QString& AText, int AWidth, quint32 AColor);
    QPushButton* SelectionButton(const QString& AText, const QString& ADefaultText, int AWidth,
                                 quint32 AColor, quint32 ADefaultColor);
    void ButtonClicked(TModalResult AModalResult);
    void RequestClose(TModalResult AModalResult);
    void GrowBy(int AWidth, int AHeight);
    void CreateList();
    void ListBoxChange();
    void SearchChange(const QString& AText);
    bool IsItemChecked(const QListWidgetItem* AItem) const;
    void SetItemChecked(QListWidgetItem* AItem, bool AValue);
    void ReleaseEmbedControl();
    void FocusFirst();
    QProgressBar* CheckedProgressBar() const;

    // Settings.
    QString FButtonOKText, FButtonCancelText, FButtonYesText, FButtonNoText, FButtonCloseText;
    quint32 FButtonOKColor = 0, FButtonCancelColor = 0, FButtonYesColor = 0, FButtonNoColor = 0,
            FButtonCloseColor = 0;
    QString FButtonSelectAllText, FButtonSelectNoneText, FButtonSelectInverseText;
    quint32 FButtonSelectAllColor = 0, FButtonSelectNoneColor = 0, FButtonSelectInverseColor = 0;
    quint32 FButtonTextColor = 0, FCaptionColor = 0, FCaptionTextColor = 0;
    QString FButtonStyleLookup;
    QString FStyleBook;
    QPointer<QWidget> FMainForm;
    QString FDefaultTitleText;
    QString FCloseNotAllowedMsg;
    TnDlgBaseAllowCloseEvent FOnAllowClose;

    // The current dialog.
    QString FRawText;
    QString FFormCaption;
    // Owned; guarded, because a host window that is torn down by an exception takes its children
    // with it.
    QPointer<QWidget> FLayoutMain;
    TDockLayout* FDock = nullptr;
    QPointer<QWidget> FLayoutBottom;
    TDockLayout* FBottomDock = nullptr;
    QPointer<TnDlgLabel> FLabelText;
    QPointer<QScrollArea> FTextArea;
    QPointer<QLabel> FLabelInfo;
    QPointer<QLineEdit> FEdit;
    QPointer<QPlainTextEdit> FMemo;
    QPointer<QListWidget> FListBox;
    QPointer<QLineEdit> FEditSearch;
    QPointer<QProgressBar> FAniIndicator;
    QPointer<QProgressBar> FProgressBar;
    QPointer<QLabel> FProgressBarLabel;
    QPointer<QWidget> FEmbedControl; // not owned
    // The widget in the embedded control that had the focus when it was embedded.
    QPointer<QWidget> FEmbedFocus;
    bool FLabelPlaced = false;
    bool FLabelAtTop = false;
    bool FCheckBoxesVisible = false;
    bool FAllowResize = false;
    int FSizeToMainFormPercentW = -1;
    int FSizeToMainFormPercentH = -1;
    Qt::Alignment FAlignment = Qt::AlignCenter;
    QElapsedTimer FProgressStopWatch;
    TModalResult FModalResult = mrNone;
    TModalResult FEscapeResult = mrNone;
    bool FKeepEnter = false;
    bool FCaretAtEnd = false;
    std::function<void(TModalResult)> FCloseRequest;
    // What the allow-close handler raised while the dialog showed; Show raises it once the dialog
    // has ended.
    std::exception_ptr FShowError;
};

// The class the program creates; it adds nothing to TnDlgEx.
class TnDlg : public TnDlgEx
{
public:
    using TnDlgEx::TnDlgEx;
};
