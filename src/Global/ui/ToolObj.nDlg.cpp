/*
 * Builds a message dialog as a widget tree that the dialog presenter shows. Msg, or any builder
 * that finds no root, frees the previous build and creates the root with a hidden button bar and
 * the message label; the other builders then dock buttons, inputs, info text, a progress bar, an
 * activity indicator or an embedded control, growing the root. ShowMr hands the object to
 * DlgPresenter, which gets a close callback through BeginShow; clicks, Enter, Escape and the frame
 * all pass RequestClose, which asks the AllowClose handler first. Inputs write ResultStr,
 * ResultStringList and ResultItemIndex as they change, and these stay readable until the next
 * FreeDialog.
 */
#include "ToolObj.nDlg.h"

#include "Sys.Errors.h"
#include "Sys.NumberFormat.h"
#include "ToolClass.nFMXTools.h"
#include "ToolClass.nStr.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The size a dialog starts with, and the least a plain message is shown with.
constexpr int MsgWidth = 480;
// Also the baseline that FittingSize subtracts to find how much the dialog grew below the text.
constexpr int MsgHeight = 200;
// Used when a width of -1 is passed; selection buttons get half of it.
constexpr int DefaultButtonWidth = 120;
// FittingSize and Embed add this height whenever the button bar is shown.
constexpr int ButtonBarHeight = 44;
// Where a list item keeps its check state while the check boxes are hidden.
constexpr int CheckedRole = Qt::UserRole + 1;

// Only the upper-case spelling <BR> is replaced; any other spelling stays as text.
QString LineBreaks(const QString& AText)
{
    QString text = AText;
    return text.replace(QStringLiteral("<BR>"), QStringLiteral("\n"));
}

// Reads the colour as 0xAARRGGBB, the layout qRed, qGreen, qBlue and qAlpha take apart; 0xFF52B250
// gives rgba(82, 178, 80, 255).
QString CssColor(quint32 AColor)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(AColor))
        .arg(qGreen(AColor))
        .arg(qBlue(AColor))
        .arg(qAlpha(AColor));
}

// Buttons with these results get the default frame, and Enter presses them.
bool IsDefaultResult(TModalResult AModalResult)
{
    return AModalResult == mrOk || AModalResult == mrRetry || AModalResult == mrYes;
}

// Buttons with these results are the ones Escape clicks when no escape result is set.
bool IsCancelResult(TModalResult AModalResult)
{
    return AModalResult == mrCancel || AModalResult == mrAbort || AModalResult == mrNo;
}

} // namespace

TnDlgEx::TnDlgEx(QWidget* AMainForm, const QString& AStyleBook, const QString& AButtonTextsCommaDelimited,
                 const QString& AButtonStyleLookup)
{
    // Defaults first, so that empty arguments leave the standard texts and colours in place.
    SetDefaults();
    FMainForm = AMainForm;
    FStyleBook = AStyleBook;
    FButtonStyleLookup = AButtonStyleLookup;
    // The captions come in the order OK, Cancel, Yes, No, Close; any beyond the fifth are ignored.
    if (!AButtonTextsCommaDelimited.isEmpty()) {
        TStringList texts;
        texts.SetStrictDelimiter(true);
        texts.SetCommaText(AButtonTextsCommaDelimited);
        // Fewer than five captions raise EListError here, before anything is changed.
        const QString ok = texts.Strings(0), cancel = texts.Strings(1), yes = texts.Strings(2),
                      no = texts.Strings(3), close = texts.Strings(4);
        FButtonOKText = ok;
        FButtonCancelText = cancel;
        FButtonYesText = yes;
        FButtonNoText = no;
        FButtonCloseText = close;
    }
}

// Takes over the other dialog's settings but none of its widgets or results; a null ADlg leaves
// the defaults.
TnDlgEx::TnDlgEx(const TnDlgEx* ADlg)
{
    SetDefaults();
    if (ADlg) CopySettings(*ADlg);
}

TnDlgEx::~TnDlgEx()
{
    // Deleting the root through FreeDialog deletes every widget built on it, except the embedded
    // control, which is handed back first.
    FreeDialog();
}

void TnDlgEx::SetDefaults()
{
    FButtonOKText = QStringLiteral("OK");
    FButtonCancelText = QStringLiteral("Cancel");
    FButtonYesText = QStringLiteral("Yes");
    FButtonNoText = QStringLiteral("No");
    FButtonCloseText = QStringLiteral("Close");
    // Colours are 0xAARRGGBB, all of them opaque here.
    FButtonOKColor = FButtonYesColor = 0xFF52B250;
    FButtonCancelColor = FButtonNoColor = 0xFFCB525D;
    FButtonCloseColor = 0xFF6485C3;
    FButtonSelectAllText = QStringLiteral("All");
    FButtonSelectNoneText = QStringLiteral("None");
    FButtonSelectInverseText = QStringLiteral("Invert");
    FButtonSelectAllColor = FButtonSelectNoneColor = FButtonSelectInverseColor = 0xFF7B7B7B;
    FButtonTextColor = 0xFFFFFFFF;
    FCaptionColor = 0xFF696969;
    FCaptionTextColor = 0xFFFFFFFF;
}

void TnDlgEx::CopySettings(const TnDlgEx& ADlg)
{
    // Takes the main form, style, resize permission, colours, texts and default title; the built
    // widgets, results and size settings stay this dialog's own.
    FMainForm = ADlg.FMainForm;
    FStyleBook = ADlg.FStyleBook;
    FAllowResize = ADlg.FAllowResize;
    FCaptionColor = ADlg.FCaptionColor;
    FCaptionTextColor = ADlg.FCaptionTextColor;
    FButtonOKText = ADlg.FButtonOKText;
    FButtonCancelText = ADlg.FButtonCancelText;
    FButtonYesText = ADlg.FButtonYesText;
    FButtonNoText = ADlg.FButtonNoText;
    FButtonCloseText = ADlg.FButtonCloseText;
    FButtonOKColor = ADlg.FButtonOKColor;
    FButtonCancelColor = ADlg.FButtonCancelColor;
    FButtonYesColor = ADlg.FButtonYesColor;
    FButtonNoColor = ADlg.FButtonNoColor;
    FButtonCloseColor = ADlg.FButtonCloseColor;
    FButtonSelectAllText = ADlg.FButtonSelectAllText;
    FButtonSelectNoneText = ADlg.FButtonSelectNoneText;
    FButtonSelectInverseText = ADlg.FButtonSelectInverseText;
    FButtonSelectAllColor = ADlg.FButtonSelectAllColor;
    FButtonSelectNoneColor = ADlg.FButtonSelectNoneColor;
    FButtonSelectInverseColor = ADlg.FButtonSelectInverseColor;
    FButtonTextColor = ADlg.FButtonTextColor;
    FButtonStyleLookup = ADlg.FButtonStyleLookup;
    FDefaultTitleText = ADlg.FDefaultTitleText;
}

