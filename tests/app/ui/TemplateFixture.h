#pragma once
// The template screen in the real main window: layout files made by the document itself, the
// grid and the settings as the operator sees them.

#include "ScreenFixture.h"

#include "Form.DocEdit.h"
#include "Obj.DocTree.h"
#include "Obj.SampleLayout.h"
#include "Rules.Template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

class TemplateScreenTest : public ScreenTest
{
protected:
    // Opens the job "Cards" and the template screen.
    void EnterTemplates(const QByteArray& AJobBytes = "TmpCount=0\r\nEditCount=0\r\n")
    {
        StartWithJob(QStringLiteral("Cards"), AJobBytes);
        Click(QStringLiteral("ButtonTemplate"));
        ASSERT_NE(TemplateScreen(), nullptr);
    }

    // The folder the operator keeps layouts in, outside the job.
    QString Layouts() const { return Documents() + QStringLiteral("/Layouts"); }
    QString InLayouts(const QString& AName) const { return Layouts() + QLatin1Char('/') + AName; }
    QString InJob(const QString& AName) const { return JobFolder() + QLatin1Char('/') + AName; }

    // The sample card with the page's output format AFormat (none when empty) and its placeholders
    // in text, image and QR code, written to AFileName. Returns the file's bytes.
    static QByteArray MakeLayout(const QString& AFileName, const QString& AFormat)
    {
        TDocTree doc;
        TSampleLayout::Build(doc);
        if (!AFormat.isEmpty())
            doc.DocItems(doc.Page())->MiscSettings.SetValueStr(QStringLiteral("OutputFormat"), AFormat);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(AFileName).absolutePath()));
        EXPECT_TRUE(doc.SaveToFile(AFileName));
        return readAll(AFileName);
    }
    // The number of items (page included) of a layout file; -1 when it cannot be read.
    static int ItemCount(const QString& AFileName)
    {
        TDocTree doc;
        if (!TTemplateRules::LoadLayout(doc, AFileName)) return -1;
        return ItemCount(doc);
    }
    static int ItemCount(const TDocTree& ADoc)
    {
        int count = 0;
        ADoc.Enumerate([&](PItem) { return ++count > 0; }, {});
        return count;
    }

    QTableWidget* Grid() { return Find<QTableWidget>(QStringLiteral("GridTemplates")); }
    // "name|path" per row.
    QStringList Rows()
    {
        QStringList rows;
        for (int row = 0; row < Grid()->rowCount(); ++row)
            rows << Grid()->item(row, 0)->text() + QLatin1Char('|') + Grid()->item(row, 1)->text();
        return rows;
    }
    void ClickRow(int ARow)
    {
        ASSERT_LT(ARow, Grid()->rowCount());
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          Grid()->visualItemRect(Grid()->item(ARow, 0)).center());
        Settle(20);
    }
    int SelectedRow() { return TemplateScreen()->SelectedRow(); }

    // The settings as the controls show them.
    TTemplateControls Shown()
    {
        TTemplateControls shown;
        shown.Album = Find<QLineEdit>(QStringLiteral("EditOutputAlbum"))->text();
        shown.Format = Find<QComboBox>(QStringLiteral("ComboBoxOutputFormat"))->currentIndex();
        shown.ImageType = Find<QComboBox>(QStringLiteral("ComboBoxOutputImageType"))->currentIndex();
        shown.Composite = Find<QComboBox>(QStringLiteral("ComboBoxOutputIsComposite"))->currentIndex();
        shown.LoopGroup = Find<QCheckBox>(QStringLiteral("CheckBoxLoopGroupPhoto"))->isChecked();
        shown.LoopIndiv = Find<QCheckBox>(QStringLiteral("CheckBoxLoopIndivPhoto"))->isChecked();
        return shown;
    }
    QString Entry(int AIndex) { return Job().TmpList().GetAsStr(AIndex); }

    // Adds AFile through "Add template..." answering the copy question (when it comes) with
    // ACopyAnswer.
    void Add(const QString& AFile, std::optional<TModalResult> ACopyAnswer = mrYes)
    {
        Script.ExpectFileOpen(TemplateTexts::AddTitle, AFile);
        if (ACopyAnswer) Script.Expect(TemplateTexts::CopyQuestion).Click(*ACopyAnswer);
        Click(QStringLiteral("ButtonAdd"));
        EXPECT_EQ(Script.Pending(), 0);
    }

    // Clicks the designer tool button ("ButtonLayerAddRectangle", ...) inside the edit dialog.
    static void DesignerClick(TnDlgEx& ADlg, const QString& AButton)
    {
        ASSERT_NE(ADlg.EmbedControl(), nullptr);
        auto* button = ADlg.EmbedControl()->findChild<QToolButton*>(AButton);
        ASSERT_NE(button, nullptr) << AButton.toStdString();
        button->click();
    }
};
