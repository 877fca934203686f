#pragma once
// A layout document with a new page, shown by the designer's visual page in a view of its own.

#include "EventLoop.h"
#include "Fmx.DocViewer.h"
#include "Fmx.nControlViewer.h"
#include "Obj.DocClientDocViewer.h"
#include "Obj.DocTree.h"

#include <QSize>
#include <gtest/gtest.h>

struct ShownDocument
{
    TDocTree Doc;
    TDocViewer Viewer;
    TDocClientDocViewer Client;

    explicit ShownDocument(const QSize& AViewSize = QSize(800, 600))
    {
        Client.SetDocViewer(&Viewer);
        Client.Attach(Doc, Viewer);
        Viewer.ControlViewer()->resize(AViewSize);
        Viewer.ControlViewer()->show();
        Doc.ClearWithNewPage();
        Settle();
    }
    ~ShownDocument() { Doc.DocClients().clear(); }
    ShownDocument(const ShownDocument&) = delete;
    ShownDocument& operator=(const ShownDocument&) = delete;
};

// The same in an 800 x 600 view, for a test.
class DocViewerFixture : public ::testing::Test, protected ShownDocument
{
};