void TnDlgEx::AssignStyle(const TnDlgEx* ADlg)
{
    // Only the look is taken: this dialog keeps its own button texts and button colours.
    if (!ADlg) return;
    FMainForm = ADlg->FMainForm;
    FStyleBook = ADlg->FStyleBook;
    FCaptionColor = ADlg->FCaptionColor;
    FCaptionTextColor = ADlg->FCaptionTextColor;
    FButtonStyleLookup = ADlg->FButtonStyleLookup;
}

// --- Building

void TnDlgEx::FreeDialog()
{
    // The embedded control belongs to the caller, so it leaves before the root goes.
    ReleaseEmbedControl();
    // Deleting the root takes every child widget with it; for a dialog that was never built the
    // pointer is null and the delete does nothing.
    delete FLayoutMain.data();
    FLayoutMain = nullptr;
    FDock = nullptr;
    FBottomDock = nullptr;
    // The close handler and the presenter's callback are dropped, so a new build starts without
    // either.
    FOnAllowClose = nullptr;
    FCloseRequest = nullptr;
    ResultStr.clear();
    ResultStringList().Clear();
    ResultItemIndex = -1;
    FModalResult = mrNone;
    FEscapeResult = mrNone;
    FKeepEnter = false;
    FCaretAtEnd = false;
    FAllowResize = false;
    FLabelPlaced = false;
    FLabelAtTop = false;
    // The next list starts with its check states kept in CheckedRole again.
    FCheckBoxesVisible = false;
}

TnDlgEx& TnDlgEx::Msg(const QString& ATitle, const QString& AText)
{
    FreeDialog();
    FFormCaption.clear();
    // -1 means no size relative to the main form, which lets FittingSize fit a plain message.
    FSizeToMainFormPercentW = -1;
    FSizeToMainFormPercentH = -1;
    FAlignment = Qt::AlignCenter;

    QString title;
    QString message;
    // Examples: Msg("Error", "Disk full") uses both as given; Msg("Error|Disk full") splits at the
    // first bar, so any later bar stays in the message; Msg("Disk full") gets the default title.
    // FRawText holds title and text joined by a bar in the first two cases.
    if (!AText.isEmpty()) {
        title = ATitle;
        message = AText;
        FRawText = ATitle + QLatin1Char('|') + AText;
    } else {
        FRawText = ATitle;
        const int bar = ATitle.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            title = ATitle.left(bar);
            message = ATitle.mid(bar + 1);
        } else {
            title = FDefaultTitleText;
            message = ATitle;
        }
    }
    FFormCaption = LineBreaks(title);
    message = LineBreaks(message);

    FLayoutMain = new QWidget;
    FLayoutMain->setObjectName(QStringLiteral("LayoutMain"));
    // The root starts at MsgWidth x MsgHeight; inputs grow it through GrowBy, and FittingSize may
    // size it to the text.
    FLayoutMain->resize(MsgWidth, MsgHeight);
    FDock = new TDockLayout(FLayoutMain);

    FLayoutBottom = new QWidget(FLayoutMain);
    FLayoutBottom->setObjectName(QStringLiteral("LayoutBottom"));
    FLayoutBottom->setFixedHeight(ButtonBarHeight);
    FDock->AddWidget(FLayoutBottom, TAlignLayout::MostBottom);
    FBottomDock = new TDockLayout(FLayoutBottom);
    auto* separator = new QFrame(FLayoutBottom);
    separator->setObjectName(QStringLiteral("Separator"));
    separator->setFixedHeight(8);
    separator->setStyleSheet(QStringLiteral("QFrame { border: none; border-top: 1px solid #A9A9A9; }"));
    FBottomDock->AddWidget(separator, TAlignLayout::MostTop);
    // The bar stays hidden until Button adds the first button, and a hidden bar counts for no
    // height in FittingSize and Embed.
    FLayoutBottom->hide();

    FLabelText = new TnDlgLabel(FLayoutMain);
    FLabelText->setObjectName(QStringLiteral("LabelText"));
    FLabelText->setText(message);
    // An empty message places no label and takes no room until SetMessageText gives it text.
    if (!message.isEmpty()) {
        PlaceLabel();
    } else {
        FLabelText->setFixedHeight(0);
        FLabelText->hide();
    }
    return *this;
}

void TnDlgEx::PlaceLabel()
{
    // Undoes the fixed height 0 that an empty message set.
    FLabelText->setMinimumHeight(0);
    FLabelText->setMaximumHeight(QWIDGETSIZE_MAX);
    if (FLabelAtTop) {
        FLabelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        FDock->AddWidget(FLabelText, TAlignLayout::MostTop, QMargins(8, 8, 8, 4));
    } else {
        // A plain message fills the free area; where even the largest box is too small for it,
        // its text scrolls instead of being cut off.
        FTextArea = new QScrollArea(FLayoutMain);
        FTextArea->setObjectName(QStringLiteral("TextArea"));
        FTextArea->setFrameShape(QFrame::NoFrame);
        FTextArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FTextArea->setWidgetResizable(true);
        FLabelText->setAlignment(Qt::AlignCenter);
        // setWidget moves the label into the scroll area; with widgetResizable on and the
        // horizontal bar off, the label takes the viewport's width.
        FTextArea->setWidget(FLabelText);
        // The dialog's own background shows through, as it did behind the bare label.
        FTextArea->viewport()->setAutoFillBackground(false);
        FLabelText->setAutoFillBackground(false);
        FDock->AddWidget(FTextArea, TAlignLayout::Client, QMargins(8, 8, 8, 4));
    }
    FLabelText->show();
    // Tells LabelToTop and Embed that the label is docked and takes room.
    FLabelPlaced = true;
}

