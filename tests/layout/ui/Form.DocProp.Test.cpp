// The designer's property form with its observer: what each control shows and writes, the groups
// and tabs per kind, the refresh and the undo step after each change, colours, placeholders,
// picture files, and the faults the form must not make (bad font sizes, the page item, items
// that go away under it).
#include "../DocClientRecorder.h"
#include "DocPropFixture.h"
#include "Fmx.nCheckGroupPicker.h"
#include "Fmx.nColorButton.h"
#include "Fmx.nExpander.h"
#include "PlainMessageRecorder.h"
#include "ScriptedPresenter.h"
#include "ToolObj.nDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>

namespace {

// Texts of the tabs whose visibility is set, in tab order; hidden tabs are left out and do not
// leave gaps.
QStringList VisibleTabs(QTabWidget* ATabs)
{
    QStringList result;
    for (int i = 0; i < ATabs->count(); ++i)
        if (ATabs->isTabVisible(i)) result << ATabs->tabText(i);
    return result;
}

// Every item text of the combo box, in list order.
QStringList ItemsOf(QComboBox* ACombo)
{
    QStringList result;
    for (int i = 0; i < ACombo->count(); ++i)
        result << ACombo->itemText(i);
    return result;
}

// The item's line with one pair replaced, to compare everything else.
QString LineWithPair(const TDocItem& AItem, const QString& AName, const QString& APair)
{
    // Strict delimiting splits only at commas, so pairs holding spaces stay whole.
    TStringList sl;
    sl.SetStrictDelimiter(true);
    sl.SetCommaText(AItem.AsStr());
    // The pair found by its name is overwritten in place, so the order of all other pairs is kept.
    sl.SetStrings(sl.IndexOfName(AName), APair);
    return sl.CommaText();
}

void Drop(QWidget* ATarget, const QStringList& AFiles, bool* AEnterAccepted = nullptr,
          Qt::DropAction* AEnterAction = nullptr)
{
    // The files go in as local-file URLs, as a file manager would drag them.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : AFiles)
        urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    // Copy and link are both offered; the target's choice is read from the event afterwards.
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(ATarget, &enter);
    // The caller may pass null for either result it does not need.
    if (AEnterAccepted) *AEnterAccepted = enter.isAccepted();
    if (AEnterAction) *AEnterAction = enter.dropAction();
    // The drop is sent whether or not the enter event was accepted.
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ATarget, &drop);
}

} // namespace

using DocProp = DocPropFixture;

// ---------------------------------------------------------------------------------------------
// The controls

TEST_F(DocProp, EveryControlHasItsNameRangeAndStep)
{
    // One row for each number box: name, limits, step and decimals.
    const struct
    {
        const char* Name;
        double Min, Max, Step;
        int Decimals; // -1: a whole-number box
    } boxes[] = {
        {"SpinEditPositionX", -99999, 99999, 1, 0},
        {"SpinEditPositionY", -99999, 99999, 1, 0},
        {"SpinEditWidth", 0, 99999, 1, 0},
        {"SpinEditHeight", 0, 99999, 1, 0},
        {"SpinEditRotationAngle", -359, 359, 0.25, 2},
        {"SpinEditOpacity", 0, 100, 1, -1},
        {"SpinBoxImageScale", 1, 5, 0.1, 2},
        {"SpinBoxImageDeltaX", -1, 1, 0.1, 2},
        {"SpinBoxImageDeltaY", -1, 1, 0.1, 2},
        {"SpinEditFillGradientAngle", -359, 359, 1, -1},
        {"SpinEditStrokeThickness", 0, 99999, 1, 2},
        {"SpinEditStrokeGradientAngle", -359, 359, 1, -1},
        {"SpinEditCornerX", 0, 99999, 1, 2},
        {"SpinEditCornerY", 0, 99999, 1, 2},
        {"SpinEditShadowDirection", -359, 359, 1, 2},
        {"SpinEditShadowDistance", -359, 359, 1, 2},
        {"SpinEditShadowOpacity", 0, 100, 1, -1},
        {"SpinEditShadowSoftness", 0, 9, 0.1, 2},
        {"SpinEditReflectionLength", 0.1, 1, 0.1, 2},
        {"SpinEditReflectionOffset", 0, 500, 10, -1},
        {"SpinEditReflectionOpacity", 0, 100, 1, -1},
        {"SpinEditContrastBrightness", -1, 1, 0.1, 2},
        {"SpinEditContrastContrast", 0, 2, 0.1, 2},
        {"SpinEditBevelDirection", 0, 359, 1, 2},
        {"SpinEditGaussianBlurAmount", 0.01, 10, 0.05, 2},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.Name);
        // A decimals value below zero marks a QSpinBox, which has no decimals to check.
        if (b.Decimals < 0) {
            auto* box = Control<QSpinBox>(b.Name);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->minimum(), b.Min);
            EXPECT_EQ(box->maximum(), b.Max);
            EXPECT_EQ(box->singleStep(), b.Step);
        } else {
            auto* box = Control<QDoubleSpinBox>(b.Name);
            ASSERT_NE(box, nullptr);
            // Double boxes are compared with a tolerance, since limits such as 0.1 are not exact
            // in binary.
            EXPECT_DOUBLE_EQ(box->minimum(), b.Min);
            EXPECT_DOUBLE_EQ(box->maximum(), b.Max);
            EXPECT_DOUBLE_EQ(box->singleStep(), b.Step);
            EXPECT_EQ(box->decimals(), b.Decimals);
        }
    }
    // The bevel size box is only checked to exist.
    ASSERT_NE(Control<QSpinBox>("SpinEditBevelSize"), nullptr);
}

