#pragma once
// The preview screen in the real main window on the offscreen platform: the export screens' job
// "Cards" in the working folder with a card template (name text, photo, QR code of the access
// code, Code 128 of the barcode, a red box) and participants in two albums, opened through the
// job list; the lists, the page and the designer's viewer as the operator uses them.

#include "ExportFixture.h"

#include "Fmx.DocViewer.h"
#include "Fmx.nControlViewer.h"
#include "Form.DocEdit.h"
#include "Form.Preview.h"
#include "Obj.DocTree.h"

#include <QGraphicsView>
#include <QPainter>
#include <QTableView>

class PreviewScreenTest : public ExportScreenTest
{
protected:
    void SetUp() override
    {
        const TScreenFactory preview = TScreenFactories::Get(TNextForm::Preview);
        ExportScreenTest::SetUp();
        TScreenFactories::Set(TNextForm::Preview, preview);
    }

    // The page and where its items sit, in page pixels.
    static constexpr int PageW = 600;
    static constexpr int PageH = 380;
    static inline const QRectF BoxRect{190, 240, 100, 100};
    static inline const QRectF QrRect{190, 90, 120, 120};
    static inline const QRectF BarcodeRect{330, 90, 250, 120};

    // The card template "Card.Tessora" of the job (output ".jpg", one output per participant
    // photo, none per group photo); its absolute file name.
    QString AddCard()
    {
        TDocTree doc;
        doc.ClearWithNewPage();
        TDocItem& page = *doc.DocItems(doc.Page());
        page.SizeX = PageW;
        page.SizeY = PageH;
        page.DPI = 300;
        page.Fill.Kind = TBrushKind::Solid;
        page.Fill.Color = 0xFFFFFFFF;
        TExportJob::AddItem(doc, TDocItemKind::Image, QRectF(20, 20, 150, 200), [](TDocItem& I) {
            I.Filename = QStringLiteral("[IndivPhoto1]");
            I.Caption = QStringLiteral("Photo");
        });
        TExportJob::AddItem(doc, TDocItemKind::Text, QRectF(190, 20, 390, 50), [](TDocItem& I) {
            I.SetText(QStringLiteral("[Firstname] [Lastname]"));
            I.Fill.Color = 0xFF101010;
            I.TextSettings.Name = QStringLiteral("DejaVu Sans");
            I.TextSettings.Size = 12;
            I.Caption = QStringLiteral("Name");
        });
        TExportJob::AddItem(doc, TDocItemKind::Code, QrRect, [](TDocItem& I) {
            I.SetText(QStringLiteral("[Access Code]"));
            I.CodeKind = TDocCodeKind::QRCode;
            I.Fill.Color = 0xFF000000;
            I.Caption = QStringLiteral("QR");
        });
        TExportJob::AddItem(doc, TDocItemKind::Code, BarcodeRect, [](TDocItem& I) {
            I.SetText(QStringLiteral("[Barcode]"));
            I.CodeKind = TDocCodeKind::Barcode128;
            I.Fill.Color = 0xFF000000;
            I.Caption = QStringLiteral("Barcode");
        });
        TExportJob::AddItem(doc, TDocItemKind::Rectangle, BoxRect, [](TDocItem& I) {
            I.Fill.Kind = TBrushKind::Solid;
            I.Fill.Color = 0xFFFF0000;
            I.Caption = QStringLiteral("Box");
        });
        const QString file = Made->Path(QStringLiteral("Card.Tessora"));
        EXPECT_TRUE(doc.SaveToFile(file));
        TTmpItem& item =
            *Made->Job.TmpList()[Made->Job.TmpList().AddTemplate(QStringLiteral("Card.Tessora"), true)];
        item.OutputFormat = QStringLiteral(".jpg");
        item.OutputImageType = QStringLiteral("individual");
        item.OutputAlbumName = QStringLiteral("Cards");
        item.LoopGroupPhoto = false;
        item.LoopIndivPhoto = true;
        return file;
    }