void TnDlgEx::LabelToTop()
{
    // Before the label is placed only the flag is set; PlaceLabel reads it later and docks the
    // label at the top.
    if (FLabelAtTop) return;
    FLabelAtTop = true;
    if (!FLabelPlaced || !FDock) return;
    // Above an input the message takes the height of its lines; it leaves the plain message's
    // scroll area.
    FTextArea->takeWidget();
    FLabelText->setParent(FLayoutMain);
    delete FTextArea.data();
    PlaceLabel();
}

QSize TnDlgEx::FittingSize(const QSize& AMost) const
{
    const QSize size = FLayoutMain ? FLayoutMain->size() : QSize();
    // Only a plain message in its scroll area is fitted; with an input, an embedded control or a
    // size relative to the main form the current size is kept.
    if (!FTextArea || FLabelAtTop || FEmbedControl || FSizeToMainFormPercentW >= 0 ||
        FSizeToMainFormPercentH >= 0)
        return size;
    // Polishing first lets the style sheet's font count in the measurements below.
    FLabelText->ensurePolished();
    constexpr int textMarginsW = 8 + 8, textMarginsH = 8 + 4;
    constexpr int charsPerLine = 70;
    // Example: an average character width of 7 gives 70 * 7 + 16 = 506 as the widest, limited by
    // AMost and never below the current width.
    const int widest = std::max(
        size.width(),
        std::min(AMost.width(), charsPerLine * FLabelText->fontMetrics().averageCharWidth() + textMarginsW));
    // The text's natural width plus its margins, held between the current width and the widest; a
    // short text keeps 480.
    int width = std::clamp(FLabelText->NaturalTextWidth() + textMarginsW, size.width(), widest);
    // All but the text keeps its height: the margins around it, the button bar, what grew the
    // dialog below it (a progress bar).
    const int around =
        size.height() - MsgHeight + textMarginsH + (FLayoutBottom->isHidden() ? 0 : ButtonBarHeight);
    // Example: a root 200 high with the bar shown gives around = 0 + 12 + 44 = 56; a text 300 high
    // then asks for 356.
    int height = around + FLabelText->TextHeight(width - textMarginsW);
    // A text too tall for AMost gets the greatest height and scrolls.
    if (height > AMost.height()) {
        height = AMost.height();
        // The scroll bar goes beside the lines rather than taking their width.
        width =
            std::min(width + FTextArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FTextArea),
                     std::max(size.width(), AMost.width()));
    }
    // Never shorter than the current root.
    return QSize(width, std::max(size.height(), height));
}

TnDlgEx& TnDlgEx::MsgWithButtons(const QString& ATitle, const QString& AText,
                                 std::initializer_list<TModalResult> AButtons)
{
    Msg(ATitle, AText);
    // Empty text, width -1 and colour 0 make each button take its standard caption, width and
    // colour.
    for (const TModalResult result : AButtons)
        StandardButton(result, QString(), -1, 0);
    return *this;
}

TnDlgEx& TnDlgEx::MsgOK(const QString& ATitle, const QString& AText)
{
    return MsgWithButtons(ATitle, AText, {mrOk});
}

TnDlgEx& TnDlgEx::MsgCancel(const QString& ATitle, const QString& AText)
{
    return MsgWithButtons(ATitle, AText, {mrCancel});
}

TnDlgEx& TnDlgEx::MsgOKCancel(const QString& ATitle, const QString& AText)
{
    return MsgWithButtons(ATitle, AText, {mrOk, mrCancel});
}

TnDlgEx& TnDlgEx::MsgCancelOK(const QString& ATitle, const QString& AText)
{
    return MsgWithButtons(ATitle, AText, {mrCancel, mrOk});
}

TnDlgEx& TnDlgEx::MsgYesNo(const QString& ATitle, const QString& AText)
{
    return MsgWithButtons(ATitle, AText, {mrYes, mrNo});
}

TnDlgEx& TnDlgEx::MsgNoYes(const QString& ATitle, const QString& AText)
{
    return MsgWithButtons(ATitle, AText, {mrNo, mrYes});
}

TnDlgEx& TnDlgEx::MsgClose(const QString& ATitle, const QString& AText)
{
    return MsgWithButtons(ATitle, AText, {mrClose});
}

TnDlgEx& TnDlgEx::MsgDebugShow(const QString&)
{
    return *this;
}

// --- Buttons

QPushButton* TnDlgEx::Button(const QString& AText, int AWidth, quint32 AColor, TModalResult AModalResult)
{
    // A button added before any build starts an empty message, so that the bar exists.
    if (!FLayoutMain) Msg(QString());
    auto* button = new QPushButton(FLayoutBottom);
    button->setText(AText);
    button->setFixedWidth(AWidth == -1 ? DefaultButtonWidth : AWidth);
    // Each new button lies nearest the right edge, so the buttons read in call order.
    FBottomDock->InsertWidget(0, button, TAlignLayout::Right, QMargins(8, 4, 8, 8));
    // DefaultButton and Enter find buttons by modalResult, and PressEscape by the cancel property.
    button->setProperty("modalResult", AModalResult);
    button->setProperty(nFMXTools::StyleLookupProperty, FButtonStyleLookup);
    button->setProperty("tintColor", AColor);
    button->setProperty("cancel", IsCancelResult(AModalResult));
    // No button makes itself the default when it takes the focus: Enter is the dialog's
    // (PressEnter), and the default frame stays on OK, Yes or Retry.
    button->setAutoDefault(false);
    button->setDefault(IsDefaultResult(AModalResult));
    const QString text = CssColor(FButtonTextColor);
    // %1 is the button colour and %2 the text colour; on focus the border takes the text colour,
    // so the focused button can be seen.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %1; "
                       "border-radius: 3px; padding: 0 4px; }"
                       "QPushButton:hover, QPushButton:pressed, QPushButton:focus, "
                       "QPushButton:default { color: %2; }"
                       "QPushButton:focus { border: 1px solid %2; }")
            .arg(CssColor(AColor), text));
    // The button is the connection's context, so the connection ends with the button.
    QObject::connect(button, &QPushButton::clicked, button,
                     [this, AModalResult] { ButtonClicked(AModalResult); });
    FLayoutBottom->show();
    return button;
}

