// The program's look (the style sheet Dark.qss and the designer's icons): what is disabled looks
// it, what is enabled does not.
#include "Form.DocEdit.h"
#include "Form.Main.h"
#include "Obj.DocTree.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// How far the picture stands out from its top-left pixel (the background): the sum of the
// differences in grey.
qint64 Contrast(const QImage& AImage)
{
    const QImage image = AImage.convertToFormat(QImage::Format_RGB32);
    const int background = qGray(image.pixel(0, 0));
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += std::abs(qGray(image.pixel(x, y)) - background);
    return sum;
}

// The lightest grey inside ARect.
int Lightest(const QImage& AImage, const QRect& ARect)
{
    int lightest = 0;
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            lightest = std::max(lightest, qGray(AImage.pixel(x, y)));
    return lightest;
}

} // namespace

TEST(DarkLook, DisabledDesignerCommandsShowAFaintIcon)
{
    TDocTree doc;
    TFormDocEdit designer;
    designer.Init(TFormMain::StyleBookDark(), QStringLiteral("toolbutton"));
    designer.SetDocTree(&doc);
    // In a dialog of the program, as the designer is shown.
    QDialog window;
    window.setStyleSheet(TFormMain::StyleBookDark());
    (new QVBoxLayout(&window))->addWidget(designer.LayoutDocEdit());
    window.resize(1200, 800);
    window.show();
    designer.UpdateGUI();
    auto* save = designer.LayoutDocEdit()->findChild<QToolButton*>(QStringLiteral("ButtonFileSave"));
    ASSERT_NE(save, nullptr);
    // A layout never saved has nothing to save to.
    ASSERT_FALSE(save->isEnabled());
    const auto picture = [&] {
        return window.grab(QRect(save->mapTo(&window, QPoint(0, 0)), save->size())).toImage();
    };
    const QImage disabled = picture();
    save->defaultAction()->setEnabled(true);
    const QImage enabled = picture();
    EXPECT_NE(disabled, enabled);
    EXPECT_LT(Contrast(disabled) * 2, Contrast(enabled))
        << "disabled " << Contrast(disabled) << ", enabled " << Contrast(enabled);
    designer.LayoutDocEdit()->setParent(nullptr);
}

TEST(DarkLook, ACheckedBoxTicksInTheColourOfItsTextEnabledOrDisabled)
{
    QWidget form;
    form.setStyleSheet(TFormMain::StyleBookDark());
    auto* column = new QVBoxLayout(&form);
    QCheckBox* boxes[4];
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new QCheckBox(QStringLiteral("Skip image"));
        boxes[i]->setChecked(i < 2);
        boxes[i]->setEnabled(i % 2 == 0);
        column->addWidget(boxes[i]);
    }
    form.show();
    struct TCase
    {
        const char* Name;
        int MinLightest, MaxLightest;
    } cases[] = {
        {"checked", 0xD0, 0xFF},
        {"checked, disabled", 0x50, 0x90},
        {"unchecked", 0x00, 0xA0},
        {"unchecked, disabled", 0x00, 0x60},
    };
    for (int i = 0; i < 4; ++i) {
        const QImage picture = boxes[i]->grab().toImage();
        QStyleOptionButton option;
        option.initFrom(boxes[i]);
        const QRect indicator =
            boxes[i]->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, boxes[i]) &
            picture.rect();
        ASSERT_FALSE(indicator.isEmpty()) << cases[i].Name;
        // Inside the frame of the box.
        const int lightest = Lightest(picture, indicator.adjusted(2, 2, -2, -2));
        EXPECT_GE(lightest, cases[i].MinLightest) << cases[i].Name;
        EXPECT_LE(lightest, cases[i].MaxLightest) << cases[i].Name;
    }
}
