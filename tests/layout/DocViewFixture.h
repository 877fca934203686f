#pragma once
// A layout document shown by a headless visual page: a white page of a chosen size, items added
// with their values, and the page rendered as the export renders it.

#include "Obj.DocClientDocView.h"
#include "Obj.DocTree.h"
#include "Obj.DocView.h"

#include <QImage>
#include <QRectF>
#include <functional>
#include <gtest/gtest.h>

class DocViewFixture : public ::testing::Test
{
protected:
    TDocTree Doc;
    TDocView View;
    TDocClientDocView Client;

    DocViewFixture()
    {
        Client.Attach(Doc, View);
        Doc.ClearWithNewPage();
        SetPage(400, 300);
    }
    ~DocViewFixture() override { Doc.DocClients().clear(); }

    TDocItem& PageItem() { return *Doc.DocItems(Doc.Page()); }

    void SetPage(float AWidth, float AHeight, float ADpi = 300, TnUnits AUnits = TnUnits::Inch)
    {
        TDocItem& page = PageItem();
        page.SizeX = AWidth;
        page.SizeY = AHeight;
        page.DPI = ADpi;
        page.Units = AUnits;
        page.Fill.Kind = TBrushKind::Solid;
        page.Fill.Color = 0xFFFFFFFF;
        Doc.ClientsUpdateItem(Doc.Page(), nullptr);
    }

    // A new item in front of the others with the given box, plain defaults otherwise (opaque,
    // unrotated, no stroke), configured by AConfigure and then shown.
    PItem AddItem(TDocItemKind AKind, const QRectF& ABounds,
                  const std::function<void(TDocItem&)>& AConfigure = nullptr)
    {
        const PItem node = Doc.InsertItem(AKind, false);
        TDocItem& item = *Doc.DocItems(node);
        item.SetBoundsRect(ABounds);
        item.Stroke.Kind = TBrushKind::None;
        if (AConfigure) AConfigure(item);
        Doc.ClientsUpdateItem(node, nullptr);
        return node;
    }

    TDocItem& Item(PItem ANode) { return *Doc.DocItems(ANode); }
    TDocControl* Control(PItem ANode) { return TDocClientDocView::ControlOf(&Item(ANode), 0); }
    void Update(PItem ANode) { Doc.ClientsUpdateItem(ANode, nullptr); }

    QImage Render(TDocRenderReport* AReport = nullptr)
    {
        QImage image;
        EXPECT_TRUE(View.MakeScreenShot(image, AReport));
        return image;
    }
};