TEST_F(DocProp, EveryChoiceListHasItsItems)
{
    const struct
    {
        const char* Name;
        QStringList Items;
    } choices[] = {
        {"ComboBoxEditLevel", {"Only in Pramolith", "Allowed outside Pramolith"}},
        {"ComboBoxImagePaintMode", {"Stretch", "Fit", "Crop", "Scaled"}},
        {"ComboBoxImageAlignH", {"Center", "Left", "Right"}},
        {"ComboBoxImageAlignV", {"Center", "Top", "Bottom"}},
        {"ComboBoxImageCropMode", {"None", "Image"}},
        {"ComboBoxImageAutoRotateMode", {"None", "Left", "Right"}},
        {"ComboEditFontSize", {"8",  "9",  "10", "11", "12", "14", "16",  "18",  "20",  "22", "24",
                               "26", "28", "36", "48", "72", "96", "128", "164", "192", "256"}},
        {"ComboBoxTextAlignH", {"Center", "Left", "Right"}},
        {"ComboBoxTextAlignV", {"Center", "Top", "Bottom"}},
        {"ComboBoxTextCaseChange", {"None", "Uppercase", "Lowercase", "Capitalize"}},
        {"ComboBoxCodeKind", {"QR Code", "Barcode 128"}},
        {"ComboBoxFillType", {"None", "Solid", "Gradient Linear", "Gradient Radial"}},
        {"ComboBoxStrokeFillType", {"None", "Solid", "Gradient Linear", "Gradient Radial"}},
        {"ComboBoxStrokeDash", {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"}},
        {"ComboBoxStrokeCap", {"Flat", "Round"}},
        {"ComboBoxCornerType", {"Round", "Bevel", "Inner Round", "Inner Line"}},
    };
    // Each combo must hold exactly these items in this order, and the indexes used by other tests
    // depend on it.
    for (const auto& c : choices) {
        auto* combo = Control<QComboBox>(c.Name);
        ASSERT_NE(combo, nullptr) << c.Name;
        EXPECT_EQ(ItemsOf(combo), c.Items) << c.Name;
    }
    auto* corners = Control<TnCheckGroupPicker>("CheckGroupPickerCorners");
    auto* sides = Control<TnCheckGroupPicker>("CheckGroupPickerSides");
    ASSERT_TRUE(corners && sides);
    // The picker items are numbered from zero.
    EXPECT_EQ(corners->Item(3)->text(), QStringLiteral("Bottom Right"));
    EXPECT_EQ(sides->Item(1)->text(), QStringLiteral("Left"));

    // The edit level lies outside the panel and is never shown.
    EXPECT_EQ(Form.LayoutDocControlProp()->findChild<QComboBox*>(QStringLiteral("ComboBoxEditLevel")),
              nullptr);
    // The panel has a fixed width of 264.
    EXPECT_EQ(Form.LayoutDocControlProp()->width(), 264);
    EXPECT_EQ(Form.ButtonImageFilenameBrowse()->objectName(), QStringLiteral("ButtonImageFilenameBrowse"));
    EXPECT_EQ(Form.RectangleImageDrop()->objectName(), QStringLiteral("RectangleImageDrop"));
}

TEST_F(DocProp, EffectsShowThreeExpandersAndTheNote)
{
    // The first three effects are shown and the last three hidden, whatever item is selected.
    for (const char* shown : {"ExpanderEffectShadow", "ExpanderEffectMonochrome", "ExpanderEffectReflection"})
        EXPECT_FALSE(Control<TnExpander>(shown)->isHidden()) << shown;
    for (const char* hidden : {"ExpanderEffectContrast", "ExpanderEffectBevel", "ExpanderEffectGaussianBlur"})
        EXPECT_TRUE(Control<TnExpander>(hidden)->isHidden()) << hidden;
    EXPECT_EQ(Control<TnExpander>("ExpanderEffectShadow")->Text(), QStringLiteral("Shadow enabled"));
    EXPECT_EQ(Control<QLabel>("LabelEffectsNote")->text(),
              QStringLiteral("Currently only one effect can be active at a time. The effects section will be "
                             "extended in further versions."));
}

// ---------------------------------------------------------------------------------------------
// Applying a change

TEST_F(DocProp, OpacityOnThreeSelectedChangesOnlyThatInOneUndoStep)
{
    // Both inserts add to the selection, so all three items end up selected.
    const PItem a = Add(TDocItemKind::Rectangle);
    const PItem b = Doc.InsertItem(TDocItemKind::Ellipse, true);
    const PItem c = Doc.InsertItem(TDocItemKind::Text, true);
    ASSERT_EQ(Doc.SelectedCount(), 3);
    // Clears the undo history so that only the opacity change is counted below.
    Doc.ResetUndo();
    QStringList expected;
    // The expected lines are built before the change, so any difference besides the opacity pair
    // fails.
    for (const PItem p : {a, b, c})
        expected << LineWithPair(Item(p), QStringLiteral("Opacity"), QStringLiteral("Opacity=0.5"));
    // The page line is taken too; it must not change.
    const QString page = PageItem().AsStr();

    QStringList log;
    // A second client on the same document logs what it is told under the name "Other".
    DocClientRecorder other(QStringLiteral("Other"), log, Doc);
    // 50 in the percent box means 0.5 in the item.
    Control<QSpinBox>("SpinEditOpacity")->setValue(50);

    QStringList after;
    for (const PItem p : {a, b, c})
        after << Item(p).AsStr();
    EXPECT_EQ(after, expected);
    EXPECT_EQ(PageItem().AsStr(), page);
    // Every item refreshed for the others, then the frame moved.
    const QStringList told = LinesOf(log, QStringLiteral("Other"));
    // The last item is refreshed exactly once.
    EXPECT_EQ(told.count(QStringLiteral("UpdateItem(%1)#1").arg(Item(c).Caption)), 1)
        << told.join(' ').toStdString();
    // Four UpdateItem lines in all reach the other client.
    EXPECT_EQ(told.filter(QStringLiteral("UpdateItem")).size(), 4);
    // The selection update comes last, after all item updates.
    EXPECT_EQ(told.constLast(), QStringLiteral("UpdateSelection#1"));

    ASSERT_TRUE(Doc.CanUndo());
    // A single undo brings all three back, so the change was one step.
    Doc.Undo();
    EXPECT_FALSE(Doc.CanUndo());
    int restored = 0;
    // SkipPage leaves the page out, so only the three items are counted.
    Doc.Enumerate(
        [&](PItem p) {
            EXPECT_EQ(Item(p).Opacity, 1.0f) << Item(p).Caption.toStdString();
            ++restored;
            return true;
        },
        {TEnumOption::SkipPage});
    EXPECT_EQ(restored, 3);
}

TEST_F(DocProp, TypingIntoASpinBoxAppliesOnEnterInOneUndoStep)
{
    const PItem p = Add(TDocItemKind::Rectangle);
    Doc.ResetUndo();
    // A new rectangle starts at full opacity, shown as 100.
    auto* opacity = Control<QSpinBox>("SpinEditOpacity");
    ASSERT_EQ(opacity->value(), 100);
    // The selection is replaced by the keys typed next.
    opacity->selectAll();
    TypeKeys(opacity, QStringLiteral("5"));
    TypeKeys(opacity, QStringLiteral("0"));
    // While typing, the item keeps its value and no undo step is made.
    EXPECT_FLOAT_EQ(Item(p).Opacity, 1.0f);
    EXPECT_FALSE(Doc.CanUndo());
    // The form knows a value is being typed but not yet applied.
    EXPECT_TRUE(Form.IsTyping());
    // Return applies the typed 50, that is 0.5.
    PressKey(opacity, Qt::Key_Return);
    EXPECT_FLOAT_EQ(Item(p).Opacity, 0.5f);
    EXPECT_FALSE(Form.IsTyping());
    // A step of the arrow keys is committed at once.
    PressKey(opacity, Qt::Key_Down);
    // One step down from 50 is 49, applied without Return.
    EXPECT_FLOAT_EQ(Item(p).Opacity, 0.49f);

    // Each undo removes one of the two steps: first the arrow step, then the typed value.
    Doc.Undo();
    EXPECT_FLOAT_EQ(Item(FirstItem()).Opacity, 0.5f);
    Doc.Undo();
    EXPECT_FLOAT_EQ(Item(FirstItem()).Opacity, 1.0f);
    EXPECT_FALSE(Doc.CanUndo());
}

TEST_F(DocProp, PositionsAndSizesInPageUnitsFromWholePixels)
{
    // Positions and sizes are shown in millimetres at 300 DPI.
    PageItem().Units = TnUnits::MM;
    PageItem().DPI = 300;
    const PItem p = Add(TDocItemKind::Rectangle);
    // A position with a fraction of a pixel.
    Item(p).PosX = 1011.4f;
    Item(p).SizeY = 600;
    Doc.ClientsUpdateItem(p, nullptr);

    auto* x = Control<QDoubleSpinBox>("SpinEditPositionX");
    auto* h = Control<QDoubleSpinBox>("SpinEditHeight");
    // Millimetres are shown with one decimal.
    EXPECT_EQ(x->decimals(), 1);
    // 1011.4 / 300 * 25.4 = 85.63, shown as 85.6; 600 pixels are exactly 50.8 mm.
    EXPECT_DOUBLE_EQ(x->value(), 85.6);
    EXPECT_DOUBLE_EQ(h->value(), 50.8);

    // 10 mm are 10 / 25.4 * 300 = 118.1 pixels, stored as the whole 118.
    x->setValue(10);
    EXPECT_EQ(Item(p).PosX, 118.0f);
    // 25.4 mm are one inch, that is 300 pixels.
    h->setValue(25.4);
    EXPECT_EQ(Item(p).SizeY, 300.0f);
}

TEST_F(DocProp, WithoutAPageRawPixelsAreShownAndTaken)
{
    // Clear leaves the document without a page, so there is no unit or DPI to convert with.
    Doc.Clear();
    // Inserted at the top with no parent and selected by hand, since Add is not used here.
    const PItem p = Doc.InsertChildFirst(TDocItemKind::Rectangle, nullptr);
    Item(p).SetIsSelected(true);
    Item(p).PosX = 10.4f;
    Doc.ClientsUpdateItem(p, nullptr);
    ASSERT_EQ(Doc.Page(), nullptr);

    auto* x = Control<QDoubleSpinBox>("SpinEditPositionX");
    // Without a page, the raw value is shown without rounding.
    EXPECT_DOUBLE_EQ(x->value(), 10.4);
    x->setValue(12.25);
    // The typed value is stored as it is, fraction included.
    EXPECT_FLOAT_EQ(Item(p).PosX, 12.25f);
}

TEST_F(DocProp, ColourButtonAsksAndAppliesOnOkOnly)
{
    const PItem p = Add(TDocItemKind::Rectangle);
    Doc.ResetUndo();
    // The fill colour button of a rectangle.
    auto* color1 = Control<TnColorButton>("ColorButtonFillColor1");
    const quint32 before = Item(p).Fill.Color;
    {
        ScriptedPresenter script;
        // The dialog is given a colour but answers Cancel.
        script.Expect(QStringLiteral("Change color|")).Color(0xFF123456).Click(mrCancel);
        color1->click();
    }
    // On cancel the item, the button and the undo history stay unchanged.
    EXPECT_EQ(Item(p).Fill.Color, before);
    EXPECT_EQ(color1->Color(), before);
    EXPECT_FALSE(Doc.CanUndo());

    {
        ScriptedPresenter script;
        script.Expect(QStringLiteral("Change color|")).Color(0xFF123456).Click(mrOk);
        color1->click();
    }
    // On OK the colour is written both as the fill colour and as the gradient's colour, with one
    // undo step.
    EXPECT_EQ(Item(p).Fill.Color, 0xFF123456u);
    EXPECT_EQ(Item(p).Fill.Gradient.Color, 0xFF123456u);
    EXPECT_EQ(color1->Color(), 0xFF123456u);
    EXPECT_TRUE(Doc.CanUndo());
}

TEST_F(DocProp, ThePickerStartsAtTheButtonsColour)
{
    const PItem p = Add(TDocItemKind::Code);
    Item(p).Fill.Color = 0xFF00FF00;
    Doc.ClientsUpdateItem(p, nullptr);
    // Receives the colour the dialog was opened with.
    quint32 offered = 0;
    ScriptedPresenter script;
    // The Do step reads the dialog's starting colour before the scripted colour is set.
    script.Expect(QStringLiteral("Change color|"))
        .Do([&](TnDlgEx& ADlg) { offered = ADlg.ResultColor(); })
        .Color(0xFF0000FF)
        .Click(mrOk);
    Control<TnColorButton>("ColorButtonCodeColor")->click();
    // The dialog starts at the item's colour as the button shows it.
    EXPECT_EQ(offered, 0xFF00FF00u);
    EXPECT_EQ(Item(p).Fill.Color, 0xFF0000FFu);
}

TEST_F(DocProp, PlaceholderGoesInAtTheCaretOfItsField)
{
    // The item kind, its insert button, the placeholder picked in the list and the text expected
    // after the insert.
    const struct
    {
        TDocItemKind Kind;
        const char* Button;
        const char* Search;
        const char* Result;
    } cases[] = {
        {TDocItemKind::Text, "ButtonTextInsertPlaceholder", "Firstname", "Dear [Firstname]!"},
        {TDocItemKind::Code, "ButtonCodeInsertPlaceholder", "Access Code", "Dear [Access Code]!"},
        {TDocItemKind::Image, "ButtonImageInsertPlaceholder", "IndivPhoto1", "Dear [IndivPhoto1]!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        const PItem p = Add(c.Kind);
        Doc.ResetUndo();
        // Pictures take the placeholder into their file name line edit; text and code items take
        // it into their memos.
        QLineEdit* edit = c.Kind == TDocItemKind::Image ? Control<QLineEdit>("EditImageFilename") : nullptr;
        QPlainTextEdit* memo = c.Kind == TDocItemKind::Text   ? Control<QPlainTextEdit>("MemoText")
                               : c.Kind == TDocItemKind::Code ? Control<QPlainTextEdit>("MemoCodeText")
                                                              : nullptr;
        if (edit) {
            edit->setText(QStringLiteral("Dear !"));
            // Position 5 lies between "Dear " and "!", where the placeholder goes.
            edit->setCursorPosition(5);
        } else {
            memo->setPlainText(QStringLiteral("Dear !"));
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(5);
            memo->setTextCursor(cursor);
        }
        ScriptedPresenter script;
        // The list row is the index of the wanted name in the document's placeholder list.
        script.Expect(QStringLiteral("Insert field|Select field from list"))
            .Select(Doc.PlaceHolderList().IndexOf(QString::fromLatin1(c.Search)))
            .Click(mrOk);
        Control<QPushButton>(c.Button)->click();
        // The name is written with square brackets, and into the file name for a picture.
        const QString stored = c.Kind == TDocItemKind::Image ? Item(p).Filename : Item(p).Text();
        EXPECT_EQ(stored, QString::fromLatin1(c.Result));
        // Each insert is applied to the item at once, as one undo step.
        EXPECT_TRUE(Doc.CanUndo());
    }

    // Cancelled: the field and the item stay.
    const PItem p = Add(TDocItemKind::Text);
    // The memo's text is set, but nothing has applied it to the item yet.
    Control<QPlainTextEdit>("MemoText")->setPlainText(QStringLiteral("kept"));
    ScriptedPresenter script;
    // The field list is cancelled without a choice.
    script.Expect(QStringLiteral("Insert field|Select field from list")).Click(mrCancel);
    Control<QPushButton>("ButtonTextInsertPlaceholder")->click();
    EXPECT_EQ(Item(p).Text(), QStringLiteral("kept"));
}

TEST_F(DocProp, BrowseSetsThePictureFileNameFromTheChooser)
{
    const PItem p = Add(TDocItemKind::Image);
    // The chooser is expected to start at the item's current file.
    Item(p).Filename = QStringLiteral("/photos/old.jpg");
    Doc.ClientsUpdateItem(p, nullptr);
    {
        ScriptedPresenter script;
        // The scripted chooser answers with a file whose extension is in capitals.
        script.ExpectFileOpen(QStringLiteral("Select Image File"), QStringLiteral("/photos/Portrait.JPG"));
        Control<QPushButton>("ButtonImageFilenameBrowse")->click();
        ASSERT_EQ(script.FileChoices().size(), 1u);
        const TnFileChoice& choice = script.FileChoices().front();
        // The chooser gets only the file's name, and its folder as the initial directory.
        EXPECT_EQ(choice.FileName, QStringLiteral("old.jpg"));
        // The directory is compared in a form that is the same on every platform.
        EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(choice.InitialDir)), QStringLiteral("/photos"));
        EXPECT_TRUE(choice.Filter.startsWith(QStringLiteral("Image Files (*.jpg;*.png)|")));
        // Masks in both letter cases, for choosers whose filters are strict.
        for (const char* mask : {"*.jpg", "*.JPG", "*.png", "*.PNG", "*.jpeg"})
            EXPECT_TRUE(choice.Filter.contains(QString::fromLatin1(mask))) << mask;
        // The default extension is ".jpg".
        EXPECT_EQ(choice.DefaultExt, QStringLiteral(".jpg"));
    }
    EXPECT_EQ(Item(p).Filename, QStringLiteral("/photos/Portrait.JPG"));
    EXPECT_EQ(Control<QLineEdit>("EditImageFilename")->text(), QStringLiteral("/photos/Portrait.JPG"));

    ScriptedPresenter script;
    // An empty answer stands for a cancelled chooser.
    script.ExpectFileOpen(QStringLiteral("Select Image File"), QString());
    Control<QPushButton>("ButtonImageFilenameBrowse")->click();
    // A cancelled chooser leaves the item's file name as it was.
    EXPECT_EQ(Item(p).Filename, QStringLiteral("/photos/Portrait.JPG"));
}

TEST_F(DocProp, DroppedPictureFilesBecomeTheFileName)
{
    const PItem p = Add(TDocItemKind::Image);
    Doc.ResetUndo();
    // The drop area of the picture panel.
    QWidget* area = Form.RectangleImageDrop();
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
    // A lone ".gif" file is accepted while dragging, as a link.
    Drop(area, {QStringLiteral("/photos/a.gif")}, &accepted, &action);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::LinkAction);
    // The drop itself writes nothing and records no undo step, since ".gif" is not taken.
    EXPECT_EQ(Item(p).Filename, QString());
    EXPECT_FALSE(Doc.CanUndo());

    // Three files in one drop: the first with a taken extension wins, even in capitals.
    Drop(area,
         {QStringLiteral("/photos/a.gif"), QStringLiteral("/photos/B.PNG"), QStringLiteral("/photos/c.jpg")});
    EXPECT_EQ(Item(p).Filename, QStringLiteral("/photos/B.PNG"));
    EXPECT_TRUE(Doc.CanUndo());
}

