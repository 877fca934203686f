#pragma once
// The visual page of a layout document without a window: the page control with its item controls,
// the settings that decide what they show (placeholder values, hiding of missing pictures) and the
// rendering of the page into a picture of its pixel size. The designer's viewer (TDocViewer) adds
// the zoom, the selection frame and the grid on top; the export renders through the same page.

#include "Obj.DocControls.h"
#include "Obj.DocPictureCache.h"
#include "ToolObj.nHtmlText.h"

#include <QImage>
#include <memory>
#include <vector>

class TDocTree;

class TDocView
{
public:
    TDocView() = default;
    virtual ~TDocView();
    TDocView(const TDocView&) = delete;
    TDocView& operator=(const TDocView&) = delete;

    // The document, not owned; set by the designer.
    TDocTree* DocTree = nullptr;

    // Texts, codes and image file names show placeholder values (on by default). Switching
    // sends UpdateItem for every item to every observer of the document, so all are shown again.
    bool ReplacePlaceholders() const { return FReplacePlaceholders; }
    void SetReplacePlaceholders(bool AValue);
    // Image controls whose picture is missing are hidden.
    bool HideMissingImages = false;
    // Grows by one whenever an image control is given a name whose picture is missing or cannot
    // be decoded; only its users reset it.
    int MissingImageCount = 0;

    // What the page's controls decode pictures into and draw texts with. Both keep state, so a
    // view that renders on another thread brings its own (neither owned); without them the view
    // uses the program-wide ones of the user-interface thread.
    void SetPictureCache(TDocPictureCache* AValue) { FPictureCache = AValue; }
    TDocPictureCache& PictureCache() const { return FPictureCache ? *FPictureCache : DocPictureCache(); }
    void SetTextRenderer(THtmlText* AValue) { FTextRenderer = AValue; }
    THtmlText& TextRenderer() const { return FTextRenderer ? *FTextRenderer : HtmlText(); }

    // The page control that is shown; null for none.
    TDocPage* Page() const { return FPage; }
    virtual void SetPage(TDocPage* APage);
    // A new page control, owned by the view until FreeStalePages finds its item gone.
    TDocPage* NewPage();
    // Frees every page control but the shown one whose item is no longer in the document.
    void FreeStalePages();

    // The control's effects from the item's effect settings.
    void UpdateEffects(TDocControl& AControl, const TDocItem& AItem);

    // Something the page shows changed.
    virtual void ControlsChanged() {}

    // The largest picture MakeScreenShot renders: 100 megapixels, at most 32767 on a side.
    static constexpr qint64 MaxScreenShotPixels = 100000000;
    static constexpr int MaxScreenShotSide = 32767;
    // The page at zoom 1 into a picture of the page's pixel size (ARGB32 premultiplied, tagged
    // with the page's DPI), whatever is shown on screen. False, with a null picture, when there is
    // no page or the page is empty, larger than the limits or its picture cannot be allocated.
    // AReport receives what could not be painted as asked.
    bool MakeScreenShot(QImage& ABitmap, TDocRenderReport* AReport = nullptr) const;

private:
    TDocPictureCache* FPictureCache = nullptr;
    THtmlText* FTextRenderer = nullptr;
    bool FReplacePlaceholders = true;
    TDocPage* FPage = nullptr;
    std::vector<std::unique_ptr<TDocPage>> FPages;
};
