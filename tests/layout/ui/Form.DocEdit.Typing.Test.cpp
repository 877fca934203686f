// Values typed into the designer's property panel, as a person types them: clicks into the field,
// keys to the focused widget, Enter or Tab, the tool bar's buttons and clicks on the page. A typed
// value reaches the document once, when it is committed, as one undo step; whatever the user does
// next commits it first, for the layer it was typed for.
#include "../DocClientRecorder.h"
#include "DialogDriver.h"
#include "DocEditFixture.h"
#include "ScriptedPresenter.h"
#include "ViewerMouse.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class DocEditTypingTest : public DocEditFixture
{
protected:
    DocEditTypingTest()
    {
        Root()->activateWindow();
        EXPECT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == Root(); }));
    }

    // Clicks into the field and selects what it shows, as a person who is about to type over it.
    void ClickAndSelectAll(QWidget* AField)
    {
        DialogDriver::ClickInto(AField);
        DialogDriver::Press(Qt::Key_A, Qt::ControlModifier);
    }
    // A tool button, once the window's 500 ms refresh has enabled it as it has by the time a person
    // reaches it.
    void ClickButton(const char* AName)
    {
        Designer->UpdateGUI();
        DialogDriver::ClickInto(Widget<QToolButton>(AName));
    }
    QDoubleSpinBox* X() { return Widget<QDoubleSpinBox>("SpinEditPositionX"); }
    // The front-most layer: an undo puts new nodes in place of the old ones.
    TDocItem& FrontLayer()
    {
        PItem front = nullptr;
        Doc.Enumerate(
            [&front](PItem APItem) {
                front = APItem;
                return false;
            },
            {TEnumOption::SkipPage});
        EXPECT_NE(front, nullptr);
        return Item(front);
    }
};

} // namespace

TEST_F(DocEditTypingTest, FontSizeTypedAndEnteredIsOneChangeAndOneUndoStep)
{
    SetPage(1011, 638);
    const PItem text = Add("ActionLayerAddText", QRectF(10, 10, 400, 100));
    Item(text).TextSettings.Size = 12;
    Doc.ClientsUpdateItems(nullptr);
    Doc.ResetUndo();
    auto* size = Widget<QComboBox>("ComboEditFontSize");
    ASSERT_EQ(size->currentText(), QStringLiteral("12"));

    // Every size the observers were told of, and so drawn.
    QStringList log;
    QList<float> drawn;
    DocClientRecorder recorder(QStringLiteral("Page"), log, Doc);
    recorder.OnUpdateItem = [&](PItem APItem) {
        if (APItem == text) drawn << Item(text).TextSettings.Size;
    };

    ClickAndSelectAll(size->lineEdit());
    DialogDriver::Type(QStringLiteral("1"));
    // No completion turns the "1" into "10", and nothing is applied while typing.
    EXPECT_EQ(size->currentText(), QStringLiteral("1"));
    EXPECT_EQ(Item(text).TextSettings.Size, 12.0f);
    DialogDriver::Type(QStringLiteral("4"));
    DialogDriver::Press(Qt::Key_Return);
    EXPECT_EQ(Item(text).TextSettings.Size, 14.0f);
    EXPECT_EQ(size->currentText(), QStringLiteral("14"));
    // Enter keeps the focus in the field.
    EXPECT_TRUE(DialogDriver::Focus() == size || size->isAncestorOf(DialogDriver::Focus()));
    for (const float shown : std::as_const(drawn))
        EXPECT_EQ(shown, 14.0f);
    EXPECT_FALSE(drawn.isEmpty());

    ClickButton("ButtonUndo");
    EXPECT_EQ(FrontLayer().TextSettings.Size, 12.0f);
    EXPECT_FALSE(Doc.CanUndo());
}

TEST_F(DocEditTypingTest, PositionTypedWithDecimalsIsOneUndoStep)
{
    SetPage(1011, 638, 300, TnUnits::MM);
    const PItem rect = Add("ActionLayerAddRectangle", QRectF(100, 50, 200, 100));
    Doc.ResetUndo();
    ClickAndSelectAll(X());
    DialogDriver::Type(QStringLiteral("1.40"));
    EXPECT_EQ(Item(rect).PosX, 100.0f);
    DialogDriver::Press(Qt::Key_Return);
    // 1.4 mm at 300 dpi, in whole pixels.
    EXPECT_EQ(Item(rect).PosX, 17.0f);

    ClickButton("ButtonUndo");
    EXPECT_EQ(FrontLayer().PosX, 100.0f);
    EXPECT_FALSE(Doc.CanUndo());
}

