#pragma once
// One layer of a layout document: the page, a rectangle, an ellipse, a text, an image or a code.
// The item holds everything the layout file stores about the layer, plus a little run-time state
// (selection, expansion in the layer list, one slot per observer). Geometry is in page pixels
// relative to the page's top-left corner; DPI and Units of the page only convert for display.

#include "Obj.DocClient.h"
#include "Obj.DocItemSettings.h"
#include "ToolClass.nBmpTools.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

class TDocTree;

class TDocItem
{
public:
    // Every default of the fields below and a new short identifier as Hash.
    TDocItem();
    // Observers keep pointers to items (and objects in ClientItems): items are never copied.
    TDocItem(const TDocItem&) = delete;
    TDocItem& operator=(const TDocItem&) = delete;

    TDocTree* DocTree() const { return FDocTree; }
    // Stores the document and grows ClientItems with empty slots to AClientCount (the document's
    // number of observers); slots are never removed.
    void SetDocTree(TDocTree* ADocTree, int AClientCount);

    bool IsSelected() const { return FIsSelected; }
    // The page can never be selected.
    void SetIsSelected(bool AValue);

    // Position in pre-order, given afresh before every save; ParentID is -1 at top level.
    int ID = 0;
    int ParentID = 0;
    TDocItemKind Kind = TDocItemKind::Undefined;
    QString Caption;
    // Stable identity across saves; the key of a job's overrides.
    QString Hash;
    // Page only.
    float DPI = 0;
    TnUnits Units = TnUnits::Pixel;
    // Kept for the property form, which decides what it permits.
    int EditLevel = 0;
    bool IsVisible = false;
    bool IsLocked = false;
    // Layer-list state, not stored in files.
    bool IsExpanded = false;
    float PosX = 0;
    float PosY = 0;
    float SizeX = 0;
    float SizeY = 0;
    float RotationAngle = 0;
    float Opacity = 0;
    // Also the text colour of text items and the bar colour of codes.
    TDocBrush Fill;
    TDocStrokeBrush Stroke;
    TDocItemCorners Corners;
    TDocSides Sides{TDocSide::Top, TDocSide::Left, TDocSide::Bottom, TDocSide::Right};

    // Mark-up text of text items, content of codes. Line ends are CR LF and the text holds no
    // NUL: SetText turns lone CR and LF into CR LF (a bare line end would split the item's line
    // in the file) and drops NUL characters (the file's text block ends at the first zero byte).
    const QString& Text() const { return FText; }
    void SetText(const QString& AValue);

    TDocTextSettings TextSettings;
    TDocCodeKind CodeKind = TDocCodeKind::QRCode;
    // The name of the file whose bytes ImageStream holds, and those bytes (the embedded copy
    // that the layout file carries in its image block).
    QString ImageStreamFilename;
    QByteArray ImageStream;
    // The picture an image item shows; may contain placeholders ("[IndivPhoto1]").
    QString Filename;
    TDocImageSettings ImageSettings;
    TDocMiscSettings MiscSettings;
    // One slot per registered observer, indexed by the observer's client index. The objects in
    // it belong to the observers.
    QVector<TDocClientSlot> ClientItems;

    // (PosX, PosY, SizeX, SizeY) as a rectangle.
    QRectF BoundsRect() const;
    void SetBoundsRect(const QRectF& AValue);

    // The item as one line of comma text: 27 name=value pairs in a fixed order. The line holds
    // no NUL and no line break: those are dropped or, outside Text, written as blanks.
    QString AsStr() const;
    // Applies such a line: pairs are found by name without regard to case, unknown pairs are
    // ignored, some may be missing (see the source for which). A missing or malformed required
    // pair raises EConvertError; pairs read before it keep their new values.
    void SetAsStr(const QString& AValue);

    // The defaults the document gives a new item of this item's Kind: ACaption (the document
    // makes it unique), visible and unlocked, then the kind's size, colours and strokes. For the
    // page APageSize is the document's default page size in inches (at 300 DPI); for any other
    // kind it is the page's size in pixels, and the item is centred on the page at a quarter of
    // its width and height.
    void InitNewItem(const QString& ACaption, const QSizeF& APageSize);

private:
    TDocTree* FDocTree = nullptr;
    bool FIsSelected = false;
    QString FText;
};