TnDlgEx& TnDlgEx::StandardButton(TModalResult AModalResult, const QString& AText, int AWidth, quint32 AColor)
{
    struct TStandard
    {
        QString Caption;
        quint32 Color;
        const char* Name;
    };
    // Any result other than OK, Cancel, Yes and No, Close among them, gets the Close caption,
    // colour and object name.
    const TStandard standard = [&]() -> TStandard {
        switch (AModalResult) {
        case mrOk:
            return {FButtonOKText, FButtonOKColor, "ButtonOK"};
        case mrCancel:
            return {FButtonCancelText, FButtonCancelColor, "ButtonCancel"};
        case mrYes:
            return {FButtonYesText, FButtonYesColor, "ButtonYes"};
        case mrNo:
            return {FButtonNoText, FButtonNoColor, "ButtonNo"};
        default:
            return {FButtonCloseText, FButtonCloseColor, "ButtonClose"};
        }
    }();
    // Empty text and colour 0 fall back to the standard ones, so colour 0 always means the
    // standard colour.
    QPushButton* button = Button(AText.isEmpty() ? standard.Caption : AText, AWidth,
                                 AColor == 0 ? standard.Color : AColor, AModalResult);
    button->setObjectName(QLatin1String(standard.Name));
    return *this;
}

TnDlgEx& TnDlgEx::ButtonOK(const QString& AText, int AWidth, quint32 AColor)
{
    return StandardButton(mrOk, AText, AWidth, AColor);
}

TnDlgEx& TnDlgEx::ButtonCancel(const QString& AText, int AWidth, quint32 AColor)
{
    return StandardButton(mrCancel, AText, AWidth, AColor);
}

TnDlgEx& TnDlgEx::ButtonYes(const QString& AText, int AWidth, quint32 AColor)
{
    return StandardButton(mrYes, AText, AWidth, AColor);
}

TnDlgEx& TnDlgEx::ButtonNo(const QString& AText, int AWidth, quint32 AColor)
{
    return StandardButton(mrNo, AText, AWidth, AColor);
}

TnDlgEx& TnDlgEx::ButtonClose(const QString& AText, int AWidth, quint32 AColor)
{
    return StandardButton(mrClose, AText, AWidth, AColor);
}

TnDlgEx& TnDlgEx::ButtonOKCancel(const QString& AOKText, const QString& ACancelText, quint32 AOKColor,
                                 quint32 ACancelColor)
{
    StandardButton(mrOk, AOKText, -1, AOKColor);
    return StandardButton(mrCancel, ACancelText, -1, ACancelColor);
}

TnDlgEx& TnDlgEx::ButtonYesNo(const QString& AYesText, const QString& ANoText, quint32 AYesColor,
                              quint32 ANoColor)
{
    StandardButton(mrYes, AYesText, -1, AYesColor);
    return StandardButton(mrNo, ANoText, -1, ANoColor);
}

QPushButton* TnDlgEx::SelectionButton(const QString& AText, const QString& ADefaultText, int AWidth,
                                      quint32 AColor, quint32 ADefaultColor)
{
    QPushButton* button =
        Button(AText.isEmpty() ? ADefaultText : AText, AWidth, AColor == 0 ? ADefaultColor : AColor, mrNone);
    // Half the width: -1 gives 60.
    button->setFixedWidth((AWidth == -1 ? DefaultButtonWidth : AWidth) / 2);
    // Left buttons read in call order from the left edge: the newest goes innermost.
    const QMargins margins = FBottomDock->Margins(button);
    FBottomDock->removeWidget(button);
    FBottomDock->AddWidget(button, TAlignLayout::Left, margins);
    return button;
}

TnDlgEx& TnDlgEx::ButtonSelectAll(const QString& AText, int AWidth, quint32 AColor)
{
    QPushButton* button = SelectionButton(AText, FButtonSelectAllText, AWidth, AColor, FButtonSelectAllColor);
    button->setObjectName(QStringLiteral("ButtonSelectAll"));
    // CheckItems also refreshes the results after checking every item.
    QObject::connect(button, &QPushButton::clicked, button, [this] { CheckItems(true); });
    return *this;
}

TnDlgEx& TnDlgEx::ButtonSelectNone(const QString& AText, int AWidth, quint32 AColor)
{
    QPushButton* button =
        SelectionButton(AText, FButtonSelectNoneText, AWidth, AColor, FButtonSelectNoneColor);
    button->setObjectName(QStringLiteral("ButtonSelectNone"));
    QObject::connect(button, &QPushButton::clicked, button, [this] { CheckItems(false); });
    return *this;
}

TnDlgEx& TnDlgEx::ButtonSelectInverse(const QString& AText, int AWidth, quint32 AColor)
{
    QPushButton* button =
        SelectionButton(AText, FButtonSelectInverseText, AWidth, AColor, FButtonSelectInverseColor);
    button->setObjectName(QStringLiteral("ButtonSelectInverse"));
    // Signals are not blocked here, so ListBoxChange may run for each item as well as once at the
    // end.
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        if (!FListBox) return;
        for (int i = 0; i < FListBox->count(); ++i)
            SetItemChecked(FListBox->item(i), !IsItemChecked(FListBox->item(i)));
        ListBoxChange();
    });
    return *this;
}

TnDlgEx& TnDlgEx::EscapeResult(TModalResult AModalResult)
{
    // mrNone leaves Escape to click a cancel-marked button.
    FEscapeResult = AModalResult;
    return *this;
}

TnDlgEx& TnDlgEx::KeepEnter()
{
    // Enter then presses only a focused button, never the default one.
    FKeepEnter = true;
    return *this;
}

QPushButton* TnDlgEx::DefaultButton() const
{
    // The first default-result button from the left; null when there is none.
    for (QPushButton* button : Buttons())
        if (IsDefaultResult(button->property("modalResult").toInt())) return button;
    return nullptr;
}

QList<QPushButton*> TnDlgEx::Buttons() const
{
    QList<QPushButton*> result;
    if (!FLayoutBottom) return result;
    // Only the bar's own children are searched, and the type filter skips the separator and the
    // info label.
    const auto children = FLayoutBottom->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (QPushButton* button : children)
        result << button;
    // Left to right as they appear.
    std::stable_sort(result.begin(), result.end(),
                     [](const QPushButton* A, const QPushButton* B) { return A->x() < B->x(); });
    return result;
}

void TnDlgEx::ButtonClicked(TModalResult AModalResult)
{
    // Selection buttons pass mrNone: a click on one resets FModalResult and never closes.
    FModalResult = AModalResult;
    if (AModalResult != mrNone) RequestClose(AModalResult);
}

