/*
 * A window-less page view that owns the page controls it creates and paints the shown one into a
 * picture. Pages made by NewPage stay owned in FPages until FreeStalePages drops those whose item
 * has left the document. Changing the placeholder setting makes the document tell every observer
 * to update every item.
 */
#include "Obj.DocView.h"

#include "Obj.DocTree.h"
#include "Sys.NumberFormat.h"

#include <algorithm>

TDocView::~TDocView() = default;

void TDocView::SetReplacePlaceholders(bool AValue)
{
    FReplacePlaceholders = AValue;
    // Null stands for all items here.
    if (DocTree) DocTree->ClientsUpdateItems(nullptr);
}

void TDocView::SetPage(TDocPage* APage)
{
    // The previous page is not freed; it stays in FPages until FreeStalePages runs.
    FPage = APage;
}

TDocPage* TDocView::NewPage()
{
    FPages.push_back(std::make_unique<TDocPage>());
    TDocPage* page = FPages.back().get();
    page->DocViewer = this;
    return page;
}

void TDocView::FreeStalePages()
{
    FPages.erase(std::remove_if(FPages.begin(), FPages.end(),
                                [this](const std::unique_ptr<TDocPage>& APage) {
                                    // Without a document no item can be found, so every page but
                                    // the shown one is freed.
                                    return APage.get() != FPage &&
                                           (!DocTree || !DocTree->DocItems(APage->TagObject));
                                }),
                 FPages.end());
}

void TDocView::UpdateEffects(TDocControl& AControl, const TDocItem& AItem)
{
    const TDocEffects previous = AControl.Effects;
    AControl.Effects.Assign(AItem.MiscSettings);
    // Repaints only when the effects actually changed.
    if (AControl.Effects != previous) AControl.Invalidate();
}

bool TDocView::MakeScreenShot(QImage& ABitmap, TDocRenderReport* AReport) const
{
    // Cleared first, so every false return leaves a null picture.
    ABitmap = QImage();
    if (!FPage) return false;
    const double width = RoundHalfEven(FPage->BoundsRect().width());
    const double height = RoundHalfEven(FPage->BoundsRect().height());
    // Written as a negation so that a NaN size, which fails every comparison, is also refused;
    // e.g. 210.5 by 297.5 rounds half-even to 210 by 298.
    if (!(width >= 1 && height >= 1 && width <= MaxScreenShotSide && height <= MaxScreenShotSide &&
          width * height <= double(MaxScreenShotPixels)))
        return false;
    QImage picture(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return false;
    picture.fill(Qt::transparent);
    if (FPage->DPI > 0) {
        // Converts DPI to dots per meter, e.g. 300 / 0.0254 = 11811.02, which rounds to 11811.
        const int dotsPerMeter = RoundToInt(double(FPage->DPI) / 0.0254);
        picture.setDotsPerMeterX(dotsPerMeter);
        picture.setDotsPerMeterY(dotsPerMeter);
    }
    {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        TDocPaintContext context;
        context.PageDpi = FPage->DPI;
        context.Report = AReport;
        FPage->PaintTo(painter, context);
    }
    ABitmap = picture;
    return true;
}
