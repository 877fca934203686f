/*
 * Backs the dialog helper's result fields, file and folder choosers and colour picker. The
 * choosers fill a choice record, ask the current presenter from DlgPresenter(), and store the
 * confirmed path, or the starting value on cancel, in ResultStr. The picker keeps FResultColor,
 * the hex field, the colour panel and its colour box in step: swatches, the hex field and
 * SetResultColor write all three, while the panel's OnChange writes the colour and the field.
 * Signals of the hex field are blocked during these writes so one change does not feed back into
 * another.
 */
#include "ToolObj.nDlgBase.h"

#include "Fmx.nColorPanel.h"
#include "Sys.DockLayout.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"
#include "ToolObj.nDlgPresenter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

TnDlgBase::TnDlgBase()
{
    // Set once here, so every later fill of the list result uses strict delimiting.
    FResultStringList.SetStrictDelimiter(true);
}

TnDlgBase::~TnDlgBase() = default;

// --- TnDlgIO

bool TnDlgIO::FileOpen(const QString& ATitle, const QString& AFilenameNoPath, const QString& AInitialDir,
                       const QString& AFilter, const QString& ADefaultExt)
{
    TnFileChoice choice;
    choice.Title = ATitle;
    choice.FileName = AFilenameNoPath;
    choice.InitialDir = AInitialDir;
    choice.Filter = AFilter;
    choice.DefaultExt = ADefaultExt;
    QString path = AFilenameNoPath;
    const bool confirmed = DlgPresenter().ChooseOpenFile(choice, path);
    ResultStr = confirmed ? path : AFilenameNoPath;
    return confirmed;
}

bool TnDlgIO::FileOpen(const QString& ATitle, const QString& AFilenameWithPath, const QString& AFilter,
                       const QString& ADefaultExt)
{
    // Splits a full path into the name shown in the chooser and the folder it opens in.
    return FileOpen(ATitle, nPath::ExtractFileName(AFilenameWithPath),
                    nPath::ExtractFilePath(AFilenameWithPath, true), AFilter, ADefaultExt);
}

bool TnDlgIO::FileSaveAs(const QString& ATitle, const QString& AFilename, const QString& AFilter,
                         const QString& ADefaultExt)
{
    TnFileChoice choice;
    choice.Title = ATitle;
    choice.FileName = nPath::ExtractFileName(AFilename);
    choice.InitialDir = nPath::ExtractFilePath(AFilename, true);
    choice.Filter = AFilter;
    choice.DefaultExt = ADefaultExt;
    QString path = choice.FileName;
    const bool confirmed = DlgPresenter().ChooseSaveFile(choice, path);
    // On cancel ResultStr keeps only the name part of AFilename, not its folder.
    ResultStr = confirmed ? path : choice.FileName;
    return confirmed;
}

bool TnDlgIO::DirSelect(const QString& ATitle, const QString& ARoot, const QString& ACurrentDir,
                        bool AAllowNewFolder)
{
    QString dir = ACurrentDir;
    const bool chosen = DlgPresenter().ChooseFolder(ATitle, ARoot, ACurrentDir, AAllowNewFolder, dir);
    ResultStr = chosen ? dir : ACurrentDir;
    return chosen;
}

bool TnDlgIO::DirSelect(const QString& ATitle, const QString& ARoot, QLineEdit* AEdit, bool AAllowNewFolder)
{
    // With no edit the current folder is empty, so the presenter starts the chooser at ARoot
    // instead.
    const bool chosen = DirSelect(ATitle, ARoot, AEdit ? AEdit->text() : QString(), AAllowNewFolder);
    // The edit is changed only when a folder was chosen; a cancel leaves its text as it was.
    if (chosen && AEdit) AEdit->setText(ResultStr);
    return chosen;
}

// --- TnDlgColor

const std::array<quint32, 40>& TnDlgColor::PresetColors()
{
    static const std::array<quint32, 40> colors = {
        0xFF000000, 0xFF003399, 0xFF003333, 0xFF003300, 0xFF663300, 0xFF000080, 0xFF353333, 0xFF333333,
        0xFF800000, 0xFFFF6600, 0xFF808000, 0xFF008000, 0xFF008080, 0xFF0000FF, 0xFF666699, 0xFF808080,
        0xFFFF0000, 0xFFFF9900, 0xFF99CC00, 0xFF339966, 0xFF33CCCC, 0xFF3366FF, 0xFF800080, 0xFF999999,
        0xFFFF00FF, 0xFFFFCC00, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF00CCFF, 0xFF993366, 0xFFC0C0C0,
        0xFFFF99CC, 0xFFFFCC99, 0xFFFFFF99, 0xFFCCFFCC, 0xFFCCFFFF, 0xFF99CCFF, 0xFFCC99FF, 0xFFFFFFFF};
    return colors;
}

void TnDlgColor::SetResultColor(quint32 AValue)
{
    FResultColor = AValue;
    if (FColorText) {
        // Blocks the edit's signals while its text is replaced, so handlers connected to it do not
        // react to this programmatic change.
        const QSignalBlocker blocker(FColorText.data());
        FColorText->setText(ColorToHexText(AValue));
    }
    // The box is set directly only when there is no panel.
    if (FColorPanel)
        FColorPanel->SetColor(AValue); // tells its colour box too
    else if (FColorBox)
        FColorBox->SetColor(AValue);
}

