// A value typed into the preview's property panel belongs to the output it was typed for: moving
// to another output commits it to the shown one first, and the next output shows its own value.
#include "PreviewFixture.h"

#include "DialogDriver.h"
#include "Obj.DocClient.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QSet>

namespace {

// Notes which participant was shown whenever the box reached the page at a given X.
class BoxWatch : public TDocClient
{
public:
    BoxWatch(TDocTree& ADoc, float AX, std::function<int()> AShown) : FX(AX), FShown(std::move(AShown))
    {
        AttachTo(ADoc);
    }
    QSet<int> ShownWhenAtX;

    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Clear() override {}
    void InsertItem(PItem, int) override {}
    void DeleteItem(PItem, int) override {}
    void UpdateItem(PItem APItem, int) override
    {
        const TDocItem* item = DocTree ? DocTree->DocItems(APItem) : nullptr;
        if (item && item->Caption == QLatin1String("Box") && item->PosX == FX) ShownWhenAtX << FShown();
    }
    void ModifyItem(PItem, int, TEnumOptions, TModifyClientOperation) override {}
    void ChangeFocusedItem(PItem, int) override {}
    void UpdateSelection(const QRectF&, int) override {}

private:
    float FX;
    std::function<int()> FShown;
};

} // namespace

using PreviewTypingTest = PreviewScreenTest;

TEST_F(PreviewTypingTest, APositionTypedBeforeAnotherParticipantIsClickedGoesToTheOutputShown)
{
    EnterPreview();
    QWidget* window = Grid(TPreviewGrid::Indiv)->window();
    window->activateWindow();
    ASSERT_TRUE(WaitUntil([window] { return QApplication::activeWindow() == window; }));
    Click(QStringLiteral("ButtonEditTemplate"));
    ASSERT_EQ(Preview()->FormDocEdit().Mode(), TDocEditMode::SimpleWithProperties);
    ASSERT_EQ(Value("Firstname"), "Anna");

    // The box chosen on the page, its X typed over without Enter.
    QTest::mouseClick(Viewer().viewport(), Qt::LeftButton, Qt::NoModifier, At(BoxRect.center()));
    Settle(20);
    auto* x = Find<QDoubleSpinBox>(QStringLiteral("SpinEditPositionX"));
    // The card's page is in inches at 300 dpi.
    const double shownX = x->value();
    ASSERT_NEAR(shownX * 300, BoxRect.x(), 2);
    BoxWatch watch(Doc(), 450, [this] { return Lists().IndivList().ItemIndex(); });
    DialogDriver::ClickInto(x);
    DialogDriver::Press(Qt::Key_A, Qt::ControlModifier);
    DialogDriver::Type(QStringLiteral("1.5"));
    EXPECT_EQ(BoxPos().x(), BoxRect.x());

    // Committed first, the typed X makes Anna's output changed, so the move asks; No drops it.
    Script.Expect(PreviewTexts::UnsavedQuestion).Click(mrNo);
    ClickRow(TPreviewGrid::Indiv, 1);
    ASSERT_EQ(Value("Firstname"), "Ben");
    // The typed X reached Anna's output and no other.
    EXPECT_EQ(watch.ShownWhenAtX, QSet<int>{0});
    EXPECT_EQ(BoxPos(), BoxRect.topLeft());
    EXPECT_TRUE(RedAt(Page(), BoxRect.center()));
    // The panel shows Ben's box as it is, with nothing left to be written into it.
    QTest::mouseClick(Viewer().viewport(), Qt::LeftButton, Qt::NoModifier, At(BoxRect.center()));
    Settle(20);
    EXPECT_EQ(x->value(), shownX);
    EXPECT_EQ(BoxPos(), BoxRect.topLeft());
}