void TnDlgEx::RequestClose(TModalResult AModalResult)
{
    // Outside a showing there is no callback, and nothing happens, not even the AllowClose check.
    if (!FCloseRequest) return;
    TModalResult result = AModalResult;
    // The handler reads which answer asks to close (Escape and the frame set none by a click);
    // a refused answer is none, so a later question is never taken for it.
    FModalResult = AModalResult;
    try {
        if (!CanClose()) {
            FModalResult = mrNone;
            return;
        }
    } catch (...) {
        // A click is an event of the event loop, which no exception may cross: the dialog ends
        // without its answer, and Show raises the exception in its caller.
        FShowError = std::current_exception();
        result = mrCancel;
    }
    FModalResult = result;
    FCloseRequest(result);
}

bool TnDlgEx::CanClose()
{
    // Without a handler every close is allowed; the handler receives this dialog, including
    // FModalResult and the current results.
    return !FOnAllowClose || FOnAllowClose(*this);
}

void TnDlgEx::PressEscape()
{
    if (FEscapeResult != mrNone) {
        RequestClose(FEscapeResult);
        return;
    }
    // Otherwise the first enabled cancel-marked button from the left is clicked, which goes
    // through ButtonClicked and the close check; when there is none, Escape does nothing.
    for (QPushButton* button : Buttons())
        if (button->property("cancel").toBool() && button->isEnabled()) {
            button->click();
            return;
        }
}

void TnDlgEx::PressEnter(QWidget* AFocus)
{
    // Check boxes and radio buttons are inputs of the dialog; only what is pressed is a button.
    if (qobject_cast<QPushButton*>(AFocus) || qobject_cast<QToolButton*>(AFocus)) {
        // Both kinds are QAbstractButton, so the static cast holds for either.
        auto* button = static_cast<QAbstractButton*>(AFocus);
        if (button->isEnabled()) button->click();
        return;
    }
    if (FKeepEnter) return;
    // A missing or disabled default button leaves Enter without effect.
    QPushButton* button = DefaultButton();
    if (button && button->isEnabled()) button->click();
}

void TnDlgEx::CloseWindow()
{
    // The window frame closes with the escape result, or with Cancel when none is set, even when
    // there is no cancel button.
    RequestClose(FEscapeResult != mrNone ? FEscapeResult : mrCancel);
}

// --- Inputs

void TnDlgEx::GrowBy(int AWidth, int AHeight)
{
    // Grows from the current size, so additions add up: a list and a search box make the root 80
    // wider and 230 higher.
    FLayoutMain->resize(FLayoutMain->width() + AWidth, FLayoutMain->height() + AHeight);
}

TnDlgEx& TnDlgEx::InputEdit(const QString& AValueStr)
{
    if (!FLayoutMain) Msg(QString());
    // The message moves above the edit instead of filling the dialog.
    LabelToTop();
    FEdit = new QLineEdit(FLayoutMain);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FEdit->setText(AValueStr);
    FDock->AddWidget(FEdit, TAlignLayout::Top, QMargins(8, 4, 8, 4));
    // ResultStr holds the start value even when the user never types.
    ResultStr = AValueStr;
    QObject::connect(FEdit.data(), &QLineEdit::textChanged, FEdit.data(),
                     [this](const QString& AText) { ResultStr = AText; });
    return *this;
}

TnDlgEx& TnDlgEx::InputPassword(const QString& AValueStr)
{
    InputEdit(AValueStr);
    FEdit->setEchoMode(QLineEdit::Password);
    return *this;
}

TnDlgEx& TnDlgEx::InputMemo(const QString& AValueStr)
{
    if (!FLayoutMain) Msg(QString());
    LabelToTop();
    FMemo = new QPlainTextEdit(FLayoutMain);
    FMemo->setObjectName(QStringLiteral("Memo"));
    // Each <BR> in the start value becomes a line break.
    FMemo->setPlainText(LineBreaks(AValueStr));
    FDock->AddWidget(FMemo, TAlignLayout::Client, QMargins(8, 4, 8, 4));
    GrowBy(80, 200);
    // ResultStr holds the memo's lines as one comma text, set once now and again on each change.
    auto update = [this] {
        TStringList lines;
        lines.SetText(FMemo->toPlainText());
        ResultStr = lines.CommaText();
    };
    update();
    QObject::connect(FMemo.data(), &QPlainTextEdit::textChanged, FMemo.data(), update);
    return *this;
}

void TnDlgEx::CreateList()
{
    LabelToTop();
    FListBox = new QListWidget(FLayoutMain);
    FListBox->setObjectName(QStringLiteral("ListBox"));
    // With single selection, ResultItemIndex is the one selected row, or -1.
    FListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    FDock->AddWidget(FListBox, TAlignLayout::Client, QMargins(8, 4, 8, 4));
    GrowBy(80, 200);
    QObject::connect(FListBox.data(), &QListWidget::itemSelectionChanged, FListBox.data(),
                     [this] { ListBoxChange(); });
    // itemChanged fires when a check box is toggled, which keeps the checked list current.
    QObject::connect(FListBox.data(), &QListWidget::itemChanged, FListBox.data(),
                     [this](QListWidgetItem*) { ListBoxChange(); });
    // The view makes a row current without selecting it (when it takes the focus with none
    // current); that row would look chosen while Enter chooses nothing.
    QObject::connect(FListBox.data(), &QListWidget::currentRowChanged, FListBox.data(), [this](int ARow) {
        if (ARow >= 0 && !FListBox->item(ARow)->isSelected())
            FListBox->selectionModel()->select(FListBox->model()->index(ARow, 0),
                                               QItemSelectionModel::ClearAndSelect);
    });
}

TnDlgEx& TnDlgEx::InputList(const QString& AValueCommaText, int AItemIndex)
{
    if (!FLayoutMain) Msg(QString());
    CreateList();
    TStringList items;
    items.SetStrictDelimiter(true);
    items.SetCommaText(AValueCommaText);
    {
        // Signals stay blocked while filling, and the single ListBoxChange at the end sets the
        // results once.
        const QSignalBlocker blocker(FListBox.data());
        for (int i = 0; i < items.Count(); ++i) {
            auto* item = new QListWidgetItem(items[i], FListBox);
            // Every item starts checked.
            SetItemChecked(item, true);
        }
    }
    if (FListBox->count() > 0)
        FListBox->setCurrentRow(AItemIndex >= 0 && AItemIndex < FListBox->count() ? AItemIndex : 0);
    ListBoxChange();
    return *this;
}