TEST_F(DocProp, FontSizeThatIsNoPositiveNumberIsNotApplied)
{
    const PItem p = Add(TDocItemKind::Text);
    Doc.ResetUndo();
    // Records message boxes; none may appear for bad input.
    PlainMessageRecorder messages;
    auto* size = Control<QComboBox>("ComboEditFontSize");
    // Text, a negative number, zero and an empty string.
    for (const char* bad : {"abc", "-3", "0", ""}) {
        size->lineEdit()->selectAll();
        TypeKeys(size->lineEdit(), QString::fromLatin1(bad));
        PressKey(size->lineEdit(), Qt::Key_Return);
        // The new rectangle's text size is 24, and a bad entry keeps it.
        EXPECT_EQ(Item(p).TextSettings.Size, 24.0f) << bad;
        // The box shows the size the item kept.
        EXPECT_EQ(size->currentText(), QStringLiteral("24")) << bad;
    }
    EXPECT_FALSE(Doc.CanUndo());
    EXPECT_TRUE(messages.Messages.isEmpty());

    // Typed key by key: "1" is neither shown as "10" nor applied on the way to "14".
    size->lineEdit()->selectAll();
    // The list holds 10 and more, but the box must not complete "1" to "10".
    TypeKeys(size->lineEdit(), QStringLiteral("1"));
    EXPECT_EQ(size->currentText(), QStringLiteral("1"));
    EXPECT_EQ(Item(p).TextSettings.Size, 24.0f);
    TypeKeys(size->lineEdit(), QStringLiteral("5"));
    PressKey(size->lineEdit(), Qt::Key_Return);
    // 15 is applied only on Return, as one undo step.
    EXPECT_EQ(Item(p).TextSettings.Size, 15.0f);
    // A size of its own is not added to the list.
    EXPECT_EQ(size->findText(QStringLiteral("15")), -1);
    // One undo restores 24, and there is no further step.
    Doc.Undo();
    EXPECT_EQ(Item(FirstItem()).TextSettings.Size, 24.0f);
    EXPECT_FALSE(Doc.CanUndo());
}

