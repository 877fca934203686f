// The property form's controls, page by page: built in code with the names, ranges and choices
// the form is known by, each tied to the item value it edits. Form.DocProp.cpp holds what the form
// does with them.

#include "Form.DocPropControls.h"

#include "Fmx.nCheckGroupPicker.h"
#include "Fmx.nColorButton.h"
#include "Fmx.nExpander.h"
#include "Obj.DocItem.h"
#include "Rules.DocPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace DocPropBuild;

// Dereferences FControls and parents the panel to FForm, so both must exist before this runs. Rows
// are bound here in build order, so the common values are filled first and then each tab's
// controls, in the order the four Create calls below make the tabs.
void TFormDocProp::CreateControls()
{
    TControls& c = *FControls;

    // The panel: the common values on top, the tabs under them.
    auto* panel = Named(new QWidget(FForm.get()), "LayoutDocControlProp");
    // The panel is parented to the never-shown form until the designer puts it into its own
    // layout. Its fixed width of 264 is the width the tab bar's padding is chosen for.
    panel->setFixedWidth(264);
    FLayoutDocControlProp = panel;
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    c.LayoutPropCommon = Named(new QWidget, "LayoutPropCommon");
    auto* propCommon = new QVBoxLayout(c.LayoutPropCommon);
    propCommon->setContentsMargins(0, 0, 0, 0);
    c.LayoutCommon = Named(new QWidget, "LayoutCommon");
    propCommon->addWidget(c.LayoutCommon);
    auto* common = new QGridLayout(c.LayoutCommon);
    common->setContentsMargins(6, 6, 6, 6);
    // All four boxes start with no decimals. Each fill sets the decimals again from the page's
    // units.
    c.SpinEditPositionX = NewFloatBox("SpinEditPositionX", -99999, 99999, 1, 0);
    c.SpinEditPositionY = NewFloatBox("SpinEditPositionY", -99999, 99999, 1, 0);
    c.SpinEditWidth = NewFloatBox("SpinEditWidth", 0, 99999, 1, 0);
    c.SpinEditHeight = NewFloatBox("SpinEditHeight", 0, 99999, 1, 0);
    // Rotation runs from -359 to 359 in quarter steps, with two decimals.
    auto* rotation = NewFloatBox("SpinEditRotationAngle", -359, 359, 0.25, 2);
    // Opacity is shown as a whole percent from 0 to 100, while the item keeps a fraction (see the
    // opacity row below).
    auto* opacity = NewIntBox("SpinEditOpacity", 0, 100);
    const std::initializer_list<std::pair<const char*, QWidget*>> commonCells = {
        {"X", c.SpinEditPositionX}, {"Y", c.SpinEditPositionY}, {"W", c.SpinEditWidth},
        {"H", c.SpinEditHeight},    {"Rotation", rotation},     {"Opacity", opacity}};
    int cell = 0;
    // Two label and control pairs fit in each grid row: the row is cell / 2, the label's column is
    // (cell % 2) * 2 and the control sits one column to its right. Example: "H" is cell 3, so row
    // 1, label in column 2, control in column 3; "Rotation" is cell 4, so row 2, columns 0 and 1.
    for (const auto& [label, control] : commonCells) {
        common->addWidget(new QLabel(QString::fromLatin1(label)), cell / 2, (cell % 2) * 2);
        common->addWidget(control, cell / 2, (cell % 2) * 2 + 1);
        ++cell;
    }
    panelLayout->addWidget(c.LayoutPropCommon);

    c.TabControlProp = Named(new QTabWidget, "TabControlProp");
    // An image's five tabs fit into the panel's width without scroll arrows.
    c.TabControlProp->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 6px; }"));
    // Stretch 1 gives the tabs all the height left under the common values.
    panelLayout->addWidget(c.TabControlProp, 1);

    // Outside the panel, so never shown; filled and applied like the others.
    auto* formLayout = new QFormLayout(FForm.get());
    // The choice's index is stored as EditLevel as it is, so the order of the two choices is the
    // meaning of the stored number.
    c.ComboBoxEditLevel = NewChoice("ComboBoxEditLevel", "Only in Pramolith,Allowed outside Pramolith");
    formLayout->addRow(QStringLiteral("Edit Level"), c.ComboBoxEditLevel);

    // Positions and sizes in the page's units, taken back as whole pixels.
    const std::pair<QDoubleSpinBox*, float TDocItem::*> lengths[] = {{c.SpinEditPositionX, &TDocItem::PosX},
                                                                     {c.SpinEditPositionY, &TDocItem::PosY},
                                                                     {c.SpinEditWidth, &TDocItem::SizeX},
                                                                     {c.SpinEditHeight, &TDocItem::SizeY}};
    // Each length is shown in the page's units and written back through ShownLengthToPixels, using
    // the page item found at that moment.
    for (const auto& [box, member] : lengths)
        Bind(
            c, box,
            [this, box = box, member = member](const TDocItem& I) {
                const TDocItem* page = PageItem();
                // Decimals are set before the value on every fill, since the page's units may have
                // changed since the last one. Without a page the box uses 2 decimals, and the null
                // page goes on to the conversions.
                box->setDecimals(page ? PageLengthDecimals(page->Units) : 2);
                box->setValue(PixelsToShownLength(I.*member, PageItem()));
            },
            [this, box = box, member = member](TDocItem& I) {
                I.*member = ShownLengthToPixels(box->value(), PageItem());
                return true;
            });
    BindFloat(
        c, rotation, [](const TDocItem& I) { return I.RotationAngle; },
        [](TDocItem& I, float AValue) { I.RotationAngle = AValue; });
    BindInt(
        c, opacity, [](const TDocItem& I) { return FractionToPercent(I.Opacity); },
        [](TDocItem& I, int AValue) { I.Opacity = PercentToFraction(AValue); });
    // EditLevel is an int, so it is used as the index without a cast.
    BindIndex(
        c, c.ComboBoxEditLevel, [](const TDocItem& I) { return I.EditLevel; },
        [](TDocItem& I, int AValue) { I.EditLevel = AValue; });

    // The call order is the tab order: Text, Code, File, Mode, Fill, Stroke, Corners, Effects.
    CreateTextAndCodeTabs();
    CreatePictureTabs();
    CreateBrushTabs();
    CreateEffectsTab();
}