TEST_F(DocEditTypingTest, TextFieldsAreCommittedByTabAndByAClickElsewhereEachOneStep)
{
    SetPage(1011, 638);
    const PItem image = Add("ActionLayerAddImage", QRectF(10, 10, 200, 200));
    Doc.ResetUndo();
    auto* file = Widget<QLineEdit>("EditImageFilename");
    DialogDriver::ClickInto(file);
    DialogDriver::Type(QStringLiteral("portrait.jpg"));
    EXPECT_EQ(Item(image).Filename, QString());
    DialogDriver::Press(Qt::Key_Tab);
    EXPECT_NE(DialogDriver::Focus(), file);
    EXPECT_EQ(Item(image).Filename, QStringLiteral("portrait.jpg"));
    ClickButton("ButtonUndo");
    EXPECT_EQ(FrontLayer().Filename, QString());
    EXPECT_FALSE(Doc.CanUndo());

    // The memo takes Enter as a line break and its text goes in when the user clicks elsewhere.
    const PItem text = Add("ActionLayerAddText", QRectF(300, 10, 400, 100));
    Doc.ResetUndo();
    const QString before = Item(text).Text();
    auto* memo = Widget<QPlainTextEdit>("MemoText");
    DialogDriver::ClickInto(memo);
    DialogDriver::Press(Qt::Key_A, Qt::ControlModifier);
    DialogDriver::Type(QStringLiteral("Anna"));
    DialogDriver::Press(Qt::Key_Return);
    DialogDriver::Type(QStringLiteral("Smith"));
    EXPECT_EQ(DialogDriver::Focus(), memo);
    EXPECT_EQ(Item(text).Text(), before);
    DialogDriver::ClickInto(X());
    EXPECT_EQ(Item(text).Text(), QStringLiteral("Anna\r\nSmith"));
    ClickButton("ButtonUndo");
    EXPECT_EQ(FrontLayer().Text(), before);
    EXPECT_FALSE(Doc.CanUndo());
}

TEST_F(DocEditTypingTest, SaveOnTheToolBarSavesThePositionStillBeingTyped)
{
    SetPage(1011, 638);
    const PItem rect = Add("ActionLayerAddRectangle", QRectF(100, 50, 200, 100));
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("card.Tessora"));
    {
        ScriptedPresenter script;
        script.ExpectFileSave(QStringLiteral("Save layout"), file);
        ClickButton("ButtonFileSaveAs");
    }
    ASSERT_FALSE(Doc.CanUndo());

    ClickAndSelectAll(X());
    DialogDriver::Type(QStringLiteral("250"));
    // Typing counts as a change: Save is offered.
    ASSERT_TRUE(Widget("ButtonFileSave")->isEnabled());
    ClickButton("ButtonFileSave");
    EXPECT_EQ(Item(rect).PosX, 250.0f);
    EXPECT_EQ(X()->text(), QStringLiteral("250"));

    TDocTree saved;
    ASSERT_TRUE(saved.LoadFromFile(file));
    float savedX = -1;
    saved.Enumerate(
        [&](PItem APItem) {
            savedX = saved.DocItems(APItem)->PosX;
            return false;
        },
        {TEnumOption::SkipPage});
    EXPECT_EQ(savedX, 250.0f);
}

TEST_F(DocEditTypingTest, PositionTypedForOneLayerStaysWithItWhenAnotherIsClickedOnThePage)
{
    SetPage(1011, 638);
    const PItem first = Add("ActionLayerAddRectangle", QRectF(100, 50, 200, 100));
    const PItem second = Add("ActionLayerAddRectangle", QRectF(500, 50, 200, 100));
    Settle();
    // The first layer chosen with a click on the page.
    ViewerMouse::Press(View(), At(QPointF(200, 100)));
    ViewerMouse::Release(View(), At(QPointF(200, 100)));
    ASSERT_EQ(Doc.FocusedItem(), first);
    Doc.ResetUndo();

    ClickAndSelectAll(X());
    DialogDriver::Type(QStringLiteral("30"));
    // The click reaches the page as the window system delivers it; the field keeps the focus.
    ViewerMouse::Press(View(), At(QPointF(600, 100)));
    ViewerMouse::Release(View(), At(QPointF(600, 100)));
    EXPECT_EQ(Doc.FocusedItem(), second);
    EXPECT_EQ(Item(first).PosX, 30.0f);
    EXPECT_EQ(Item(second).PosX, 500.0f);
    EXPECT_EQ(X()->value(), 500.0);
    // Nothing is left to be written to the second layer.
    DialogDriver::ClickInto(Widget<QDoubleSpinBox>("SpinEditPositionY"));
    EXPECT_EQ(Item(second).PosX, 500.0f);
    // The typed position was one step.
    ClickButton("ButtonUndo");
    EXPECT_FALSE(Doc.CanUndo());
}