TEST_F(DocProp, ThePageItemIsNeverWritten)
{
    // Pixels as the page unit, so a width of 5 means 5 pixels.
    PageItem().Units = TnUnits::Pixel;
    const PItem rect = Add(TDocItemKind::Rectangle);
    // Shift-click on the page beside the rectangle: the page is focused, the rectangle stays selected.
    Item(Doc.Page()).SetIsSelected(true);
    // The page now holds the focus, and the form reports it as its item.
    Doc.SetFocusedItem(Doc.Page());
    ASSERT_EQ(Form.Item(), Doc.Page());
    const QString page = PageItem().AsStr();

    // These changes go to the selected rectangle and are not applied to the page.
    Control<QSpinBox>("SpinEditOpacity")->setValue(30);
    Control<QDoubleSpinBox>("SpinEditWidth")->setValue(5);
    // The page line is unchanged after both changes.
    EXPECT_EQ(PageItem().AsStr(), page);
    EXPECT_FLOAT_EQ(Item(rect).Opacity, 0.3f);
    EXPECT_EQ(Item(rect).SizeX, 5.0f);
}

TEST_F(DocProp, EachControlWritesItsValue)
{
    const PItem p = Add(TDocItemKind::Rectangle);
    // Index 1 of the edit level list is stored as the number 1.
    Control<QComboBox>("ComboBoxEditLevel")->setCurrentIndex(1);
    EXPECT_EQ(Item(p).EditLevel, 1);
    Control<QDoubleSpinBox>("SpinEditRotationAngle")->setValue(-12.25);
    EXPECT_EQ(Item(p).RotationAngle, -12.25f);
    // Index 3 is "Inner Line".
    Control<QComboBox>("ComboBoxCornerType")->setCurrentIndex(3);
    EXPECT_EQ(Item(p).Corners.Kind(), TCornerType::InnerLine);
    Control<QDoubleSpinBox>("SpinEditCornerY")->setValue(7.5);
    EXPECT_EQ(Item(p).Corners.RadiusY(), 7.5f);
    // Clicking item 0 takes it out of the set, leaving the other three corners.
    Control<TnCheckGroupPicker>("CheckGroupPickerCorners")->Item(0)->click();
    EXPECT_EQ(Item(p).Corners.Corners(),
              (TCorners{TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight}));
    // Clicking item 3 takes that side out, leaving top, left and bottom.
    Control<TnCheckGroupPicker>("CheckGroupPickerSides")->Item(3)->click();
    EXPECT_EQ(Item(p).Sides, (TDocSides{TDocSide::Top, TDocSide::Left, TDocSide::Bottom}));
    Control<QComboBox>("ComboBoxStrokeDash")->setCurrentIndex(4);
    EXPECT_EQ(Item(p).Stroke.Dash, TStrokeDash::DashDotDot);
    Control<QDoubleSpinBox>("SpinEditStrokeThickness")->setValue(3.5);
    EXPECT_EQ(Item(p).Stroke.Thickness, 3.5f);

    // Effects: switches, floats, percent, the offset as a whole number.
    Control<TnExpander>("ExpanderEffectShadow")->CheckBox()->click();
    EXPECT_TRUE(Item(p).MiscSettings.GetValueBool(QStringLiteral("ShadowEnabled")));
    EXPECT_TRUE(Control<TnExpander>("ExpanderEffectShadow")->IsExpanded());
    Control<QSpinBox>("SpinEditShadowOpacity")->setValue(40);
    // 40 percent is stored as 0.4.
    EXPECT_FLOAT_EQ(Item(p).MiscSettings.GetValueFloat(QStringLiteral("ShadowOpacity")), 0.4f);
    Control<QDoubleSpinBox>("SpinEditShadowSoftness")->setValue(2.5);
    EXPECT_FLOAT_EQ(Item(p).MiscSettings.GetValueFloat(QStringLiteral("ShadowSoftness")), 2.5f);
    Control<QSpinBox>("SpinEditReflectionOffset")->setValue(20);
    // The offset is stored as a whole number in text form.
    EXPECT_EQ(Item(p).MiscSettings.GetValueStr(QStringLiteral("ReflectionOffset")), QStringLiteral("20"));
    Control<TnExpander>("ExpanderEffectShadow")->CheckBox()->click();
    // Clearing the check turns the shadow off and closes the expander again.
    EXPECT_FALSE(Item(p).MiscSettings.GetValueBool(QStringLiteral("ShadowEnabled")));
    EXPECT_FALSE(Control<TnExpander>("ExpanderEffectShadow")->IsExpanded());

    const PItem t = Add(TDocItemKind::Text);
    auto* memo = Control<QPlainTextEdit>("MemoText");
    const QString before = Item(t).Text();
    // Setting the memo text alone is not applied yet.
    memo->setPlainText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(Item(t).Text(), before);
    // Leaving the memo applies its text, with line breaks stored as CR LF.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(memo, &focusOut);
    EXPECT_EQ(Item(t).Text(), QStringLiteral("one\r\ntwo"));
    // Bold twice cancels itself, so only italic is left.
    Control<QToolButton>("ButtonFontBold")->click();
    Control<QToolButton>("ButtonFontItalic")->click();
    Control<QToolButton>("ButtonFontBold")->click();
    EXPECT_EQ(Item(t).TextSettings.Style, TDocFontStyles{TDocFontStyle::Italic});
    // Index 2 is "Bottom", stored as Trailing.
    Control<QComboBox>("ComboBoxTextAlignV")->setCurrentIndex(2);
    EXPECT_EQ(Item(t).TextSettings.VertAlign, TDocTextAlign::Trailing);
    // Index 3 is "Capitalize", stored as Proper.
    Control<QComboBox>("ComboBoxTextCaseChange")->setCurrentIndex(3);
    EXPECT_EQ(Item(t).TextSettings.CaseChange, TDocTextCaseChange::Proper);
    Control<QCheckBox>("CheckBoxTextWordWrap")->click();
    EXPECT_TRUE(Item(t).TextSettings.WordWrap);

    const PItem i = Add(TDocItemKind::Image);
    // Index 3 is "Scaled".
    Control<QComboBox>("ComboBoxImagePaintMode")->setCurrentIndex(3);
    EXPECT_EQ(Item(i).ImageSettings.PaintMode, TDocImagePaintMode::Scaled);
    Control<QDoubleSpinBox>("SpinBoxImageDeltaY")->setValue(-0.5);
    EXPECT_EQ(Item(i).ImageSettings.DeltaY, -0.5f);
    Control<QComboBox>("ComboBoxImageAutoRotateMode")->setCurrentIndex(2);
    EXPECT_EQ(Item(i).ImageSettings.AutoRotateMode, TDocImageAutoRotateMode::Right);

    const PItem c = Add(TDocItemKind::Code);
    // Index 1 is "Barcode 128".
    Control<QComboBox>("ComboBoxCodeKind")->setCurrentIndex(1);
    EXPECT_EQ(Item(c).CodeKind, TDocCodeKind::Barcode128);
}