    // Album A: Anna Smith, Ben Doe and a group photo; album B: Cleo Roe and a participant
    // without names.
    static QStringList Rows()
    {
        return {"A,individual,A-1,Anna,Smith,B-001,anna.jpg,11", "A,individual,A-2,Ben,Doe,B-002,ben.jpg,12",
                "A,group,,,,,teamA.jpg,13", "B,individual,B-1,Cleo,Roe,B-003,cleo.jpg,21",
                "B,individual,B-2,,,B-004,dan.jpg,22"};
    }

    // Writes the job with the card and the rows, opens it and enters the preview. ABeforeEnter
    // runs once the job is open (the card written), before the preview is entered.
    void EnterPreview(const std::function<void()>& ABeforeEnter = nullptr)
    {
        Card = AddCard();
        Made->SetRows(Rows());
        OpenJob();
        if (ABeforeEnter) ABeforeEnter();
        Click(QStringLiteral("ButtonPreview"));
        ASSERT_NE(Preview(), nullptr);
    }

    TFormPreview* Preview() { return dynamic_cast<TFormPreview*>(Main().Screen(TNextForm::Preview)); }
    TFilteredLists& Lists() { return Job().Lists(); }
    QTableView* Grid(TPreviewGrid AGrid) { return Preview()->Grid(AGrid); }
    QStringList GridRows(TPreviewGrid AGrid)
    {
        QStringList rows;
        QAbstractItemModel* model = Grid(AGrid)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }
    int GridSelected(TPreviewGrid AGrid)
    {
        const QModelIndexList rows = Grid(AGrid)->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    void ClickRow(TPreviewGrid AGrid, int ARow, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTableView* view = Grid(AGrid);
        ASSERT_LT(ARow, view->model()->rowCount());
        view->scrollTo(view->model()->index(ARow, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, AModifiers,
                          view->visualRect(view->model()->index(ARow, 0)).center());
        Settle(20);
    }

    TDocTree& Doc() { return Preview()->DocTree(); }
    QString Value(const QString& AName) { return Doc().PlaceHolderList().GetValue(AName); }
    TDocItem* Item(const QString& ACaption)
    {
        for (PItem node = Doc().DITree().First(); node; node = TDocNodeTree::Next(node))
            if (node->Item->Caption == ACaption) return node->Item.get();
        return nullptr;
    }
    QPointF BoxPos() { return Item(QStringLiteral("Box"))->BoundsRect().topLeft(); }
    // The page as the preview renders it.
    QImage Page()
    {
        QImage page;
        EXPECT_TRUE(Preview()->FormDocEdit().MakeScreenShot(page));
        return page;
    }
    static bool RedAt(const QImage& APage, const QPointF& APoint)
    {
        const QColor c = APage.pixelColor(APoint.toPoint());
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    }
    // The code in a rectangle of the page, read by ZXing on a white margin.
    static QString CodeIn(const QImage& APage, const QRectF& ARect, const QString& AFormat)
    {
        QImage framed(ARect.toRect().size() + QSize(40, 40), QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter(&framed).drawImage(QPoint(20, 20), APage.copy(ARect.toRect()));
        return ReadCode(framed, AFormat).Text;
    }

    // The designer's viewer and a page position in its viewport pixels.
    QGraphicsView& Viewer() { return *Preview()->FormDocEdit().DocViewer().ControlViewer(); }
    QPoint At(const QPointF& APagePos)
    {
        TDocViewer& viewer = Preview()->FormDocEdit().DocViewer();
        return Viewer().mapFromScene(viewer.PageWidget()->mapToScene(APagePos));
    }
    // Selects the item under AFrom with a click, then drags it by ADelta (page pixels) in steps,
    // as a mouse would.
    void DragItem(const QPointF& AFrom, const QPointF& ADelta)
    {
        QWidget* viewport = Viewer().viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, At(AFrom));
        Settle(20);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, At(AFrom));
        constexpr int Steps = 5;
        for (int step = 1; step <= Steps; ++step) {
            QTest::mouseMove(viewport, At(AFrom + ADelta * step / Steps));
            Settle(10);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, At(AFrom + ADelta));
        Settle(20);
    }

    // The Edits line of the output shown.
    QString OutputKey() { return Job().MakeExportName(Card) + QLatin1Char('='); }

    QString Card;
};
