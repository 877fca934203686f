/*
 * Edits a page's settings in a dialog. A left column holds units, DPI, orientation, width, height,
 * background colour, a rescale check box and the output format; a tab widget beside it holds a
 * notes memo and a placeholder memo. ShowDialog fills the controls from FDocItem with ToGUI,
 * embeds the root widget in a Cancel/OK dialog, and only on OK writes everything back with
 * FromGUI. While the dialog is open, FSize holds the size: each size handler updates it and
 * SizeToGUI redisplays it. FToGUIActive stops the value signals that this redisplay raises from
 * being handled as user edits.
 */
#include "Form.DocPage.h"

#include "Fmx.nColorButton.h"
#include "Obj.DocTree.h"
#include "Sys.DockLayout.h"
#include "Sys.EventGuard.h"
#include "Sys.NumberFormat.h"
#include "Sys.StringList.h"
#include "ToolClass.nFMXTools.h"
#include "ToolObj.nDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The key under which the output format is stored in the page's MiscSettings. OutputFormats fixes
// the combo rows, so ".jpg" is row 0 and ".png" is row 1.
const QString OutputFormatName = QStringLiteral("OutputFormat");
const QStringList OutputFormats = {QStringLiteral(".jpg"), QStringLiteral(".png")};
// Every row label gets this fixed width so the controls beside them start at the same x.
constexpr int LabelWidth = 110;

// The memo's lines as comma text, and back.
QString MemoToCommaText(const QPlainTextEdit* AMemo)
{
    // Each memo line becomes one entry of the comma text. CommaTextToMemo uses the same
    // strict-delimiter setting, so both functions read and write the same format.
    TStringList lines;
    lines.SetStrictDelimiter(true);
    lines.SetText(AMemo->toPlainText());
    return lines.CommaText();
}

void CommaTextToMemo(const QString& ACommaText, QPlainTextEdit* AMemo)
{
    TStringList lines;
    lines.SetStrictDelimiter(true);
    lines.SetCommaText(ACommaText);
    QStringList text;
    for (int i = 0; i < lines.Count(); ++i)
        text << lines[i];
    AMemo->setPlainText(text.join(QLatin1Char('\n')));
}

// A word-wrapping text beside a check box; a click on it toggles the box.
class TCheckLabel : public QLabel
{
public:
    // Plain text, so a label whose text contains markup still shows it as typed.
    TCheckLabel(const QString& AText, QCheckBox* ABox, QWidget* AParent) : QLabel(AText, AParent), FBox(ABox)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* AEvent) override
    {
        // Toggles on release of the left button only, and does nothing while the box is disabled.
        if (AEvent->button() == Qt::LeftButton && FBox->isEnabled()) FBox->toggle();
    }

private:
    QCheckBox* FBox;
};