TEST_F(DocProp, PicturePanelsFollowThePaintModeAndExpandersTheirCheck)
{
    const PItem p = Add(TDocItemKind::Image);
    auto* mode1 = Control<QWidget>("LayoutImageMode1");
    auto* mode2 = Control<QWidget>("LayoutImageMode2");
    // Which panel each paint mode shows: the alignment one, the scale one, or neither.
    const struct
    {
        TDocImagePaintMode Mode;
        bool Align, Scale;
    } cases[] = {
        {TDocImagePaintMode::Stretch, false, false},
        {TDocImagePaintMode::Inside, true, false},
        {TDocImagePaintMode::Outside, true, false},
        {TDocImagePaintMode::Scaled, false, true},
    };
    // The mode is set on the item and the form refreshed through the document, as an outside
    // change would.
    for (const auto& c : cases) {
        Item(p).ImageSettings.PaintMode = c.Mode;
        Doc.ClientsUpdateItem(p, nullptr);
        // Visibility is checked relative to the parent, so it holds even while the panel itself is
        // not on screen.
        EXPECT_EQ(mode1->isVisibleTo(mode1->parentWidget()), c.Align) << int(c.Mode);
        EXPECT_EQ(mode2->isVisibleTo(mode2->parentWidget()), c.Scale) << int(c.Mode);
    }

    // Only an enabled reflection opens its expander; the others stay closed.
    Item(p).MiscSettings.SetValueBool(QStringLiteral("ReflectionEnabled"), true);
    Doc.ClientsUpdateItem(p, nullptr);
    EXPECT_TRUE(Control<TnExpander>("ExpanderEffectReflection")->IsExpanded());
    EXPECT_FALSE(Control<TnExpander>("ExpanderEffectShadow")->IsExpanded());
    EXPECT_FALSE(Control<TnExpander>("ExpanderEffectMonochrome")->IsExpanded());
}

