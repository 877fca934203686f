/*
 * Tests how the document viewer reacts to what the document sends it as an observer. Selection
 * updates place and show the selection frame. Clearing takes the frame and grid off the page until
 * a new page exists. A page size change refits the scale while other item changes leave it alone,
 * and undefined items get no control. Each test uses the fixture's document and viewer, and a
 * recording observer is added after the viewer so its log shows the same notifications.
 */
#include "Obj.DocClientDocViewer.h"

#include "../DocClientRecorder.h"
#include "DocViewerFixture.h"
#include "Fmx.nSelection.h"

#include <gtest/gtest.h>

namespace {

// A second observer after the visual page records what the document sends.
class DocClientDocViewerTest : public DocViewerFixture
{
protected:
    QStringList Log;
    DocClientRecorder Recorder{QStringLiteral("R"), Log};

    DocClientDocViewerTest()
    {
        Recorder.DocTree = &Doc;
        // Appending puts the recorder after the fixture's viewer in the observer list, so it hears
        // each notification after the visual page; the drag test counts its log lines.
        Doc.DocClients() << &Recorder;
    }

    PItem AddSquare(const QRectF& ABounds)
    {
        const PItem node = Doc.InsertItem(TDocItemKind::Rectangle, false);
        Doc.DocItems(node)->SetBoundsRect(ABounds);
        // The new bounds are sent to the observers explicitly, so the viewer's control and frame
        // have them before a test reads any geometry.
        Doc.ClientsUpdateItem(node, nullptr);
        return node;
    }
};

TEST_F(DocClientDocViewerTest, TheSelectionGoesToTheFrame)
{
    const PItem node = AddSquare(QRectF(100, 200, 300, 400));
    Doc.DocItems(node)->SetIsSelected(true);
    // The flag is set directly on the item, so the frame is checked only after the selection
    // update has been sent to the observers.
    Doc.ClientsUpdateSelection(nullptr);
    EXPECT_TRUE(Viewer.Selection()->isVisible());
    EXPECT_EQ(Viewer.Selection()->geometry(), QRectF(100, 200, 300, 400));
    Doc.DeSelectAll(true);
    EXPECT_FALSE(Viewer.Selection()->isVisible());
}

TEST_F(DocClientDocViewerTest, ClearTakesFrameAndGridOffThePageUntilTheNextPage)
{
    Viewer.SetShowPlotGrid(true);
    AddSquare(QRectF(10, 10, 50, 50));
    Doc.Clear();
    EXPECT_EQ(Viewer.Selection()->parentItem(), nullptr);
    EXPECT_EQ(Viewer.PlotGrid()->parentItem(), nullptr);
    EXPECT_TRUE(Viewer.Page()->Children().empty());
    Doc.ClearWithNewPage();
    EXPECT_EQ(Viewer.Selection()->parentItem(), Viewer.PageWidget());
    EXPECT_EQ(Viewer.PlotGrid()->parentItem(), Viewer.PageWidget());
    EXPECT_EQ(Viewer.ControlViewer()->Control(), Viewer.PageWidget());
}

TEST_F(DocClientDocViewerTest, APageSizeChangeRefitsTheViewAColourChangeDoesNot)
{
    // The default page (2400 x 3000) fits an 800 x 600 view at 0.2.
    EXPECT_FLOAT_EQ(Viewer.ControlViewer()->ControlScale(), 0.2f);
    const PItem node = AddSquare(QRectF(10, 10, 50, 50));
    // The scale is set by hand to 1.5 so the test can tell a refit apart from no refit after the
    // colour change.
    Viewer.ControlViewer()->SetControlScale(1.5f);
    Doc.DocItems(node)->Fill.Color = 0xFF123456;
    Doc.ClientsUpdateItem(node, nullptr);
    EXPECT_FLOAT_EQ(Viewer.ControlViewer()->ControlScale(), 1.5f);

    TDocItem& page = *Doc.DocItems(Doc.Page());
    page.SizeX = 400;
    page.SizeY = 300;
    Doc.ClientsUpdateItem(Doc.Page(), nullptr);
    // A 400 x 300 page in the 800 x 600 view fits at 2 (800 / 400 = 600 / 300 = 2), which shows
    // that the page size update replaced the hand-set 1.5.
    EXPECT_FLOAT_EQ(Viewer.ControlViewer()->ControlScale(), 2);
    EXPECT_EQ(Viewer.PageWidget()->size(), QSizeF(400, 300));
}

TEST_F(DocClientDocViewerTest, EachDragStepRefreshesEveryObserver)
{
    AddSquare(QRectF(10, 10, 50, 50));
    AddSquare(QRectF(100, 10, 50, 50));
    Log.clear();
    ASSERT_TRUE(Viewer.OnSelectionTrack);
    // Calls the viewer's drag callback directly, as one drag step would.
    Viewer.OnSelectionTrack();
    // Page and both squares, to the recorder (and to the visual page itself).
    EXPECT_EQ(LinesOf(Log, QStringLiteral("R")).filter(QStringLiteral("UpdateItem(")).size(), 3);
}

TEST_F(DocClientDocViewerTest, UndefinedItemsGetNoControl)
{
    const PItem node = Doc.InsertItem(TDocItemKind::Undefined, false);
    EXPECT_EQ(TDocClientDocView::ControlOf(Doc.DocItems(node), 0), nullptr);
    // The undefined item added nothing to the page, so the page still has no children.
    EXPECT_TRUE(Viewer.Page()->Children().empty());
}

} // namespace