quint32 TnDlgColor::HexTextToColor(const QString& AText)
{
    QString digits;
    // Keeps only hex digits, so "#80ff0000" becomes "80ff0000", and 0x80FF0000.
    for (const QChar c : AText)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            digits += c;
    // Text with no hex digit at all yields colour 0 instead of a failed conversion.
    if (digits.isEmpty()) digits = QStringLiteral("0");
    bool ok = false;
    // Fails when the digits overflow 64 bits, that is, more than 16 significant digits.
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok) return 0xFFFFFFFF;
    // Extra digits are cut from the top: "123456789" gives 0x123456789, kept as 0x23456789.
    return quint32(value & 0xFFFFFFFFu);
}

QString TnDlgColor::ColorToHexText(quint32 AColor)
{
    return nStr::AlphaColorToStr(AColor, 8, QStringLiteral("#"));
}

void TnDlgColor::ColorTextFinished()
{
    // Writing back through SetResultColor also rewrites the field in the canonical form, so "ff"
    // shows as eight digits.
    if (FColorText) SetResultColor(HexTextToColor(FColorText->text()));
}

void TnDlgColor::BuildColorPicker(TDockLayout* ARootLayout, quint32 AColor, const QString& AHexColorText,
                                  const QString& APresetColorText)
{
    QWidget* root = ARootLayout->parentWidget();

    FLayout = new QWidget(root);
    FLayout->setObjectName(QStringLiteral("Layout"));
    // The layout fills the space the colour panel, added later at the left, leaves over.
    ARootLayout->AddWidget(FLayout, TAlignLayout::Client, QMargins(0, 8, 0, 8));
    auto* dock = new TDockLayout(FLayout);

    FColorBox = new TnColorBox(FLayout);
    FColorBox->setObjectName(QStringLiteral("ColorBox"));
    FColorBox->setFixedHeight(32);
    dock->AddWidget(FColorBox, TAlignLayout::MostTop, QMargins(8, 8, 8, 8));

    auto* hexLabel = new QLabel(FLayout);
    hexLabel->setTextFormat(Qt::PlainText);
    hexLabel->setText(AHexColorText.isEmpty() ? QStringLiteral("Hex color with opacity") : AHexColorText);
    dock->AddWidget(hexLabel, TAlignLayout::Top, QMargins(8, 8, 8, 0));

    FColorText = new QLineEdit(FLayout);
    FColorText->setObjectName(QStringLiteral("ColorText"));
    dock->AddWidget(FColorText, TAlignLayout::Top, QMargins(8, 4, 8, 8));
    // The edit is the connection's context, so the lambda goes away with the edit.
    QObject::connect(FColorText.data(), &QLineEdit::editingFinished, FColorText.data(),
                     [this] { ColorTextFinished(); });

    auto* presetLabel = new QLabel(FLayout);
    presetLabel->setTextFormat(Qt::PlainText);
    presetLabel->setText(APresetColorText.isEmpty() ? QStringLiteral("Color presets") : APresetColorText);
    dock->AddWidget(presetLabel, TAlignLayout::Top, QMargins(8, 8, 8, 0));

    FColorSelectLayout = new QWidget(FLayout);
    FColorSelectLayout->setObjectName(QStringLiteral("ColorSelectLayout"));
    dock->AddWidget(FColorSelectLayout, TAlignLayout::Client, QMargins(8, 4, 48, 0));
    auto* grid = new QGridLayout(FColorSelectLayout);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // 40 presets in 10 columns make four rows; preset 23 goes to row 2, column 3.
    constexpr int columns = 10;
    const auto& presets = PresetColors();
    for (int i = 0; i < int(presets.size()); ++i) {
        const quint32 color = presets[size_t(i)];
        auto* swatch = new QPushButton(FColorSelectLayout);
        swatch->setObjectName(QStringLiteral("ColorSwatch%1").arg(i));
        swatch->setFixedSize(21, 21);
        swatch->setFocusPolicy(Qt::NoFocus);
        swatch->setAutoDefault(false);
        swatch->setToolTip(ColorToHexText(color));
        // Only the low 24 bits colour the swatch, so alpha is not shown; 0x80123456 paints
        // "#123456", while the tooltip keeps all eight digits.
        swatch->setStyleSheet(
            QStringLiteral("QPushButton { background-color: #%1; border: 1px solid #A9A9A9; }")
                .arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
        // The colour is captured by value, so each swatch sets its own preset.
        QObject::connect(swatch, &QPushButton::clicked, swatch, [this, color] { SetResultColor(color); });
        grid->addWidget(swatch, i / columns, i % columns);
    }

    // The panel is a child of the root widget, not of FLayout, and sits beside it.
    FColorPanel = new TnColorPanel(root);
    FColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    ARootLayout->AddWidget(FColorPanel, TAlignLayout::Left, QMargins(0, 8, 0, 8));
    // The box is attached before the initial colour is set, so that setting reaches it too.
    FColorPanel->SetColorBox(FColorBox);
    FColorPanel->OnChange = [this] {
        // Reads the panel's colour rather than the box's, keeping the panel as the source of the
        // result.
        FResultColor = FColorPanel->Color();
        if (FColorText) {
            const QSignalBlocker blocker(FColorText.data());
            FColorText->setText(ColorToHexText(FResultColor));
        }
    };

    // Applied last, when the field, box and panel all exist, so every one shows the starting
    // colour.
    SetResultColor(AColor);
}
