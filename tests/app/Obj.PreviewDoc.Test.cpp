// What the preview shows of the cursor's current output: the template loaded once per file, each
// output from the template's layers and then its own correction, corrections saved and reset for
// one output only, a template that cannot be loaded, the single save of the page as shown
// (pixels and exiftool), and which edits leave the output with changes not stored.
#include "ExportJobFixture.h"
#include "ExternalTools.h"
#include "Obj.DocClientDocView.h"
#include "Obj.DocView.h"
#include "Obj.PreviewDoc.h"
#include "Rules.Template.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

const QRectF BoxAtTemplate(250, 140, 40, 40);
const QPointF BoxMove(0, -80);

// Two participants in album A and one in album B under a template with a red box, shown in a
// document on a headless visual page as the preview's designer shows it.
struct TPreviewJob
{
    TExportJob Export;
    TMatJob& Job = Export.Job;
    TFilteredLists& Lists = Export.Job.Lists();
    QString Templ;
    TDocTree Doc;
    TDocView View;
    TDocClientDocView Client;
    TPreviewDoc Preview;

    explicit TPreviewJob(const QString& ATemplateName = QStringLiteral("Card.Tessora"))
    {
        Templ = Export.AddTemplate(ATemplateName, QStringLiteral(".jpg"), false, QStringLiteral("individual"),
                                   320, 200, [](TDocTree& ADoc) {
                                       TExportJob::AddItem(ADoc, TDocItemKind::Rectangle, BoxAtTemplate,
                                                           [](TDocItem& I) {
                                                               I.Fill.Kind = TBrushKind::Solid;
                                                               I.Fill.Color = 0xFFFF0000;
                                                               I.Caption = QStringLiteral("Box");
                                                           });
                                   });
        TTmpItem& entry = *Job.TmpList()[0];
        entry.LoopGroupPhoto = false;
        entry.LoopIndivPhoto = true;
        Export.SetRows({"A,individual,K1,Anna,Smith,B-1,a.jpg,1", "A,individual,K2,Ben,Doe,B-2,b.jpg,2",
                        "B,individual,K3,Cleo,Roe,B-3,c.jpg,3"});
        Client.Attach(Doc, View);
    }

    TDocItem* Item(const QString& ACaption)
    {
        for (PItem node = Doc.DITree().First(); node; node = TDocNodeTree::Next(node))
            if (node->Item->Caption == ACaption) return node->Item.get();
        return nullptr;
    }
    QPointF BoxPos() { return Item(QStringLiteral("Box"))->BoundsRect().topLeft(); }
    // Moves the box as a drag in the designer would, unsaved.
    void MoveBox()
    {
        TDocItem* box = Item(QStringLiteral("Box"));
        box->SetBoundsRect(BoxAtTemplate.translated(BoxMove));
    }
    QImage Page()
    {
        QImage page;
        EXPECT_TRUE(View.MakeScreenShot(page));
        return page;
    }
    static bool RedAt(const QImage& APage, const QRectF& ARect)
    {
        const QColor c = APage.pixelColor(ARect.center().toPoint());
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
};

} // namespace

