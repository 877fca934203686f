#pragma once
// A designer (TFormDocEdit) on a document of its own, shown offscreen at 1200 x 800 in mode Full,
// and ways to reach its widgets and actions by name, answer its page settings dialog and place
// items on its page.

#include "../LayoutTestPrint.h"
#include "EventLoop.h"
#include "Fmx.DocViewer.h"
#include "Fmx.nControlViewer.h"
#include "Form.DocEdit.h"
#include "Form.DocPage.h"
#include "Obj.DocTree.h"
#include "ScriptedPresenter.h"
#include "ToolObj.nDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QSet>
#include <QSpinBox>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// The page settings a test types into "Document settings|".
struct PageSettings
{
    QString Units = QStringLiteral("Pixel");
    int Dpi = 300;
    double Width = 0;
    double Height = 0;
};

// Answers "Document settings|" with the settings (a width or height of 0 is left as shown) and OK.
inline void AnswerPageSettings(ScriptedPresenter& AScript, const PageSettings& ASettings, bool AOk = true,
                               bool ARealign = true)
{
    ScriptedPresenter::Answer& answer = AScript.Expect(QStringLiteral("Document settings|"));
    answer.Do([ASettings, ARealign](TnDlgEx& ADlg) {
        QWidget* layout = ADlg.EmbedControl();
        ASSERT_NE(layout, nullptr);
        auto* units = layout->findChild<QComboBox*>(QStringLiteral("ComboBoxUnits"));
        auto* dpi = layout->findChild<QSpinBox*>(QStringLiteral("NumberBoxDPI"));
        auto* width = layout->findChild<QDoubleSpinBox*>(QStringLiteral("NumberBoxWidth"));
        auto* height = layout->findChild<QDoubleSpinBox*>(QStringLiteral("NumberBoxHeight"));
        auto* realign = layout->findChild<QWidget*>(QStringLiteral("CheckBoxRealignControls"));
        ASSERT_TRUE(units && dpi && width && height && realign);
        units->setCurrentIndex(units->findText(ASettings.Units));
        dpi->setValue(ASettings.Dpi);
        if (ASettings.Width > 0) width->setValue(ASettings.Width);
        if (ASettings.Height > 0) height->setValue(ASettings.Height);
        layout->findChild<QAbstractButton*>(QStringLiteral("CheckBoxRealignControls"))->setChecked(ARealign);
    });
    answer.Click(AOk ? mrOk : mrCancel);
}

class DocEditFixture : public ::testing::Test
{
protected:
    TDocTree Doc;
    std::unique_ptr<TFormDocEdit> Designer = std::make_unique<TFormDocEdit>();

    DocEditFixture()
    {
        Designer->SetDocTree(&Doc);
        Root()->resize(1200, 800);
        Root()->show();
        Settle();
    }
    ~DocEditFixture() override { Designer.reset(); }

    QWidget* Root() { return Designer->LayoutDocEdit(); }
    QAction* Action(const char* AName)
    {
        auto* action = Root()->findChild<QAction*>(QString::fromLatin1(AName));
        EXPECT_NE(action, nullptr) << AName;
        return action;
    }
    template <typename T = QWidget> T* Widget(const char* AName)
    {
        auto* widget = Root()->findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(widget, nullptr) << AName;
        return widget;
    }
    void Trigger(const char* AName) { Action(AName)->trigger(); }
    TnControlViewer& View() { return *Designer->DocViewer().ControlViewer(); }
    TDocItem& Item(PItem APItem) { return *Doc.DocItems(APItem); }
    TDocItem& PageItem() { return Item(Doc.Page()); }

    // The page as the page settings would set it, told to every observer.
    void SetPage(float AWidth, float AHeight, float ADpi = 300, TnUnits AUnits = TnUnits::Pixel)
    {
        PageItem().SizeX = AWidth;
        PageItem().SizeY = AHeight;
        PageItem().DPI = ADpi;
        PageItem().Units = AUnits;
        PageItem().Fill.Color = 0xFFFFFFFF;
        Doc.ClientsUpdateItem(Doc.Page(), nullptr);
        Doc.ResetUndo();
        Settle();
    }

    // An item added with the designer's command, then placed.
    PItem Add(const char* AAction, const QRectF& ABounds)
    {
        Trigger(AAction);
        const PItem node = Doc.FocusedItem();
        EXPECT_NE(node, nullptr);
        Item(node).SetBoundsRect(ABounds);
        Doc.ClientsUpdateItems(nullptr);
        Doc.ClientsUpdateSelection(nullptr);
        return node;
    }

    // A page position in the viewer's viewport pixels.
    QPointF At(const QPointF& APagePos)
    {
        const QPointF scene = Designer->DocViewer().PageWidget()->mapToScene(APagePos);
        return View().mapFromScene(scene);
    }
};

// The folder beside the test program where screenshots for a person to look at go.
inline QString ScreenshotFolder()
{
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(folder);
    return folder;
}

// Whether the picture shows something: more than a handful of distinct colours.
inline bool ShowsSomething(const QImage& AImage)
{
    if (AImage.isNull()) return false;
    QSet<QRgb> colours;
    for (int y = 0; y < AImage.height(); y += 3)
        for (int x = 0; x < AImage.width(); x += 3)
            colours.insert(AImage.pixel(x, y));
    return colours.size() > 8;
}