TEST_F(DocProp, FillsOnlyFromTheFocusedItem)
{
    // Adding b leaves b focused, so the form shows b.
    const PItem a = Add(TDocItemKind::Rectangle);
    const PItem b = Add(TDocItemKind::Rectangle);
    Item(a).RotationAngle = 45;
    Doc.ClientsUpdateItem(a, nullptr);
    auto* rotation = Control<QDoubleSpinBox>("SpinEditRotationAngle");
    // a's update does not refill the form, since a is not focused.
    EXPECT_EQ(rotation->value(), 0.0);
    // Focusing a fills the controls from a.
    Doc.SetFocusedItem(a);
    EXPECT_EQ(rotation->value(), 45.0);
    EXPECT_EQ(Form.Item(), a);
    EXPECT_EQ(Form.DocItem(), &Item(a));
    // An update of another item does not refill the controls.
    Item(b).RotationAngle = 90;
    Doc.ClientsUpdateItem(b, nullptr);
    EXPECT_EQ(rotation->value(), 45.0);
}

// ---------------------------------------------------------------------------------------------
// The observer keeps the form off items that go

TEST_F(DocProp, FormDropsItsItemWhenItGoes)
{
    const PItem keep = Add(TDocItemKind::Rectangle);
    const PItem gone = Add(TDocItemKind::Ellipse);
    // The last item added is the form's item.
    ASSERT_EQ(Form.Item(), gone);
    // Deleting the focused item clears the form's item, its data pointer and its groups.
    Doc.DeleteSelected();
    EXPECT_EQ(Form.Item(), nullptr);
    EXPECT_EQ(Form.DocItem(), nullptr);
    EXPECT_TRUE(Form.PropGroups().IsEmpty());

    // Another item's deletion leaves the form's item alone.
    Add(TDocItemKind::Text);
    // The text item added just before stays selected, so only it is deleted.
    Doc.SetFocusedItem(keep);
    ASSERT_EQ(Form.Item(), keep);
    Doc.DeleteSelected();
    EXPECT_EQ(Form.Item(), keep);
    EXPECT_EQ(Form.DocItem(), &Item(keep));

    // An item under a deleted one goes with it, unannounced: the form drops it all the same.
    const PItem child = Doc.InsertChildFirst(TDocItemKind::Text, keep);
    Doc.SetFocusedItem(child);
    ASSERT_EQ(Form.Item(), child);
    // Only the parent is selected; the child goes with it when it is deleted.
    Item(keep).SetIsSelected(true);
    Doc.DeleteSelected();
    EXPECT_EQ(Form.Item(), nullptr);

    const PItem last = Add(TDocItemKind::Code);
    ASSERT_EQ(Form.Item(), last);
    // Clear removes every item, and the form's item with them.
    Doc.Clear();
    EXPECT_EQ(Form.Item(), nullptr);
    // Later changes of the controls reach no item.
    Control<QSpinBox>("SpinEditOpacity")->setValue(10);
}