TEST(PreviewDoc, TheTemplateIsLoadedOncePerFileAndEveryOutputGetsItsValues)
{
    TPreviewJob p;
    ASSERT_TRUE(p.Lists.First());
    TPreviewDoc::TUpdate update = p.Preview.Update(p.Job, p.Doc);
    EXPECT_TRUE(update.TemplateChanged);
    EXPECT_TRUE(update.Fit);
    EXPECT_TRUE(update.Problem.isEmpty());
    EXPECT_FALSE(update.LoopGroupPhoto);
    EXPECT_TRUE(update.LoopIndivPhoto);
    EXPECT_TRUE(p.Preview.TemplateLoaded());
    EXPECT_EQ(p.Preview.CurrentTemplateFilename(), p.Templ);
    EXPECT_EQ(p.Preview.CurrentTemplateLayers(), p.Doc.SaveDocItemsToCommaText());
    EXPECT_EQ(p.Doc.PlaceHolderList().GetValue("Firstname"), "Anna");
    EXPECT_EQ(p.Preview.CurrentTemplatePlaceholders(), p.Lists.PlaceholderList().CommaText());
    EXPECT_EQ(p.Doc.SelectedCount(), 0);

    // The next participant: the same file is not read again (what is on disk now is no layout),
    // only the values change.
    writeAll(p.Templ, "not a layout any more");
    ASSERT_TRUE(p.Lists.Next());
    update = p.Preview.Update(p.Job, p.Doc);
    EXPECT_FALSE(update.TemplateChanged);
    EXPECT_TRUE(update.Problem.isEmpty());
    EXPECT_TRUE(update.Fit);
    EXPECT_NE(p.Item(QStringLiteral("Box")), nullptr);
    EXPECT_EQ(p.Doc.PlaceHolderList().GetValue("Firstname"), "Ben");

    // The same output again: nothing to fit.
    EXPECT_FALSE(p.Preview.Update(p.Job, p.Doc).Fit);

    // Without a current template: an empty page and nothing remembered.
    p.Lists.TmpList().SetItemIndex(-1);
    update = p.Preview.Update(p.Job, p.Doc);
    EXPECT_FALSE(p.Preview.TemplateLoaded());
    EXPECT_TRUE(p.Preview.CurrentTemplateFilename().isEmpty());
    EXPECT_TRUE(p.Preview.CurrentTemplateLayers().isEmpty());
    EXPECT_NE(p.Doc.Page(), nullptr);
    EXPECT_EQ(p.Doc.ChildCount(p.Doc.Page()), 0);
}

TEST(PreviewDoc, ACorrectionBelongsToItsOutputOnly)
{
    TPreviewJob p;
    ASSERT_TRUE(p.Lists.First());
    p.Preview.Update(p.Job, p.Doc);
    EXPECT_TRUE(TPreviewJob::RedAt(p.Page(), BoxAtTemplate));

    // "Save changes": one line keyed by the output's name; the template's layers are back in the
    // document until the refresh shows the correction again.
    p.MoveBox();
    const QString firstOutput = p.Job.MakeExportName(p.Templ);
    ASSERT_TRUE(p.Preview.SaveCorrection(p.Job, p.Doc));
    ASSERT_EQ(p.Job.Edits().Count(), 1);
    EXPECT_TRUE(p.Job.Edits()[0].startsWith(firstOutput + "="));
    EXPECT_EQ(p.BoxPos(), BoxAtTemplate.topLeft());
    p.Preview.Update(p.Job, p.Doc);
    EXPECT_EQ(p.BoxPos(), BoxAtTemplate.topLeft() + BoxMove);
    EXPECT_TRUE(TPreviewJob::RedAt(p.Page(), BoxAtTemplate.translated(BoxMove)));
    EXPECT_FALSE(TPreviewJob::RedAt(p.Page(), BoxAtTemplate));

    // The next output carries a correction of its text only: the box stays at the template's
    // place, it does not keep the moved box of the output shown before.
    ASSERT_TRUE(p.Lists.Next());
    TStringList lines;
    p.Doc.SaveDocItemsToStringList(lines);
    const QString nameHash = p.Item(QStringLiteral("Name"))->Hash;
    QString nameLine;
    for (const QString& line : lines.ToStringList())
        if (line.startsWith(nameHash + "=")) nameLine = line;
    ASSERT_FALSE(nameLine.isEmpty());
    nameLine.replace(QStringLiteral("[Firstname]"), QStringLiteral("Dr. [Firstname]"));
    TStringList one;
    one.Add(nameLine);
    p.Job.Edits().Add(p.Job.MakeExportName(p.Templ) + "=" + one.CommaText());
    p.Preview.Update(p.Job, p.Doc);
    EXPECT_EQ(p.BoxPos(), BoxAtTemplate.topLeft());
    EXPECT_TRUE(p.Item(QStringLiteral("Name"))->Text().contains(QStringLiteral("Dr. [Firstname]")));

    // A third output without correction shows the template as it is.
    ASSERT_TRUE(p.Lists.Next());
    p.Preview.Update(p.Job, p.Doc);
    EXPECT_EQ(p.BoxPos(), BoxAtTemplate.topLeft());
    EXPECT_FALSE(p.Item(QStringLiteral("Name"))->Text().contains(QStringLiteral("Dr.")));

    // Back to the first: moved again. "Reset changes" drops that output's line only.
    ASSERT_TRUE(p.Lists.First());
    p.Preview.Update(p.Job, p.Doc);
    EXPECT_EQ(p.BoxPos(), BoxAtTemplate.topLeft() + BoxMove);
    ASSERT_TRUE(p.Preview.ResetCorrection(p.Job, p.Doc));
    EXPECT_EQ(p.BoxPos(), BoxAtTemplate.topLeft());
    p.Preview.Update(p.Job, p.Doc);
    EXPECT_EQ(p.BoxPos(), BoxAtTemplate.topLeft());
    ASSERT_EQ(p.Job.Edits().Count(), 1);
    EXPECT_FALSE(p.Job.Edits()[0].startsWith(firstOutput + "="));
}