bool TnDlgEx::IsItemChecked(const QListWidgetItem* AItem) const
{
    // While the check boxes are hidden the state lives in CheckedRole, and ShowCheckBoxes later
    // turns it into visible check states.
    if (FCheckBoxesVisible) return AItem->checkState() == Qt::Checked;
    return AItem->data(CheckedRole).toBool();
}

void TnDlgEx::SetItemChecked(QListWidgetItem* AItem, bool AValue)
{
    if (FCheckBoxesVisible)
        AItem->setCheckState(AValue ? Qt::Checked : Qt::Unchecked);
    else
        AItem->setData(CheckedRole, AValue);
}

void TnDlgEx::ListBoxChange()
{
    if (!FListBox) return;
    const QList<QListWidgetItem*> selected = FListBox->selectedItems();
    // Example: items A, B, C with B selected and A and C checked give ResultItemIndex 1,
    // ResultStringList A and C, and ResultStr their comma text.
    ResultItemIndex = selected.isEmpty() ? -1 : FListBox->row(selected.constFirst());
    TStringList& checked = ResultStringList();
    checked.Clear();
    for (int i = 0; i < FListBox->count(); ++i)
        if (IsItemChecked(FListBox->item(i))) checked.Add(FListBox->item(i)->text());
    ResultStr = checked.CommaText();
}

TnDlgEx& TnDlgEx::ShowSearchBox(const QString& ATextPrompt)
{
    if (!FLayoutMain) Msg(QString());
    FEditSearch = new QLineEdit(FLayoutMain);
    FEditSearch->setObjectName(QStringLiteral("EditSearch"));
    FEditSearch->setPlaceholderText(ATextPrompt);
    FDock->AddWidget(FEditSearch, TAlignLayout::Bottom, QMargins(8, 4, 8, 8));
    GrowBy(0, 30);
    QObject::connect(FEditSearch.data(), &QLineEdit::textChanged, FEditSearch.data(),
                     [this](const QString& AText) { SearchChange(AText); });
    return *this;
}

void TnDlgEx::SearchChange(const QString& AText)
{
    if (!FListBox) return;
    int found = -1;
    // The first item whose text contains the search text, ignoring case; an empty text matches
    // nothing.
    if (!AText.isEmpty())
        for (int i = 0; i < FListBox->count() && found < 0; ++i)
            if (FListBox->item(i)->text().contains(AText, Qt::CaseInsensitive)) found = i;
    if (found >= 0) {
        FListBox->setCurrentRow(found);
        FListBox->scrollToItem(FListBox->item(found));
    } else {
        // Clearing the current row as well keeps the currentRowChanged handler from selecting it
        // again.
        FListBox->clearSelection();
        FListBox->setCurrentRow(-1);
    }
    ListBoxChange();
}