TEST_F(DocProp, AfterUndoTheFormShowsTheRestoredItem)
{
    Add(TDocItemKind::Rectangle);
    Doc.ResetUndo();
    // One opacity change, then its undo.
    Control<QSpinBox>("SpinEditOpacity")->setValue(20);
    Doc.Undo();
    // The reload replaced every node; the form holds none of the old ones.
    EXPECT_EQ(Form.Item(), Doc.FocusedItem());
    Doc.SetFocusedItem(FirstItem());
    EXPECT_EQ(Form.DocItem(), &Item(FirstItem()));
    // The control shows the restored full opacity.
    EXPECT_EQ(Control<QSpinBox>("SpinEditOpacity")->value(), 100);
}

TEST_F(DocProp, DetachedObserverLeavesTheFormWithoutItem)
{
    Add(TDocItemKind::Rectangle);
    // Detaching the form's observer also clears the form's item and its change callback.
    Client.Detach();
    EXPECT_EQ(Form.Item(), nullptr);
    EXPECT_FALSE(static_cast<bool>(Form.OnPropChanged));
    // A change of a control after detaching reaches no item.
    Control<QSpinBox>("SpinEditOpacity")->setValue(10);
}

// ---------------------------------------------------------------------------------------------
// Styling

TEST_F(DocProp, InitStylesThePanelAndKeepsItsTabs)
{
    const QString sheet = QStringLiteral("QWidget { background: #3b3b3b; } /* Dark */");
    // The two-argument Init styles the panel of a form that is already built.
    Form.Init(sheet, QStringLiteral("toolbutton"));
    EXPECT_EQ(Form.StyleBook(), sheet);
    // The sheet goes to the form, its dialog and the panel alike.
    EXPECT_EQ(Form.Dlg().StyleBook(), sheet);
    EXPECT_EQ(Form.LayoutDocControlProp()->styleSheet(), sheet);
    // The lookup name is set as a property on the browse button.
    EXPECT_EQ(Control<QPushButton>("ButtonImageFilenameBrowse")->property("styleLookup").toString(),
              QStringLiteral("toolbutton"));
    Add(TDocItemKind::Rectangle);
    auto* tabs = Control<QTabWidget>("TabControlProp");
    // The tab bar stays visible after styling.
    EXPECT_TRUE(tabs->tabBar()->isVisibleTo(tabs));
}

// ---------------------------------------------------------------------------------------------
// The cases the form is known by

struct EdgeCase
{
    // Used as the test's name, so it must be a valid test identifier.
    const char* Name;
    // Runs the case on the fixture of the running test.
    void (*Run)(DocPropFixture& F);
};

// Each parameter is one row of EdgeCases; the using declarations open the fixture's members to the
// lambdas in that table.
class DocPropEdgeCase : public DocPropFixture, public ::testing::WithParamInterface<EdgeCase>
{
public:
    // The fixture's members for the cases, which are free functions.
    using DocPropFixture::Add;
    using DocPropFixture::Client;
    using DocPropFixture::Control;
    using DocPropFixture::Doc;
    using DocPropFixture::Form;
    using DocPropFixture::Item;
    using DocPropFixture::PageItem;
    using DocPropFixture::VisibleInPanel;
};