TEST(PreviewDoc, ATemplateThatCannotBeLoadedIsReportedOnceAndShowsAnEmptyPage)
{
    TPreviewJob p;
    writeAll(p.Templ, "not a layout");
    ASSERT_TRUE(p.Lists.First());
    // A correction stored for the output stays untouched by everything below.
    p.Job.Edits().Add(p.Job.MakeExportName(p.Templ) + "=x=y");

    TPreviewDoc::TUpdate update = p.Preview.Update(p.Job, p.Doc);
    EXPECT_EQ(update.Problem, TemplateTexts::NotALayout(p.Templ));
    EXPECT_EQ(update.Problem, QStringLiteral("Problem|\"%1\" is not a readable layout file.").arg(p.Templ));
    EXPECT_FALSE(p.Preview.TemplateLoaded());
    ASSERT_NE(p.Doc.Page(), nullptr);
    EXPECT_EQ(p.Doc.ChildCount(p.Doc.Page()), 0) << "the correction must not go onto the empty page";

    ASSERT_TRUE(p.Lists.Next());
    update = p.Preview.Update(p.Job, p.Doc);
    EXPECT_TRUE(update.Problem.isEmpty()) << "reported again for the next participant";
    EXPECT_FALSE(update.TemplateChanged);

    EXPECT_FALSE(p.Preview.SaveCorrection(p.Job, p.Doc));
    ASSERT_TRUE(p.Lists.First());
    EXPECT_FALSE(p.Preview.ResetCorrection(p.Job, p.Doc));
    EXPECT_EQ(p.Job.Edits().Count(), 1);
    EXPECT_EQ(p.Job.Edits()[0], p.Job.MakeExportName(p.Templ) + "=x=y");
    EXPECT_FALSE(p.Preview.SaveImage(p.Job, p.Doc, p.View, 80));
    EXPECT_TRUE(p.Export.ExportFiles().isEmpty());
}