TnDlgEx& TnDlgEx::ShowCheckBoxes()
{
    // A second call, or a call before there is a list, does nothing.
    if (FCheckBoxesVisible || !FListBox) return *this;
    {
        const QSignalBlocker blocker(FListBox.data());
        for (int i = 0; i < FListBox->count(); ++i) {
            QListWidgetItem* item = FListBox->item(i);
            // The hidden state in CheckedRole becomes the visible check state, so items that
            // InputList checked stay checked.
            const bool checked = item->data(CheckedRole).toBool();
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    FCheckBoxesVisible = true;
    ListBoxChange();
    return *this;
}

TnDlgEx& TnDlgEx::CheckItems(bool AValue)
{
    if (!FListBox) return *this;
    {
        const QSignalBlocker blocker(FListBox.data());
        for (int i = 0; i < FListBox->count(); ++i)
            SetItemChecked(FListBox->item(i), AValue);
    }
    ListBoxChange();
    return *this;
}

TnDlgEx& TnDlgEx::CheckedItems(const QString& ACheckedItemsCommaText)
{
    TStringList items;
    items.SetStrictDelimiter(true);
    items.SetCommaText(ACheckedItemsCommaText);
    return CheckedItems(items);
}

TnDlgEx& TnDlgEx::CheckedItems(const TStringList& ACheckedItemsSL)
{
    if (!FLayoutMain) Msg(QString());
    ShowCheckBoxes();
    FCheckBoxesVisible = true;
    if (FListBox) {
        const QSignalBlocker blocker(FListBox.data());
        for (int i = 0; i < FListBox->count(); ++i) {
            QListWidgetItem* item = FListBox->item(i);
            bool checked = false;
            // Names are matched case-insensitively, and every item not listed becomes unchecked.
            for (int j = 0; j < ACheckedItemsSL.Count() && !checked; ++j)
                checked = QString::compare(ACheckedItemsSL[j], item->text(), Qt::CaseInsensitive) == 0;
            SetItemChecked(item, checked);
        }
    }
    // The three selection buttons come along with the check boxes.
    ButtonSelectAll();
    ButtonSelectNone();
    ButtonSelectInverse();
    ListBoxChange();
    return *this;
}

TnDlgEx& TnDlgEx::InputColor(quint32 AValueColor, const QString& AHexColorText,
                             const QString& APresetColorText)
{
    if (!FLayoutMain) Msg(QString());
    LabelToTop();
    GrowBy(80, 160);
    BuildColorPicker(FDock, AValueColor, AHexColorText, APresetColorText);
    return *this;
}

TnDlgEx& TnDlgEx::InfoText(const QString& AText)
{
    if (!FLayoutMain) Msg(QString());
    // The label is created only once; later calls only change its text.
    if (!FLabelInfo) {
        FLabelInfo = new QLabel(FLayoutBottom);
        FLabelInfo->setObjectName(QStringLiteral("InfoText"));
        // Plain text, so any markup in AText shows as typed.
        FLabelInfo->setTextFormat(Qt::PlainText);
        FLabelInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        FBottomDock->AddWidget(FLabelInfo, TAlignLayout::Client, QMargins(8, 0, 8, 0));
    }
    FLabelInfo->setText(LineBreaks(AText));
    return *this;
}

TnDlgEx& TnDlgEx::ProgressBar(int AMin, int AMax, int AValue)
{
    if (!FLayoutMain) Msg(QString());
    FProgressBar = new QProgressBar(FLayoutMain);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setTextVisible(false);
    FProgressBar->setRange(AMin, AMax);
    FProgressBar->setValue(AValue);
    FProgressBar->setFixedHeight(20);
    // A dark track keeps the white text inside the bar readable on either side of the fill.
    FProgressBar->setStyleSheet(QStringLiteral("QProgressBar { background-color: #7B7B7B; border: none; }"
                                               "QProgressBar::chunk { background-color: #52B250; }"));
    FDock->AddWidget(FProgressBar, TAlignLayout::Bottom, QMargins(8, 8, 8, 16));
    // The bar's height plus its top and bottom margins: 20 + 8 + 16 = 44.
    GrowBy(0, 20 + 8 + 16);
    // The label is a child of the bar, laid over it by the inner layout, so its text sits centred
    // on top of the fill.
    FProgressBarLabel = new QLabel(FProgressBar);
    FProgressBarLabel->setObjectName(QStringLiteral("ProgressBarLabel"));
    FProgressBarLabel->setTextFormat(Qt::PlainText);
    FProgressBarLabel->setAlignment(Qt::AlignCenter);
    FProgressBarLabel->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    auto* inner = new QHBoxLayout(FProgressBar);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(FProgressBarLabel);
    // The stopwatch starts here, so ProgressRemainingTime counts from the moment the bar was
    // added.
    FProgressStopWatch.start();
    return *this;
}

TnDlgEx& TnDlgEx::Animation()
{
    if (!FLayoutMain) Msg(QString());
    // A bar without a range is Qt's running activity indicator.
    FAniIndicator = new QProgressBar(FLayoutMain);
    FAniIndicator->setObjectName(QStringLiteral("AniIndicator"));
    FAniIndicator->setRange(0, 0);
    FAniIndicator->setTextVisible(false);
    FAniIndicator->setFixedHeight(24);
    FDock->AddWidget(FAniIndicator, TAlignLayout::Bottom, QMargins(8, 8, 8, 16));
    // The indicator's height plus its margins: 24 + 8 + 16 = 48.
    GrowBy(0, 24 + 8 + 16);
    return *this;
}

TnDlgEx& TnDlgEx::Embed(QWidget* AEmbedControl, int MarginL, int MarginT, int MarginR, int MarginB)
{
    if (!FLayoutMain) Msg(QString());
    if (!AEmbedControl) return *this;
    // A second Embed hands the earlier control back first.
    ReleaseEmbedControl();
    LabelToTop();
    // Taken into another window, the control forgets where its owner put the focus.
    FEmbedFocus = AEmbedControl->focusWidget();
    const int width = AEmbedControl->width();
    int height = AEmbedControl->height() + MarginT + MarginB;
    // Example: a control 400 x 300 with no margins, a placed label two lines of 16 pixels high at
    // width 384, and a shown bar give 300 + 32 + 12 + 44 = 388.
    if (FLabelPlaced) height += FLabelText->heightForWidth(std::max(1, width - 16)) + 8 + 4;
    if (!FLayoutBottom->isHidden()) height += ButtonBarHeight;
    // The root takes the control's width, which may be less than MsgWidth.
    FLayoutMain->resize(width, height);
    FEmbedControl = AEmbedControl;
    FDock->AddWidget(AEmbedControl, TAlignLayout::Client, QMargins(MarginL, MarginT, MarginR, MarginB));
    AEmbedControl->show();
    return *this;
}

void TnDlgEx::ReleaseEmbedControl()
{
    // The remembered focus is dropped even when no control is embedded.
    FEmbedFocus = nullptr;
    if (!FEmbedControl) return;
    QWidget* control = FEmbedControl;
    FEmbedControl = nullptr;
    if (FDock) FDock->removeWidget(control);
    // Without a parent the control is no longer the root's child, so deleting the root leaves it
    // alive.
    control->setParent(nullptr);
}

TnDlgEx& TnDlgEx::SelectText()
{
    // When both exist, the edit is the one used.
    if (FEdit)
        FEdit->selectAll();
    else if (FMemo)
        FMemo->selectAll();
    return *this;
}

TnDlgEx& TnDlgEx::CaretAtEnd()
{
    FCaretAtEnd = true;
    return *this;
}

TnDlgEx& TnDlgEx::ReadOnlyText()
{
    if (FEdit)
        FEdit->setReadOnly(true);
    else if (FMemo)
        FMemo->setReadOnly(true);
    return *this;
}

TnDlgEx& TnDlgEx::SizeToMainForm(int APercent, Qt::Alignment AAlign)
{
    FSizeToMainFormPercentW = APercent;
    FSizeToMainFormPercentH = APercent;
    FAlignment = AAlign;
    return *this;
}

TnDlgEx& TnDlgEx::SizeToMainFormW(int APercent, Qt::Alignment AAlign)
{
    FSizeToMainFormPercentW = APercent;
    FAlignment = AAlign;
    return *this;
}

TnDlgEx& TnDlgEx::SizeToMainFormH(int APercent, Qt::Alignment AAlign)
{
    FSizeToMainFormPercentH = APercent;
    FAlignment = AAlign;
    return *this;
}

TnDlgEx& TnDlgEx::AllowResize()
{
    FAllowResize = true;
    return *this;
}

TnDlgEx& TnDlgEx::AllowClose(TnDlgBaseAllowCloseEvent AOnAllowClose)
{
    FOnAllowClose = std::move(AOnAllowClose);
    return *this;
}

// --- Showing

void TnDlgEx::BeginShow(std::function<void(TModalResult)> ACloseRequest)
{
    FCloseRequest = std::move(ACloseRequest);
    // The results are refreshed before showing, so they are current even after filling with
    // blocked signals.
    if (FListBox) ListBoxChange();
    // A dialog records its default button only while the button sits inside it, which it does
    // from now on; made default before, the button only looked like one.
    if (QPushButton* button = DefaultButton()) {
        button->setDefault(false);
        button->setDefault(true);
    }
    // The embedded control's buttons would make themselves the default on focus as well.
    if (FLayoutMain)
        for (QPushButton* button : FLayoutMain->findChildren<QPushButton*>())
            button->setAutoDefault(false);
    FocusFirst();
}

void TnDlgEx::FocusFirst()
{
    // The edit, or else the colour picker's hex field, gets the focus first.
    if (QLineEdit* edit = FEdit ? FEdit.data() : FColorText.data()) {
        edit->setFocus();
        if (FCaretAtEnd) {
            edit->deselect();
            // end(false) moves the caret to the end without selecting.
            edit->end(false);
        } else {
            edit->selectAll();
        }
        return;
    }
    if (FMemo) {
        FMemo->setFocus();
        FMemo->selectAll();
        return;
    }
    if (FListBox) {
        FListBox->setFocus();
        // The preselected row is scrolled into view.
        if (QListWidgetItem* item = FListBox->currentItem()) FListBox->scrollToItem(item);
        return;
    }
    if (FEmbedControl) {
        // Where the control's owner put the focus (before embedding it, or as it was shown),
        // unless that is a button: Enter would press it, which the user cannot see coming.
        QWidget* focus = FEmbedFocus ? FEmbedFocus.data() : FEmbedControl->focusWidget();
        if (!focus || qobject_cast<QAbstractButton*>(focus)) focus = FEmbedControl->focusProxy();
        if (focus) {
            focus->setFocus();
            return;
        }
        // An editor's dialog never opens with Enter on a button that closes it.
        if (FKeepEnter) return;
    }
    // Without any input, the default button gets the focus.
    if (QPushButton* button = DefaultButton()) button->setFocus();
}

void TnDlgEx::EndShow()
{
    // With the callback cleared, a later RequestClose does nothing.
    FCloseRequest = nullptr;
    // Taking the root out of the presenter's window makes it the dialog's own again, for
    // FreeDialog to delete.
    if (FLayoutMain && FLayoutMain->parentWidget()) FLayoutMain->setParent(nullptr);
    ReleaseEmbedControl();
}

bool TnDlgEx::Show()
{
    const TModalResult result = ShowMr();
    // Only OK and Yes count as true; Retry, though a default result, gives false.
    return result == mrOk || result == mrYes;
}

TModalResult TnDlgEx::ShowMr()
{
    if (!FLayoutMain) Msg(QString());
    // An exception that unwinds through the presenter before it ended the showing (one raised by
    // a presenter, or by a handler that a test drives directly) ends the dialog here, so that no
    // close request points into the presenter's gone stack frame and the root widget is the
    // helper's again.
    const auto ended = qScopeGuard([this] {
        // The guard runs on a normal return and during the rethrow alike; it skips EndShow when
        // the showing has already ended.
        if (FCloseRequest || (FLayoutMain && FLayoutMain->parentWidget())) EndShow();
    });
    // Cleared first, so that an error from an earlier showing is not raised again.
    FShowError = nullptr;
    const TModalResult result = DlgPresenter().ShowDialog(*this);
    FModalResult = result;
    if (FShowError) std::rethrow_exception(std::exchange(FShowError, nullptr));
    return result;
}

bool TnDlgEx::ShowWarning()
{
    const quint32 saved = FCaptionColor;
    FCaptionColor = 0xFFDC143C;
    // The caption colour changes only for this showing; the guard restores it even when Show
    // raises.
    const auto restore = qScopeGuard([this, saved] { FCaptionColor = saved; });
    return Show();
}

QString TnDlgEx::MessageText() const
{
    return FLabelText ? FLabelText->text() : QString();
}

void TnDlgEx::SetMessageText(const QString& AValue)
{
    // Without a build, an empty message is built first.
    if (!FLabelText) Msg(QString());
    FLabelText->setText(AValue);
    // Text given to a dialog whose message was empty places the label now; clearing the text later
    // does not take it away.
    if (!FLabelPlaced && !AValue.isEmpty()) PlaceLabel();
}

QProgressBar* TnDlgEx::CheckedProgressBar() const
{
    // Every progress accessor passes through this check, so using one without a prior ProgressBar
    // fails the assertion.
    Assert(!FProgressBar.isNull(), QStringLiteral("The dialog has no progress bar"));
    return FProgressBar;
}

int TnDlgEx::ProgressMin() const
{
    return CheckedProgressBar()->minimum();
}

void TnDlgEx::SetProgressMin(int AValue)
{
    CheckedProgressBar()->setMinimum(AValue);
}

int TnDlgEx::ProgressMax() const
{
    return CheckedProgressBar()->maximum();
}

void TnDlgEx::SetProgressMax(int AValue)
{
    CheckedProgressBar()->setMaximum(AValue);
}

int TnDlgEx::ProgressValue() const
{
    return CheckedProgressBar()->value();
}

void TnDlgEx::SetProgressValue(int AValue)
{
    CheckedProgressBar()->setValue(AValue);
}

QString TnDlgEx::ProgressText() const
{
    CheckedProgressBar();
    // The label is created together with the bar, so it exists whenever the check passes.
    return FProgressBarLabel->text();
}

void TnDlgEx::SetProgressText(const QString& AValue)
{
    CheckedProgressBar();
    FProgressBarLabel->setText(AValue);
}

void TnDlgEx::ProgressInc(const QString& AProgressBarText, int AIncValue)
{
    QProgressBar* bar = CheckedProgressBar();
    // A value pushed outside the range is ignored by QProgressBar, which leaves the bar where it
    // was, while the label text still changes.
    bar->setValue(bar->value() + AIncValue);
    FProgressBarLabel->setText(AProgressBarText);
}

double TnDlgEx::ProgressRemainingTime() const
{
    const QProgressBar* bar = CheckedProgressBar();
    const int value = bar->value();
    // A value of 0 gives 0 instead of dividing by zero.
    if (value == 0) return 0;
    const double elapsed = double(FProgressStopWatch.elapsed());
    // The time per unit so far, times the units left, in milliseconds: 30000 ms for 30 of 100
    // gives 70000 ms.
    const double remainingMs = RoundHalfEven(elapsed / value * (bar->maximum() - value));
    // Dividing by the milliseconds in a day gives a fraction of a day: 70000 ms is about 0.00081.
    return remainingMs / 86400000.0;
}

QString TnDlgEx::ProgressRemainingTimeAsStr() const
{
    // "..." stands in for the time while no progress has been made.
    if (CheckedProgressBar()->value() == 0) return QStringLiteral("...");
    return nStr::TimeToStr(ProgressRemainingTime(), QStringLiteral("hh:nn:ss"));
}