namespace {

// Holds the downcast; Holds always passes a DocPropEdgeCase, so the cast is valid there.
DocPropEdgeCase& Self(DocPropFixture& F)
{
    return static_cast<DocPropEdgeCase&>(F);
}

// Each row is run by Holds as its own test, named after the row.
const EdgeCase EdgeCases[] = {
    {"TextShowsTextFillStrokeEffectsAndTheLastTabComesBack",
     [](DocPropFixture& AF) {
         auto& F = Self(AF);
         const PItem text = F.Add(TDocItemKind::Text);
         auto* tabs = F.Control<QTabWidget>("TabControlProp");
         EXPECT_EQ(VisibleTabs(tabs), (QStringList{"Text", "Fill", "Stroke", "Effects"}));
         EXPECT_EQ(tabs->currentWidget(), F.Control<QWidget>("TabItemText"));
         // The user picks Effects; that choice is remembered.
         tabs->setCurrentWidget(F.Control<QWidget>("TabItemEffects"));

         const PItem rect = F.Add(TDocItemKind::Rectangle);
         EXPECT_EQ(VisibleTabs(tabs), (QStringList{"Fill", "Stroke", "Corners", "Effects"}));
         // A rectangle has the Effects tab too, so the remembered choice is kept.
         EXPECT_EQ(tabs->currentWidget(), F.Control<QWidget>("TabItemEffects"));

         F.Doc.SetFocusedItem(text);
         tabs->setCurrentWidget(F.Control<QWidget>("TabItemText"));
         F.Doc.SetFocusedItem(rect);
         // Text is gone: the first visible tab stands in without becoming the choice.
         EXPECT_EQ(tabs->currentWidget(), F.Control<QWidget>("TabItemFill"));
         F.Doc.SetFocusedItem(text);
         // The remembered Text choice comes back for the text item.
         EXPECT_EQ(tabs->currentWidget(), F.Control<QWidget>("TabItemText"));
     }},
    {"PageFocusShowsNoTabAndNoCommonValues",
     [](DocPropFixture& AF) {
         auto& F = Self(AF);
         F.Add(TDocItemKind::Rectangle);
         EXPECT_TRUE(F.VisibleInPanel(F.Control<QWidget>("LayoutCommon")));
         // With the page focused, the common values and the tabs are hidden and no group is left.
         F.Doc.SetFocusedItem(F.Doc.Page());
         EXPECT_FALSE(F.VisibleInPanel(F.Control<QWidget>("LayoutCommon")));
         EXPECT_FALSE(F.VisibleInPanel(F.Control<QTabWidget>("TabControlProp")));
         EXPECT_TRUE(F.Form.PropGroups().IsEmpty());
     }},
    {"GradientRadialAppliesKindStyleAndBothColoursAngleStays",
     [](DocPropFixture& AF) {
         auto& F = Self(AF);
         const PItem p = F.Add(TDocItemKind::Ellipse);
         // Sets the gradient points from an angle of 30 degrees.
         nGradientTools::AngleToStartStopPosition(30, F.Item(p).Fill.Gradient);
         F.Item(p).Fill.Gradient.Color1 = 0xFF0000FF;
         F.Doc.ClientsUpdateItem(p, nullptr);
         const TGradientPoints points = F.Item(p).Fill.Gradient;
         const quint32 color = F.Item(p).Fill.Color;
         // Index 3 is "Gradient Radial".
         F.Control<QComboBox>("ComboBoxFillType")->setCurrentIndex(3);
         EXPECT_EQ(F.Item(p).Fill.Kind, TBrushKind::Gradient);
         EXPECT_EQ(F.Item(p).Fill.Gradient.Style, TGradientStyle::Radial);
         EXPECT_EQ(F.Item(p).Fill.Gradient.Color, color);
         EXPECT_EQ(F.Item(p).Fill.Gradient.Color1, 0xFF0000FFu);
         // The gradient points stay as they were, so the angle box still reads 30.
         EXPECT_EQ(static_cast<const TGradientPoints&>(F.Item(p).Fill.Gradient), points);
         EXPECT_EQ(F.Control<QSpinBox>("SpinEditFillGradientAngle")->value(), 30);
     }},
    {"StrokeLinearBesideRadialFillShowsGradientLinear",
     [](DocPropFixture& AF) {
         auto& F = Self(AF);
         const PItem p = F.Add(TDocItemKind::Rectangle);
         F.Item(p).Fill.Kind = TBrushKind::Gradient;
         F.Item(p).Fill.Gradient.Style = TGradientStyle::Radial;
         F.Item(p).Stroke.Kind = TBrushKind::Gradient;
         F.Item(p).Stroke.Gradient.Style = TGradientStyle::Linear;
         F.Doc.ClientsUpdateItem(p, nullptr);
         // Each combo reads its own brush: the stroke shows linear and the fill radial.
         EXPECT_EQ(F.Control<QComboBox>("ComboBoxStrokeFillType")->currentText(),
                   QStringLiteral("Gradient Linear"));
         EXPECT_EQ(F.Control<QComboBox>("ComboBoxFillType")->currentText(),
                   QStringLiteral("Gradient Radial"));
     }},
    {"PositionsAreRoundedToWholePixelsBeforeShown",
     [](DocPropFixture& AF) {
         auto& F = Self(AF);
         // In pixels, positions are whole numbers.
         F.PageItem().Units = TnUnits::Pixel;
         const PItem p = F.Add(TDocItemKind::Rectangle);
         F.Item(p).PosX = 10.4f;
         F.Doc.ClientsUpdateItem(p, nullptr);
         auto* x = F.Control<QDoubleSpinBox>("SpinEditPositionX");
         // 10.4 is rounded before it is shown, so value and text are both 10.
         EXPECT_EQ(x->value(), 10.0);
         EXPECT_EQ(x->text(), QStringLiteral("10"));
     }},
    {"DroppingPngSetsTheNameAndGifAloneNothing",
     [](DocPropFixture& AF) {
         auto& F = Self(AF);
         const PItem p = F.Add(TDocItemKind::Image);
         // A lone ".gif" leaves the file name empty.
         Drop(F.Form.RectangleImageDrop(), {QStringLiteral("/tmp/only.gif")});
         EXPECT_EQ(F.Item(p).Filename, QString());
         // A ".PNG" in capitals is taken.
         Drop(F.Form.RectangleImageDrop(), {QStringLiteral("/tmp/Photo.PNG")});
         EXPECT_EQ(F.Item(p).Filename, QStringLiteral("/tmp/Photo.PNG"));
     }},
};

} // namespace

// One test per row of EdgeCases.
TEST_P(DocPropEdgeCase, Holds)
{
    // The running test is the fixture the row works on.
    GetParam().Run(*this);
}

INSTANTIATE_TEST_SUITE_P(Table, DocPropEdgeCase, ::testing::ValuesIn(EdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& AInfo) {
                             // Each row's name becomes its test name, so names must be unique and
                             // made of letters, digits and underscores.
                             return std::string(AInfo.param.Name);
                         });