void TFormDocProp::CreateTextAndCodeTabs()
{
    TControls& c = *FControls;

    QFormLayout* text = NewPage(c.TabControlProp, c.TabItemText, "TabItemText", QStringLiteral("Text"));
    NewMemoRows(text, c.MemoText, "MemoText", c.ButtonTextInsertPlaceholder, "ButtonTextInsertPlaceholder");
    auto* fontSize = Named(new QComboBox, "ComboEditFontSize");
    fontSize->setEditable(true);
    // The box shows what was typed ("1" stays "1" on the way to "14"), and Enter adds no item.
    fontSize->setCompleter(nullptr);
    fontSize->setInsertPolicy(QComboBox::NoInsert);
    // The list only offers sizes; what counts is the box's text, so a size not in the list, such
    // as 13, is shown and written too.
    fontSize->addItems(Choices("8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72,96,128,164,192,256"));
    text->addRow(QStringLiteral("Font"), fontSize);
    auto* fontName = Named(new QFontComboBox, "FontNamePicker");
    // A row without a label gives the font list the page's whole width.
    text->addRow(fontName);
    auto* styles = new QWidget;
    styles->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* stylesLayout = new QHBoxLayout(styles);
    stylesLayout->setContentsMargins(0, 0, 0, 0);
    auto* bold = Named(new QToolButton, "ButtonFontBold");
    bold->setText(QStringLiteral("B"));
    // Both buttons are checkable, so isChecked is the state BindFontStyle reads and writes.
    bold->setCheckable(true);
    auto* italic = Named(new QToolButton, "ButtonFontItalic");
    italic->setText(QStringLiteral("I"));
    italic->setCheckable(true);
    stylesLayout->addWidget(bold);
    stylesLayout->addWidget(italic);
    stylesLayout->addStretch();
    text->addRow(styles);
    // The positions of these choices are the ordinals of the fields BindIndexOf ties them to
    // below.
    auto* alignH = NewChoice("ComboBoxTextAlignH", "Center,Left,Right");
    auto* alignV = NewChoice("ComboBoxTextAlignV", "Center,Top,Bottom");
    auto* caseChange = NewChoice("ComboBoxTextCaseChange", "None,Uppercase,Lowercase,Capitalize");
    auto* wordWrap = Named(new QCheckBox(QStringLiteral("Wordwrap")), "CheckBoxTextWordWrap");
    text->addRow(QStringLiteral("Text Alignment H"), alignH);
    text->addRow(QStringLiteral("Text Alignment V"), alignV);
    text->addRow(QStringLiteral("Case change"), caseChange);
    text->addRow(wordWrap);

    BindMemo(c, c.MemoText);
    // The size is shown as edit text, not as an index, so the fill does not depend on the list.
    // Apply returns the parse's result, and a false result writes nothing.
    Bind(
        c, fontSize,
        [fontSize](const TDocItem& I) { fontSize->setEditText(FontSizeToText(I.TextSettings.Size)); },
        [fontSize](TDocItem& I) {
            // Not a positive number (yet): the item keeps its size.
            return TryParseFontSize(fontSize->currentText(), I.TextSettings.Size);
        });
    Bind(
        c, fontName,
        [fontName](const TDocItem& I) {
            // Looking the family up again on every refresh (each drag step) costs more than it shows.
            if (fontName->currentFont().family() != I.TextSettings.Name)
                fontName->setCurrentFont(QFont(I.TextSettings.Name));
            // A typed name that is no font gives way to the one shown in the list.
            else if (fontName->currentText() != fontName->itemText(fontName->currentIndex()))
                fontName->setEditText(fontName->itemText(fontName->currentIndex()));
        },
        [fontName](TDocItem& I) {
            // The family written is that of the font the box has selected, not the raw typed text.
            I.TextSettings.Name = fontName->currentFont().family();
            return true;
        });
    BindFontStyle(c, bold, TDocFontStyle::Bold);
    BindFontStyle(c, italic, TDocFontStyle::Italic);
    BindIndexOf(c, alignH, &TDocItem::TextSettings, &TDocTextSettings::HorzAlign);
    BindIndexOf(c, alignV, &TDocItem::TextSettings, &TDocTextSettings::VertAlign);
    BindIndexOf(c, caseChange, &TDocItem::TextSettings, &TDocTextSettings::CaseChange);
    BindCheckOf(c, wordWrap, &TDocItem::TextSettings, &TDocTextSettings::WordWrap);

    QFormLayout* code = NewPage(c.TabControlProp, c.TabItemCode, "TabItemCode", QStringLiteral("Code"));
    NewMemoRows(code, c.MemoCodeText, "MemoCodeText", c.ButtonCodeInsertPlaceholder,
                "ButtonCodeInsertPlaceholder");
    // The choice's position is cast to TDocCodeKind, so the two entries follow that enumeration's
    // order.
    auto* codeKind = NewChoice("ComboBoxCodeKind", "QR Code,Barcode 128");
    auto* codeColor = NewColorButton("ColorButtonCodeColor");
    code->addRow(QStringLiteral("Type"), codeKind);
    code->addRow(QStringLiteral("Color"), codeColor);

    BindMemo(c, c.MemoCodeText);
    BindIndex(
        c, codeKind, [](const TDocItem& I) { return int(I.CodeKind); },
        [](TDocItem& I, int AValue) { I.CodeKind = TDocCodeKind(AValue); });
    // The code's colour is kept in the item's Fill.Color.
    BindColor(
        c, codeColor, [](const TDocItem& I) { return I.Fill.Color; },
        [](TDocItem& I, quint32 AValue) { I.Fill.Color = AValue; });
}

