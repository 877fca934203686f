/*
 * Mirrors a layout document into a TDocView as controls. Each item the document announces gets a
 * control of its kind, kept in this observer's slot of the item's ClientItems and parented to its
 * parent item's control; page items become the view's pages. InsertItem creates a control,
 * UpdateItem copies the item's values onto it, DeleteItem drops it along with its descendants'
 * slots, ModifyItem restacks, and Clear and Detach empty the shown page. Each change ends with
 * ControlsChanged. Until Attach has set both the view and the document, the item handlers return
 * without effect.
 */
#include "Obj.DocClientDocView.h"

#include "Obj.DocTree.h"
#include "Obj.DocView.h"

// Called here while the object is still a TDocClientDocView; the base destructor's call would
// reach only TDocClient::Detach.
TDocClientDocView::~TDocClientDocView()
{
    TDocClientDocView::Detach();
}

// Gives null for a missing item, an index beyond its slots, or a slot holding another type, so
// callers need only one null check.
TDocControl* TDocClientDocView::ControlOf(const TDocItem* AItem, int AClientIndex)
{
    if (!AItem || AClientIndex < 0 || AClientIndex >= AItem->ClientItems.size()) return nullptr;
    return AItem->ClientItems[AClientIndex].Get<TDocControl>();
}

void TDocClientDocView::SetControlOf(TDocItem& AItem, int AClientIndex, TDocControl* AControl)
{
    if (AClientIndex >= 0 && AClientIndex < AItem.ClientItems.size())
        AItem.ClientItems[AClientIndex].Set(AControl);
}

void TDocClientDocView::Attach(TDocTree& ADoc, TDocView& AView)
{
    // Registers with the document first, then links the view to it; Detach relies on both links.
    AttachTo(ADoc);
    SetDocView(&AView);
    AView.DocTree = &ADoc;
}

void TDocClientDocView::Detach()
{
    // Runs only with a view and a document on either side, so a second Detach, as the destructor's
    // after an explicit one, reaches only the base.
    if (FDocView && (DocTree || FDocView->DocTree)) {
        // The controls point into the document's items, which may go before the view does.
        if (TDocPage* page = FDocView->Page()) page->DeleteChildren();
        FDocView->SetPage(nullptr);
        FDocView->DocTree = nullptr;
        FDocView->FreeStalePages();
        FDocView->ControlsChanged();
    }
    TDocClient::Detach();
}

void TDocClientDocView::Clear()
{
    if (!FDocView) return;
    if (TDocPage* page = FDocView->Page()) page->DeleteChildren();
    FDocView->FreeStalePages();
    FDocView->ControlsChanged();
}

// The parent control comes from this observer's slot of the parent item, and an item without a
// parent hangs under the page. For a text item under the page, parentNode is the page node, and
// the new TDocText becomes a child of the page's control.
void TDocClientDocView::InsertItem(PItem APItem, int AClientIndex)
{
    TDocItem* item = DocTree ? DocTree->DocItems(APItem) : nullptr;
    if (!item || !FDocView) return;
    PItem parentNode = DocTree->ParentItem(APItem);
    if (!parentNode) parentNode = DocTree->Page();
    TDocControl* parent =
        parentNode != APItem ? ControlOf(DocTree->DocItems(parentNode), AClientIndex) : nullptr;

    TDocControl* control = nullptr;
    TDocPage* page = nullptr;
    switch (item->Kind) {
    case TDocItemKind::Page:
        control = page = FDocView->NewPage();
        break;
    case TDocItemKind::Rectangle:
        control = new TDocRectangle();
        break;
    case TDocItemKind::Ellipse:
        control = new TDocEllipse();
        break;
    case TDocItemKind::Text:
        control = new TDocText();
        break;
    case TDocItemKind::Image:
        control = new TDocImage();
        break;
    case TDocItemKind::Code:
        control = new TDocCode();
        break;
    // Kinds without a control class get nothing, and their slot stays empty.
    default:
        return;
    }
    if (!page) {
        // A control shows only on a page; without one the item has nothing to show on.
        if (!parent) {
            delete control;
            return;
        }
        control->SetParent(parent);
    }
    control->TagObject = APItem;
    control->DocTree = DocTree;
    control->DocItem = item;
    control->DocViewer = FDocView;
    SetControlOf(*item, AClientIndex, control);
    // Called once the slot is set, so an update reaching this observer finds the new control.
    DocTree->ClientsUpdateItem(APItem, nullptr);
    if (page) {
        FDocView->SetPage(page);
        FDocView->FreeStalePages();
    }
    FDocView->ControlsChanged();
}

void TDocClientDocView::DeleteItem(PItem APItem, int AClientIndex)
{
    TDocItem* item = DocTree ? DocTree->DocItems(APItem) : nullptr;
    TDocControl* control = ControlOf(item, AClientIndex);
    if (!control || !FDocView) return;
    // The controls of the item's descendants go with its control, and so do their items.
    const TDocNodeTree& tree = DocTree->DITree();
    const int level = tree.Level(APItem);
    // The nodes after APItem in tree order that sit deeper than it are exactly its subtree. For a
    // node at level 1, the walk stops at the next node of level 1 or less.
    for (PItem node = TDocNodeTree::Next(APItem); node && tree.Level(node) > level;
         node = TDocNodeTree::Next(node))
        if (TDocItem* descendant = DocTree->DocItems(node)) SetControlOf(*descendant, AClientIndex, nullptr);
    SetControlOf(*item, AClientIndex, nullptr);
    // Pages are not deleted here: the view owns them and frees them once they are stale.
    if (control->Kind() == TDocItemKind::Page) {
        // The view owns its pages; this one goes once its item is gone.
        control->DeleteChildren();
        control->TagObject = nullptr;
        if (FDocView->Page() == control) FDocView->SetPage(nullptr);
        FDocView->FreeStalePages();
    } else {
        delete control;
    }
    FDocView->ControlsChanged();
}