TEST(PreviewDoc, SaveImageWritesThePageAsShown)
{
    SKIP_UNLESS_TOOLS(HaveTool("exiftool"), "exiftool missing");
    TPreviewJob p;
    ASSERT_TRUE(p.Lists.First());
    p.Preview.Update(p.Job, p.Doc);
    const QString file = p.Job.MakeExportFilename(p.Templ);

    // A change not saved as correction is part of the picture.
    p.MoveBox();
    ASSERT_TRUE(p.Preview.SaveImage(p.Job, p.Doc, p.View, 90));
    QImage written(file);
    ASSERT_FALSE(written.isNull()) << file.toStdString();
    EXPECT_EQ(written.size(), QSize(320, 200));
    EXPECT_TRUE(TPreviewJob::RedAt(written, BoxAtTemplate.translated(BoxMove)));
    EXPECT_FALSE(TPreviewJob::RedAt(written, BoxAtTemplate));
    EXPECT_EQ(
        RunTool(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-UserComment"), file}),
        QStringLiteral("B-1"));
    EXPECT_EQ(p.Job.Edits().Count(), 0) << "saving the picture stores no correction";

    // Over a stored correction as well: the page shown is what is written, and it replaces the
    // file.
    ASSERT_TRUE(p.Preview.SaveCorrection(p.Job, p.Doc));
    p.Preview.Update(p.Job, p.Doc);
    p.Item(QStringLiteral("Box"))->SetBoundsRect(BoxAtTemplate.translated(QPointF(-60, 0)));
    ASSERT_TRUE(p.Preview.SaveImage(p.Job, p.Doc, p.View, 90));
    written = QImage(file);
    EXPECT_TRUE(TPreviewJob::RedAt(written, BoxAtTemplate.translated(QPointF(-60, 0))));
    EXPECT_FALSE(TPreviewJob::RedAt(written, BoxAtTemplate.translated(BoxMove)));
    EXPECT_EQ(p.Export.ExportFiles().size(), 1);
}

// Whether the shown output has changes that "Save changes" would store, after each edit of the
// table made to the first output as the preview shows it. The second row of a case starts from an
// output with a stored correction: the correction is what was shown.
TEST(PreviewDoc, ChangedComparesTheLayersWithThoseShownAsSaveChangesWouldStoreThem)
{
    const QPointF movedBox = BoxAtTemplate.topLeft() + BoxMove;
    struct TCase
    {
        const char* Name;
        bool StoredCorrection;
        std::function<void(TPreviewJob&)> Edit;
        bool Changed;
    };
    const std::vector<TCase> cases = {
        {"as shown", false, [](TPreviewJob&) {}, false},
        {"as shown with its correction", true, [](TPreviewJob&) {}, false},
        {"box moved", false, [](TPreviewJob& P) { P.MoveBox(); }, true},
        {"text changed", false,
         [](TPreviewJob& P) { P.Item(QStringLiteral("Name"))->SetText(QStringLiteral("Dr. [Firstname]")); },
         true},
        {"box moved and set back by hand", false,
         [](TPreviewJob& P) {
             P.MoveBox();
             P.Item(QStringLiteral("Box"))->SetBoundsRect(BoxAtTemplate);
         },
         false},
        {"corrected box set back to the template's place", true,
         [](TPreviewJob& P) { P.Item(QStringLiteral("Box"))->SetBoundsRect(BoxAtTemplate); }, true},
        {"corrected box moved away and back", true,
         [movedBox](TPreviewJob& P) {
             TDocItem* box = P.Item(QStringLiteral("Box"));
             box->SetBoundsRect(QRectF(QPointF(1.25, 2.5), BoxAtTemplate.size()));
             box->SetBoundsRect(QRectF(movedBox, BoxAtTemplate.size()));
         },
         false},
        {"box moved, then undone", false,
         [](TPreviewJob& P) {
             P.Doc.AddUndoSnapshot();
             P.MoveBox();
             P.Doc.AddUndoSnapshot();
             P.Doc.Undo();
         },
         false},
        {"box selected", false, [](TPreviewJob& P) { P.Item(QStringLiteral("Box"))->SetIsSelected(true); },
         false},
        {"another participant's values", false,
         [](TPreviewJob& P) {
             P.Doc.PlaceHolderList().SetValue(QStringLiteral("Firstname"), QStringLiteral("Ben"));
         },
         false},
        {"a correction stored for another output", false,
         [](TPreviewJob& P) { P.Job.Edits().Add(QStringLiteral("Other_output=x=y")); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPreviewJob p;
        ASSERT_TRUE(p.Lists.First());
        if (c.StoredCorrection) {
            p.Preview.Update(p.Job, p.Doc);
            p.MoveBox();
            ASSERT_TRUE(p.Preview.SaveCorrection(p.Job, p.Doc));
        }
        p.Preview.Update(p.Job, p.Doc);
        ASSERT_EQ(p.BoxPos(), c.StoredCorrection ? movedBox : BoxAtTemplate.topLeft());
        c.Edit(p);
        EXPECT_EQ(p.Preview.Changed(p.Doc), c.Changed);
        // Stored, the changes are what is shown from then on.
        ASSERT_TRUE(p.Preview.SaveCorrection(p.Job, p.Doc));
        p.Preview.Update(p.Job, p.Doc);
        EXPECT_FALSE(p.Preview.Changed(p.Doc));
    }
}

TEST(PreviewDoc, NothingCountsAsChangedWithoutALoadedTemplate)
{
    TPreviewJob p;
    writeAll(p.Templ, "not a layout");
    ASSERT_TRUE(p.Lists.First());
    p.Preview.Update(p.Job, p.Doc);
    ASSERT_FALSE(p.Preview.TemplateLoaded());
    TExportJob::AddItem(p.Doc, TDocItemKind::Rectangle, BoxAtTemplate, [](TDocItem&) {});
    EXPECT_FALSE(p.Preview.Changed(p.Doc)) << "nothing of it could be stored";
}