void TFormDocProp::CreatePictureTabs()
{
    TControls& c = *FControls;

    QFormLayout* file = NewPage(c.TabControlProp, c.TabItemFile, "TabItemFile", QStringLiteral("File"));
    c.EditImageFilename = Named(new QLineEdit, "EditImageFilename");
    file->addRow(QStringLiteral("Filename"), c.EditImageFilename);
    c.ButtonImageInsertPlaceholder =
        NewButton("ButtonImageInsertPlaceholder", QStringLiteral("Insert Placeholder..."));
    file->addRow(c.ButtonImageInsertPlaceholder);
    c.ButtonImageFilenameBrowse =
        NewButton("ButtonImageFilenameBrowse", QStringLiteral("Browse for Image File..."));
    file->addRow(c.ButtonImageFilenameBrowse);
    c.RectangleImageDrop = Named(new TPropDropArea, "RectangleImageDrop");
    c.RectangleImageDrop->setMinimumHeight(80);
    auto* dropLayout = new QVBoxLayout(c.RectangleImageDrop);
    auto* dropText = new QLabel(QStringLiteral("Drag and drop image file here"));
    dropText->setAlignment(Qt::AlignCenter);
    dropText->setWordWrap(true);
    dropLayout->addWidget(dropText);
    file->addRow(c.RectangleImageDrop);

    Bind(
        c, c.EditImageFilename,
        [&c](const TDocItem& I) {
            // Setting only a differing text keeps the caret where it is while the same item is
            // filled again. The rows capture c by reference, so they rely on FControls living as
            // long as the controls.
            if (c.EditImageFilename->text() != I.Filename) c.EditImageFilename->setText(I.Filename);
        },
        [&c](TDocItem& I) {
            // The text is written as it stands, an empty one included.
            I.Filename = c.EditImageFilename->text();
            return true;
        });

    QFormLayout* mode = NewPage(c.TabControlProp, c.TabItemMode, "TabItemMode", QStringLiteral("Mode"));
    // UpdateGUI shows LayoutImageMode1 or LayoutImageMode2 by the chosen paint mode.
    c.ComboBoxImagePaintMode = NewChoice("ComboBoxImagePaintMode", "Stretch,Fit,Crop,Scaled");
    mode->addRow(QStringLiteral("Paintmode"), c.ComboBoxImagePaintMode);
    c.LayoutImageMode1 = Named(new QWidget, "LayoutImageMode1");
    QFormLayout* mode1 = NewRows(c.LayoutImageMode1);
    auto* alignH = NewChoice("ComboBoxImageAlignH", "Center,Left,Right");
    auto* alignV = NewChoice("ComboBoxImageAlignV", "Center,Top,Bottom");
    mode1->addRow(QStringLiteral("Alignment H"), alignH);
    mode1->addRow(QStringLiteral("Alignment V"), alignV);
    mode->addRow(c.LayoutImageMode1);
    c.LayoutImageMode2 = Named(new QWidget, "LayoutImageMode2");
    QFormLayout* mode2 = NewRows(c.LayoutImageMode2);
    // Scale runs from 1 to 5 and the offsets from -1 to 1, each in tenths.
    auto* scale = NewFloatBox("SpinBoxImageScale", 1, 5, 0.1, 2);
    auto* deltaX = NewFloatBox("SpinBoxImageDeltaX", -1, 1, 0.1, 2);
    auto* deltaY = NewFloatBox("SpinBoxImageDeltaY", -1, 1, 0.1, 2);
    mode2->addRow(QStringLiteral("Scale"), scale);
    mode2->addRow(QStringLiteral("Offset X"), deltaX);
    mode2->addRow(QStringLiteral("Offset Y"), deltaY);
    mode->addRow(c.LayoutImageMode2);
    auto* cropMode = NewChoice("ComboBoxImageCropMode", "None,Image");
    auto* autoRotate = NewChoice("ComboBoxImageAutoRotateMode", "None,Left,Right");
    mode->addRow(QStringLiteral("Autocropping"), cropMode);
    mode->addRow(QStringLiteral("Autorotation"), autoRotate);
    // The panels' labels line up with the page's own.
    const QList<QLabel*> labels = c.TabItemMode->findChildren<QLabel*>();
    int labelWidth = 0;
    for (const QLabel* label : labels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setMinimumWidth(labelWidth);

    BindIndexOf(c, c.ComboBoxImagePaintMode, &TDocItem::ImageSettings, &TDocImageSettings::PaintMode);
    BindIndexOf(c, alignH, &TDocItem::ImageSettings, &TDocImageSettings::AlignH);
    BindIndexOf(c, alignV, &TDocItem::ImageSettings, &TDocImageSettings::AlignV);
    BindFloatOf(c, scale, &TDocItem::ImageSettings, &TDocImageSettings::Scale);
    BindFloatOf(c, deltaX, &TDocItem::ImageSettings, &TDocImageSettings::DeltaX);
    BindFloatOf(c, deltaY, &TDocItem::ImageSettings, &TDocImageSettings::DeltaY);
    BindIndexOf(c, cropMode, &TDocItem::ImageSettings, &TDocImageSettings::CropMode);
    BindIndexOf(c, autoRotate, &TDocItem::ImageSettings, &TDocImageSettings::AutoRotateMode);
}

void TFormDocProp::CreateBrushTabs()
{
    TControls& c = *FControls;

    QFormLayout* fill = NewPage(c.TabControlProp, c.TabItemFill, "TabItemFill", QStringLiteral("Fill"));
    c.Fill = NewBrushRows(fill, "ComboBoxFillType", "ColorButtonFillColor1", "ColorButtonFillColor2",
                          "SpinEditFillGradientAngle");
    // false selects the item's Fill through BrushOf. The stroke's call below passes true.
    BindBrush(c, c.Fill, false);

    QFormLayout* stroke =
        NewPage(c.TabControlProp, c.TabItemStroke, "TabItemStroke", QStringLiteral("Stroke"));
    auto* thickness = NewFloatBox("SpinEditStrokeThickness", 0, 99999, 1, 2);
    stroke->addRow(QStringLiteral("Thickness"), thickness);
    c.Stroke = NewBrushRows(stroke, "ComboBoxStrokeFillType", "ColorButtonStrokeColor1",
                            "ColorButtonStrokeColor2", "SpinEditStrokeGradientAngle");
    auto* dash = NewChoice("ComboBoxStrokeDash", "Solid,Dash,Dot,Dash Dot,Dash Dot Dot");
    auto* cap = NewChoice("ComboBoxStrokeCap", "Flat,Round");
    stroke->addRow(QStringLiteral("Dash Type"), dash);
    stroke->addRow(QStringLiteral("Dash Contour"), cap);
    // Thickness is bound before the stroke brush, so it is filled first, in the order its row
    // appears.
    BindFloatOf(c, thickness, &TDocItem::Stroke, &TDocStrokeBrush::Thickness);
    BindBrush(c, c.Stroke, true);
    BindIndexOf(c, dash, &TDocItem::Stroke, &TDocStrokeBrush::Dash);
    BindIndexOf(c, cap, &TDocItem::Stroke, &TDocStrokeBrush::Cap);

    QFormLayout* corners =
        NewPage(c.TabControlProp, c.TabItemCorners, "TabItemCorners", QStringLiteral("Corners"));
    // The choice's position is cast to TCornerType, so its order must follow that type.
    auto* cornerType = NewChoice("ComboBoxCornerType", "Round,Bevel,Inner Round,Inner Line");
    auto* radiusX = NewFloatBox("SpinEditCornerX", 0, 99999, 1, 2);
    auto* radiusY = NewFloatBox("SpinEditCornerY", 0, 99999, 1, 2);
    auto* cornerSet = Named(new TnCheckGroupPicker, "CheckGroupPickerCorners");
    cornerSet->SetItems(Choices("Top Left,Top Right,Bottom Left,Bottom Right"));
    auto* sides = Named(new TnCheckGroupPicker, "CheckGroupPickerSides");
    sides->SetItems(Choices("Top,Left,Bottom,Right"));
    corners->addRow(QStringLiteral("Corner Type"), cornerType);
    corners->addRow(QStringLiteral("Corner Radius X"), radiusX);
    corners->addRow(QStringLiteral("Corner Radius Y"), radiusY);
    // The pickers take the page's whole width: their items do not fit beside a label.
    corners->addRow(new QLabel(QStringLiteral("Corners")));
    corners->addRow(cornerSet);
    corners->addRow(new QLabel(QStringLiteral("Sides")));
    corners->addRow(sides);
    BindIndex(
        c, cornerType, [](const TDocItem& I) { return int(I.Corners.Kind()); },
        [](TDocItem& I, int AValue) { I.Corners.SetKind(TCornerType(AValue)); });
    BindFloat(
        c, radiusX, [](const TDocItem& I) { return I.Corners.RadiusX(); },
        [](TDocItem& I, float AValue) { I.Corners.SetRadiusX(AValue); });
    BindFloat(
        c, radiusY, [](const TDocItem& I) { return I.Corners.RadiusY(); },
        [](TDocItem& I, float AValue) { I.Corners.SetRadiusY(AValue); });
    // A picker writes the whole checked mask at once. With several items selected, one click gives
    // all of them the corners shown, not only the corner that was clicked.
    Bind(
        c, cornerSet,
        [cornerSet](const TDocItem& I) { cornerSet->SetChecked(SetToMask(I.Corners.Corners())); },
        [cornerSet](TDocItem& I) {
            I.Corners.SetCorners(MaskToSet<TCorner>(cornerSet->Checked()));
            return true;
        });
    Bind(
        c, sides, [sides](const TDocItem& I) { sides->SetChecked(SetToMask(I.Sides)); },
        [sides](TDocItem& I) {
            I.Sides = MaskToSet<TDocSide>(sides->Checked());
            return true;
        });
}

void TFormDocProp::CreateEffectsTab()
{
    TControls& c = *FControls;

    // The page is built by hand instead of with NewPage, because its content lives in a scroll
    // area. widgetResizable lets the expanders take the page's width. Added last, it is the last
    // tab.
    c.TabItemEffects = Named(new QWidget, "TabItemEffects");
    auto* pageLayout = new QVBoxLayout(c.TabItemEffects);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pageLayout->addWidget(scroll);
    auto* effects = new QWidget;
    auto* list = new QVBoxLayout(effects);
    list->setContentsMargins(6, 6, 6, 6);
    scroll->setWidget(effects);
    c.TabControlProp->addTab(c.TabItemEffects, QStringLiteral("Effects"));

    auto* shadow = NewExpander(c, "ExpanderEffectShadow", QStringLiteral("Shadow enabled"));
    QFormLayout* shadowRows = NewRows(shadow->Content());
    auto* shadowDirection = NewFloatBox("SpinEditShadowDirection", -359, 359, 1, 2);
    auto* shadowDistance = NewFloatBox("SpinEditShadowDistance", -359, 359, 1, 2);
    auto* shadowOpacity = NewIntBox("SpinEditShadowOpacity", 0, 100);
    auto* shadowSoftness = NewFloatBox("SpinEditShadowSoftness", 0, 9, 0.1, 2);
    auto* shadowColor = NewColorButton("ColorButtonShadowColor");
    shadowRows->addRow(QStringLiteral("Direction"), shadowDirection);
    shadowRows->addRow(QStringLiteral("Distance"), shadowDistance);
    shadowRows->addRow(QStringLiteral("Opacity"), shadowOpacity);
    shadowRows->addRow(QStringLiteral("Softness"), shadowSoftness);
    shadowRows->addRow(QStringLiteral("Color"), shadowColor);

    auto* monochrome = NewExpander(c, "ExpanderEffectMonochrome", QStringLiteral("Monochrome enabled"));
    // The expander still has content rows, so opening it shows that there is nothing to set.
    NewRows(monochrome->Content())->addRow(new QLabel(QStringLiteral("No settings")));

    auto* reflection = NewExpander(c, "ExpanderEffectReflection", QStringLiteral("Reflection enabled"));
    QFormLayout* reflectionRows = NewRows(reflection->Content());
    auto* reflectionLength = NewFloatBox("SpinEditReflectionLength", 0.1, 1, 0.1, 2);
    // The reflection offset moves in steps of 10, from 0 to 500.
    auto* reflectionOffset = NewIntBox("SpinEditReflectionOffset", 0, 500, 10);
    auto* reflectionOpacity = NewIntBox("SpinEditReflectionOpacity", 0, 100);
    reflectionRows->addRow(QStringLiteral("Length"), reflectionLength);
    reflectionRows->addRow(QStringLiteral("Offset"), reflectionOffset);
    reflectionRows->addRow(QStringLiteral("Opacity"), reflectionOpacity);

    // Kept in TControls, unlike the other expanders, so that they can be hidden below.
    c.ExpanderEffectContrast =
        NewExpander(c, "ExpanderEffectContrast", QStringLiteral("Brightness/Contrast enabled"));
    QFormLayout* contrastRows = NewRows(c.ExpanderEffectContrast->Content());
    auto* brightness = NewFloatBox("SpinEditContrastBrightness", -1, 1, 0.1, 2);
    auto* contrast = NewFloatBox("SpinEditContrastContrast", 0, 2, 0.1, 2);
    contrastRows->addRow(QStringLiteral("Brightness"), brightness);
    contrastRows->addRow(QStringLiteral("Contrast"), contrast);

    c.ExpanderEffectBevel = NewExpander(c, "ExpanderEffectBevel", QStringLiteral("Bevel enabled"));
    QFormLayout* bevelRows = NewRows(c.ExpanderEffectBevel->Content());
    auto* bevelDirection = NewFloatBox("SpinEditBevelDirection", 0, 359, 1, 2);
    auto* bevelSize = NewIntBox("SpinEditBevelSize", 0, 99999);
    bevelRows->addRow(QStringLiteral("Direction"), bevelDirection);
    bevelRows->addRow(QStringLiteral("Size"), bevelSize);

    c.ExpanderEffectGaussianBlur =
        NewExpander(c, "ExpanderEffectGaussianBlur", QStringLiteral("Gaussian Blur enabled"));
    auto* blurAmount = NewFloatBox("SpinEditGaussianBlurAmount", 0.01, 10, 0.05, 2);
    NewRows(c.ExpanderEffectGaussianBlur->Content())->addRow(QStringLiteral("Amount"), blurAmount);

    // The expanders are added only after all of them exist, in the order NewExpander listed them.
    for (TnExpander* expander : std::as_const(c.Expanders))
        list->addWidget(expander);
    auto* note =
        Named(new QLabel(QStringLiteral("Currently only one effect can be active at a time. The effects "
                                        "section will be extended in further versions.")),
              "LabelEffectsNote");
    note->setWordWrap(true);
    // Plain text format makes the label show its text literally, with no rich text interpretation.
    note->setTextFormat(Qt::PlainText);
    list->addWidget(note);
    list->addStretch();

    // Offered by the item model, not yet by this form.
    c.ExpanderEffectContrast->hide();
    c.ExpanderEffectBevel->hide();
    c.ExpanderEffectGaussianBlur->hide();

    // Each name is the key of the setting in MiscSettings. A switch's key goes with its expander,
    // and the rows after it go with the controls inside that expander.
    BindMiscSwitch(c, shadow, QStringLiteral("ShadowEnabled"));
    BindMiscFloat(c, shadowDirection, QStringLiteral("ShadowDirection"));
    BindMiscFloat(c, shadowDistance, QStringLiteral("ShadowDistance"));
    BindMiscPercent(c, shadowOpacity, QStringLiteral("ShadowOpacity"));
    BindMiscFloat(c, shadowSoftness, QStringLiteral("ShadowSoftness"));
    BindMiscColor(c, shadowColor, QStringLiteral("ShadowColor"));
    BindMiscSwitch(c, monochrome, QStringLiteral("MonochromeEnabled"));
    BindMiscSwitch(c, reflection, QStringLiteral("ReflectionEnabled"));
    BindMiscFloat(c, reflectionLength, QStringLiteral("ReflectionLength"));
    BindMiscInt(c, reflectionOffset, QStringLiteral("ReflectionOffset"));
    BindMiscPercent(c, reflectionOpacity, QStringLiteral("ReflectionOpacity"));
    BindMiscSwitch(c, c.ExpanderEffectContrast, QStringLiteral("ContrastEnabled"));
    BindMiscFloat(c, brightness, QStringLiteral("ContrastBrightness"));
    BindMiscFloat(c, contrast, QStringLiteral("ContrastContrast"));
    BindMiscSwitch(c, c.ExpanderEffectBevel, QStringLiteral("BevelEnabled"));
    BindMiscFloat(c, bevelDirection, QStringLiteral("BevelDirection"));
    BindMiscInt(c, bevelSize, QStringLiteral("BevelSize"));
    BindMiscSwitch(c, c.ExpanderEffectGaussianBlur, QStringLiteral("GaussianBlurEnabled"));
    BindMiscFloat(c, blurAmount, QStringLiteral("GaussianBlurAmount"));
}