void TDocClientDocView::UpdateItem(PItem APItem, int AClientIndex)
{
    TDocItem* item = DocTree ? DocTree->DocItems(APItem) : nullptr;
    TDocControl* control = ControlOf(item, AClientIndex);
    if (!control || !FDocView) return;
    const TDocItem& I = *item;
    // The control's own kind decides what it takes: it was made for the item's kind, and what
    // the item reads as now is not the control's class.
    if (control->Kind() == TDocItemKind::Page) {
        auto* page = static_cast<TDocPage*>(control);
        page->Fill = I.Fill;
        page->DPI = I.DPI;
        page->Units = I.Units;
        // Resizing a page from 800x600 to 1024x768 hides it from the view, sets the new bounds and
        // shows it again; an equal size skips that.
        if (page->BoundsRect().size() != QSizeF(double(I.SizeX), double(I.SizeY))) {
            // Shown anew, so the viewer fits the new size.
            FDocView->SetPage(nullptr);
            page->SetBoundsRect(QRectF(0, 0, double(I.SizeX), double(I.SizeY)));
            page->Stroke.Kind = TBrushKind::None;
            FDocView->SetPage(page);
        }
        FDocView->ControlsChanged();
        return;
    }
    control->SetBoundsRect(I.BoundsRect());
    control->Visible = I.IsVisible;
    control->HitTest = !I.IsLocked;
    control->RotationAngle = I.RotationAngle;
    control->Opacity = I.Opacity;
    switch (control->Kind()) {
    case TDocItemKind::Rectangle: {
        auto* rectangle = static_cast<TDocRectangle*>(control);
        rectangle->Fill = I.Fill;
        rectangle->Stroke = I.Stroke;
        rectangle->CornerType = I.Corners.Kind();
        rectangle->Corners = I.Corners.Corners();
        rectangle->XRadius = I.Corners.RadiusX();
        rectangle->YRadius = I.Corners.RadiusY();
        rectangle->Sides = DocSidesToSides(I.Sides);
        break;
    }
    case TDocItemKind::Ellipse: {
        auto* ellipse = static_cast<TDocEllipse*>(control);
        ellipse->Fill = I.Fill;
        ellipse->Stroke = I.Stroke;
        break;
    }
    case TDocItemKind::Image: {
        auto* image = static_cast<TDocImage*>(control);
        image->SetFill(I.Fill);
        image->SetStroke(I.Stroke);
        // The paint settings come before the name, so that the picture is decoded at the size at
        // which they draw it.
        const TDocImageSettings& S = I.ImageSettings;
        image->SetBmpPaintMode(DocImagePaintModeToBmpPaintMode(S.PaintMode));
        image->SetBmpAlignH(DocHorzRectAlignToHorzAlign(S.AlignH));
        image->SetBmpAlignV(DocVertRectAlignToVertAlign(S.AlignV));
        image->SetBmpScale(S.Scale);
        image->SetBmpDeltaX(S.DeltaX);
        image->SetBmpDeltaY(S.DeltaY);
        image->SetImgCropMode(DocImageCropModeToImgCropMode(S.CropMode));
        image->SetImgAutoRotateMode(DocImageAutoRotateModeToImgAutoRotateMode(S.AutoRotateMode));
        image->SetFileName(I.Filename);
        break;
    }
    default:
        break;
    }
    FDocView->UpdateEffects(*control, I);
    FDocView->ControlsChanged();
}

// With siblings A, B, C in document order, A goes to the back, then B behind it, then C, so A ends
// in front and C at the back. DocTree is used unchecked because ModifyItem calls this only after
// finding a control, which needs DocTree.
void TDocClientDocView::Restack(PItem APItem, int AClientIndex) const
{
    // Front to back, each to the back in turn: the last one is the back-most.
    const TDocNodeTree& tree = DocTree->DITree();
    for (PItem node = tree.FirstChild(tree.Parent(APItem)); node; node = TDocNodeTree::NextSibling(node))
        if (TDocControl* control = ControlOf(node->Item.get(), AClientIndex)) control->SendToBack();
}

void TDocClientDocView::ModifyItem(PItem APItem, int AClientIndex, TEnumOptions AEnumOptions,
                                   TModifyClientOperation AModifyClientOperation)
{
    TDocItem* item = DocTree ? DocTree->DocItems(APItem) : nullptr;
    TDocControl* control = ControlOf(item, AClientIndex);
    if (!control || !FDocView) return;
    const bool reverse = AEnumOptions.Contains(TEnumOption::EnumReverse);
    // Restack reads the whole sibling order from the document, so one pass is enough: BringToFront
    // acts on the forward call, SendToBack on the reverse one. Show, Hide, Lock and Unlock only
    // refresh the view.
    switch (AModifyClientOperation) {
    case TModifyClientOperation::BringToFront:
        if (!reverse) Restack(APItem, AClientIndex);
        break;
    case TModifyClientOperation::SendToBack:
        if (reverse) Restack(APItem, AClientIndex);
        break;
    case TModifyClientOperation::AfterLoad:
        // The reverse pass ends with the first item, which so comes to stand in front.
        if (reverse && control->Kind() != TDocItemKind::Page) control->BringToFront();
        break;
    default:
        break;
    }
    FDocView->ControlsChanged();
}