QLabel* Heading(const QString& AText, QWidget* AParent)
{
    // A bold plain-text label that starts each section of the left column.
    auto* label = new QLabel(AText, AParent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A label and its control side by side.
void AddRow(QVBoxLayout* AColumn, const QString& ALabel, QWidget* AControl)
{
    auto* row = new QHBoxLayout();
    // The label gets the control's parent widget; adding the row to AColumn puts both widgets into
    // that column's widget.
    auto* label = new QLabel(ALabel, AControl->parentWidget());
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(LabelWidth);
    row->addWidget(label);
    // Stretch 1 lets the control take all the width left after the fixed-width label.
    row->addWidget(AControl, 1);
    AColumn->addLayout(row);
}

} // namespace

// FLayoutDocProp has no Qt parent; this object deletes it in the destructor.
TFormDocPage::TFormDocPage(QObject* AParent)
    : QObject(AParent), FDlg(std::make_unique<TnDlg>()), FLayoutDocProp(new QWidget())
{
    setObjectName(QStringLiteral("FormDocPage"));
    CreateControls();
}

TFormDocPage::~TFormDocPage()
{
    // FLayoutDocProp is a QPointer, so if something else already deleted the widget, data() is
    // null and this delete does nothing.
    delete FLayoutDocProp.data();
}

void TFormDocPage::CreateControls()
{
    QWidget* root = FLayoutDocProp;
    root->setObjectName(QStringLiteral("LayoutDocProp"));
    // The root's starting size; the left column is fixed at 260 px and the tab widget takes the
    // rest.
    root->resize(818, 454);
    auto* dock = new TDockLayout(root);

    auto* left = new QWidget(root);
    left->setObjectName(QStringLiteral("LayoutPageSettings"));
    left->setFixedWidth(260);
    dock->AddWidget(left, TAlignLayout::Left, QMargins(8, 8, 8, 8));
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Heading(QStringLiteral("Page settings"), left));

    FComboBoxUnits = new QComboBox(left);
    FComboBoxUnits->setObjectName(QStringLiteral("ComboBoxUnits"));
    AddRow(column, QStringLiteral("Units"), FComboBoxUnits);
    FNumberBoxDPI = new QSpinBox(left);
    FNumberBoxDPI->setObjectName(QStringLiteral("NumberBoxDPI"));
    // DPI is a whole number from 50 to 2400; ToGUI rounds and clamps the page's DPI into this
    // range.
    FNumberBoxDPI->setRange(50, 2400);
    AddRow(column, QStringLiteral("DPI"), FNumberBoxDPI);
    FComboBoxOrientation = new QComboBox(left);
    FComboBoxOrientation->setObjectName(QStringLiteral("ComboBoxOrientation"));
    AddRow(column, QStringLiteral("Orientation"), FComboBoxOrientation);
    FNumberBoxWidth = new QDoubleSpinBox(left);
    FNumberBoxWidth->setObjectName(QStringLiteral("NumberBoxWidth"));
    AddRow(column, QStringLiteral("Width"), FNumberBoxWidth);
    FNumberBoxHeight = new QDoubleSpinBox(left);
    FNumberBoxHeight->setObjectName(QStringLiteral("NumberBoxHeight"));
    AddRow(column, QStringLiteral("Height"), FNumberBoxHeight);
    for (QDoubleSpinBox* box : {FNumberBoxWidth, FNumberBoxHeight}) {
        // Placeholder limits in pixels; SizeToGUI replaces them with FSize's limits and decimals
        // for the current unit.
        box->setRange(TPageSizeModel::MinPixels, TPageSizeModel::MaxPixels);
    }
    FColorButtonFillColor = new TnColorButton(left);
    FColorButtonFillColor->setObjectName(QStringLiteral("ColorButtonFillColor"));
    AddRow(column, QStringLiteral("Background color"), FColorButtonFillColor);
    // The box's text is longer than the column is wide: it wraps in a label that toggles the box.
    auto* realign = new QWidget(left);
    realign->setObjectName(QStringLiteral("LayoutRealignControls"));
    auto* realignRow = new QHBoxLayout(realign);
    realignRow->setContentsMargins(0, 0, 0, 0);
    FCheckBoxRealignControls = new QCheckBox(realign);
    FCheckBoxRealignControls->setObjectName(QStringLiteral("CheckBoxRealignControls"));
    realignRow->addWidget(FCheckBoxRealignControls, 0, Qt::AlignTop);
    realignRow->addWidget(
        new TCheckLabel(QStringLiteral("Rescale layers according to the size parameters set above"),
                        FCheckBoxRealignControls, realign),
        1);
    column->addWidget(realign);
    column->addSpacing(8);
    column->addWidget(Heading(QStringLiteral("Default output format"), left));
    FComboBoxOutputFormat = new QComboBox(left);
    FComboBoxOutputFormat->setObjectName(QStringLiteral("ComboBoxOutputFormat"));
    // The rows come from OutputFormats, so a row index and a position in that list are the same
    // thing.
    FComboBoxOutputFormat->addItems(OutputFormats);
    AddRow(column, QStringLiteral("File extension"), FComboBoxOutputFormat);
    column->addStretch(1);

    // The tab widget fills the space right of the fixed column, inset 8 px at top, right and
    // bottom.
    FTabControlPage = new QTabWidget(root);
    FTabControlPage->setObjectName(QStringLiteral("TabControlPage"));
    dock->AddWidget(FTabControlPage, TAlignLayout::Client, QMargins(0, 8, 8, 8));

    // The tab pages are made without a parent; addTab reparents them into the tab widget.
    auto* notes = new QWidget();
    auto* notesColumn = new QVBoxLayout(notes);
    auto* notesLabel = new QLabel(QStringLiteral("Informations about this template"), notes);
    notesLabel->setTextFormat(Qt::PlainText);
    notesColumn->addWidget(notesLabel);
    FMemoNotes = new QPlainTextEdit(notes);
    FMemoNotes->setObjectName(QStringLiteral("MemoNotes"));
    notesColumn->addWidget(FMemoNotes, 1);
    FTabControlPage->addTab(notes, QStringLiteral("Notes"));

    auto* placeholders = new QWidget();
    auto* placeholdersColumn = new QVBoxLayout(placeholders);
    auto* placeholdersLabel = new QLabel(
        QStringLiteral("During editing a placeholder can be replaced with a value (e.g. LastName=Miller)"),
        placeholders);
    placeholdersLabel->setTextFormat(Qt::PlainText);
    placeholdersLabel->setWordWrap(true);
    placeholdersColumn->addWidget(placeholdersLabel);
    FMemoPlaceholders = new QPlainTextEdit(placeholders);
    FMemoPlaceholders->setObjectName(QStringLiteral("MemoPlaceholders"));
    placeholdersColumn->addWidget(FMemoPlaceholders, 1);
    FLayoutPlaceholderButtons = new QWidget(placeholders);
    FLayoutPlaceholderButtons->setObjectName(QStringLiteral("LayoutPlaceholderButtons"));
    auto* buttons = new QHBoxLayout(FLayoutPlaceholderButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* addDefaults =
        new QPushButton(QStringLiteral("Add Default Placeholders"), FLayoutPlaceholderButtons);
    addDefaults->setObjectName(QStringLiteral("ButtonAddDefaultPlaceholders"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), FLayoutPlaceholderButtons);
    clear->setObjectName(QStringLiteral("ButtonClearPlaceholders"));
    buttons->addWidget(addDefaults);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    placeholdersColumn->addWidget(FLayoutPlaceholderButtons);
    FTabControlPage->addTab(placeholders, QStringLiteral("Placeholders"));

    // The signals are connected only after every control exists, so no handler can run on a
    // half-built form.
    QObject::connect(FComboBoxUnits, &QComboBox::currentIndexChanged, this,
                     [this] { Guarded([this] { UnitsChanged(); }); });
    QObject::connect(FNumberBoxDPI, &QSpinBox::valueChanged, this,
                     [this] { Guarded([this] { DpiChanged(); }); });
    QObject::connect(FNumberBoxWidth, &QDoubleSpinBox::valueChanged, this,
                     [this] { Guarded([this] { SizeChanged(true); }); });
    QObject::connect(FNumberBoxHeight, &QDoubleSpinBox::valueChanged, this,
                     [this] { Guarded([this] { SizeChanged(false); }); });
    QObject::connect(FComboBoxOrientation, &QComboBox::currentIndexChanged, this,
                     [this] { Guarded([this] { OrientationChanged(); }); });
    QObject::connect(addDefaults, &QPushButton::clicked, this,
                     [this] { Guarded([this] { AddDefaultPlaceholdersClick(); }); });
    // Clear only empties the memo; like every edit here, it reaches the document only through
    // FromGUI after OK.
    QObject::connect(clear, &QPushButton::clicked, this, [this] { FMemoPlaceholders->clear(); });
    QObject::connect(FColorButtonFillColor, &QPushButton::clicked, this,
                     [this] { Guarded([this] { ColorButtonClick(); }); });
}

// Sets the document whose placeholder list is shown and written, and styles both the form and its
// dialog. With a null document the placeholder memo starts empty and is never written back.
void TFormDocPage::Init(TDocTree* ADocTree, const QString& AStyleBook, const QString& AButtonStyleLookup,
                        bool AIsDarkMode)
{
    FDocTree = ADocTree;
    FDlg->SetStyleBook(AStyleBook);
    FDlg->SetButtonStyleLookup(AButtonStyleLookup);
    nFMXTools::FormSetStyle(FLayoutDocProp, AStyleBook, AButtonStyleLookup);
    // Styling takes the tab bars off; the two pages are chosen by theirs.
    FTabControlPage->tabBar()->show();
    QPalette palette = FLayoutDocProp->palette();
    // Dark mode gets an opaque dark grey; otherwise the colour has alpha 0, so the filled
    // background is transparent white.
    palette.setColor(QPalette::Window, QColor::fromRgba(AIsDarkMode ? 0xFF3B3B3B : 0x00FFFFFF));
    FLayoutDocProp->setPalette(palette);
    FLayoutDocProp->setAutoFillBackground(true);
}

// Returns true only on OK. Only then do FDocItem and the document's placeholder list take the
// edits; on Cancel both stay as they were.
bool TFormDocPage::ShowDialog(bool AShowCheckBoxRealignControls, const QString& ADefaultPlaceholdersCommaText)
{
    FDefaultPlaceholdersCommaText = ADefaultPlaceholdersCommaText;
    // The default-placeholder buttons appear only when the caller supplies a non-empty list of
    // defaults.
    FLayoutPlaceholderButtons->setVisible(!ADefaultPlaceholdersCommaText.isEmpty());
    ToGUI();
    // Checked again on every opening, whatever the user chose last time.
    FCheckBoxRealignControls->setChecked(true);
    // The box's parent row is hidden, so its label disappears with it.
    FCheckBoxRealignControls->parentWidget()->setVisible(AShowCheckBoxRealignControls);
    FComboBoxUnits->setFocus();
    const bool ok =
        FDlg->MsgCancelOK(QStringLiteral("Document settings|")).Embed(FLayoutDocProp, 1, 1, 1, 1).Show();
    if (ok) FromGUI();
    return ok;
}

void TFormDocPage::ToGUI()
{
    // The flag stays set until the function returns, including on an exception, so every value
    // change it makes is ignored by the handlers.
    FToGUIActive = true;
    const auto done = qScopeGuard([this] { FToGUIActive = false; });
    {
        // Clearing and refilling the combos emits currentIndexChanged; the blockers keep those
        // emissions from reaching the handlers at all.
        const QSignalBlocker units(FComboBoxUnits);
        const QSignalBlocker orientation(FComboBoxOrientation);
        FComboBoxUnits->clear();
        for (const TnUnits unit : {TnUnits::Pixel, TnUnits::Inch, TnUnits::CM, TnUnits::MM})
            FComboBoxUnits->addItem(UnitsToStr(unit));
        FComboBoxOrientation->clear();
        FComboBoxOrientation->addItems({QStringLiteral("Landscape"), QStringLiteral("Portrait")});
    }
    // FSize starts from the page's stored pixel size, DPI and unit.
    FSize.Assign(FDocItem.SizeX, FDocItem.SizeY, FDocItem.DPI, FDocItem.Units);
    {
        const QSignalBlocker units(FComboBoxUnits);
        FComboBoxUnits->setCurrentIndex(FComboBoxUnits->findText(UnitsToStr(FDocItem.Units)));
    }
    // The spin box rounds and clamps, e.g. 300.4 becomes 300 and 3000 becomes 2400. FSize then
    // takes the value as shown, so the size model and the form agree.
    FNumberBoxDPI->setValue(RoundToInt(double(FDocItem.DPI)));
    FSize.SetDpi(float(FNumberBoxDPI->value()));
    SizeToGUI();
    FColorButtonFillColor->SetColor(FDocItem.Fill.Color);
    CommaTextToMemo(FDocItem.Text(), FMemoNotes);
    // Without a document the placeholder memo is emptied.
    CommaTextToMemo(FDocTree ? FDocTree->PlaceHolderList().CommaText() : QString(), FMemoPlaceholders);
    const int format = int(OutputFormats.indexOf(FDocItem.MiscSettings.GetValueStr(OutputFormatName)));
    // A stored format that is not in OutputFormats, or none at all, selects row 0 (".jpg").
    FComboBoxOutputFormat->setCurrentIndex(format >= 0 ? format : 0);
}

void TFormDocPage::FromGUI()
{
    // The unit comes from FSize rather than the combo; both change together through UnitsChanged.
    FDocItem.Units = FSize.Units();
    FDocItem.DPI = float(FNumberBoxDPI->value());
    // Sizes are stored in pixels whatever unit was shown, e.g. 2 inches at 300 DPI are kept as
    // 600.
    FDocItem.SizeX = float(FSize.PixelWidth());
    FDocItem.SizeY = float(FSize.PixelHeight());
    FDocItem.Fill.Color = FColorButtonFillColor->Color();
    FDocItem.SetText(MemoToCommaText(FMemoNotes));
    // The placeholder memo is written into the document itself, not into FDocItem, and only when
    // there is a document.
    if (FDocTree) FDocTree->PlaceHolderList().SetCommaText(MemoToCommaText(FMemoPlaceholders));
    FDocItem.MiscSettings.SetValueStr(OutputFormatName, FComboBoxOutputFormat->currentText());
}

bool TFormDocPage::RealignControls() const
{
    return FCheckBoxRealignControls->isChecked();
}

void TFormDocPage::SetRealignControls(bool AValue)
{
    FCheckBoxRealignControls->setChecked(AValue);
}

void TFormDocPage::SizeToGUI()
{
    // The flag's previous value is restored rather than cleared, so a call made from ToGUI leaves
    // the flag set for the rest of ToGUI.
    const bool active = FToGUIActive;
    FToGUIActive = true;
    const auto done = qScopeGuard([this, active] { FToGUIActive = active; });
    const int decimals = PageLengthDecimals(FSize.Units());
    for (QDoubleSpinBox* box : {FNumberBoxWidth, FNumberBoxHeight}) {
        // Decimals and range are set before the values, so a value in the new unit is neither
        // clamped by the old range nor rounded to the old precision.
        box->setDecimals(decimals);
        box->setRange(FSize.MinLength(), FSize.MaxLength());
    }
    FNumberBoxWidth->setValue(FSize.Width());
    FNumberBoxHeight->setValue(FSize.Height());
    // The orientation row index is the enum value. This matches OrientationChanged, which converts
    // the index back, and relies on ToGUI adding Landscape before Portrait.
    FComboBoxOrientation->setCurrentIndex(int(FSize.Orientation()));
}

void TFormDocPage::UnitsChanged()
{
    // The index is -1 while the combo is empty, which happens during ToGUI's refill.
    if (FToGUIActive || FComboBoxUnits->currentIndex() < 0) return;
    FSize.SetUnits(StrToUnits(FComboBoxUnits->currentText()));
    SizeToGUI();
}

void TFormDocPage::DpiChanged()
{
    if (FToGUIActive) return;
    FSize.SetDpi(float(FNumberBoxDPI->value()));
    // The sizes keep their values in the unit; only the limits follow the DPI.
    SizeToGUI();
}

void TFormDocPage::SizeChanged(bool AWidth)
{
    // Only the edited side changes in FSize. The box being typed into is not rewritten, so the
    // cursor and the partly typed text stay as they are.
    if (FToGUIActive) return;
    if (AWidth)
        FSize.SetWidth(FNumberBoxWidth->value());
    else
        FSize.SetHeight(FNumberBoxHeight->value());
    // While the orientation row follows the new size, OrientationChanged must not run and swap
    // width and height.
    FToGUIActive = true;
    const auto done = qScopeGuard([this] { FToGUIActive = false; });
    FComboBoxOrientation->setCurrentIndex(int(FSize.Orientation()));
}

void TFormDocPage::OrientationChanged()
{
    if (FToGUIActive || FComboBoxOrientation->currentIndex() < 0) return;
    // A chosen orientation goes to FSize, and SizeToGUI then shows the resulting width and height.
    FSize.SetOrientation(TPageOrientation(FComboBoxOrientation->currentIndex()));
    SizeToGUI();
}

void TFormDocPage::AddDefaultPlaceholdersClick()
{
    // Splitting an empty memo gives one empty string; that is dropped so the defaults don't follow
    // a blank first line.
    QStringList lines = FMemoPlaceholders->toPlainText().split(QLatin1Char('\n'));
    if (lines == QStringList{QString()}) lines.clear();
    FMemoPlaceholders->setPlainText(
        AddDefaultPlaceholders(lines, FDefaultPlaceholdersCommaText).join(QLatin1Char('\n')));
}

void TFormDocPage::ColorButtonClick()
{
    // A dialog built from FDlg; the colour button changes only if the user picks OK.
    TnDlg dlg(FDlg.get());
    if (dlg.MsgCancelOK(QStringLiteral("Change color|")).InputColor(FColorButtonFillColor->Color()).Show())
        FColorButtonFillColor->SetColor(dlg.ResultColor());
}
