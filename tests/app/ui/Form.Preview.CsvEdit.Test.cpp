// "Edit csv data..." from the preview in the real main window: the editor opens on the shown
// participant's row, a name typed with keys is saved into "Metadata.csv" and the job's table (and
// nothing else changes), the lists and the page follow; Cancel and OK without edits write nothing;
// a failed write keeps the old file and the open dialog; Escape and the window's close button keep
// the edits; an outside save while the question about an earlier one is open is asked about too;
// a row whose quote is not closed keeps the rows apart through the editor's save.
#include "PreviewFixture.h"

#include "../TableOnDisk.h"
#include "Form.CsvEdit.h"
#include "Obj.CsvGridModel.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Every cell of a participant table, header first.
QList<QStringList> Cells(const TCsvList& ATable)
{
    QList<QStringList> cells;
    QStringList header;
    for (int field = 0; field < ATable.HeaderSL()->Count(); ++field)
        header << ATable.HeaderSL()->Strings(field);
    cells << header;
    for (int row = 0; row < ATable.Count(); ++row) {
        QStringList fields;
        for (int field = 0; field < header.size(); ++field)
            fields << ATable.GetValueStrByFieldIndex(row, field);
        cells << fields;
    }
    return cells;
}

QList<QStringList> FileCells(const QString& AFileName)
{
    TCsvList table;
    EXPECT_TRUE(table.LoadFromFile(AFileName, false));
    return Cells(table);
}

void Key(QWidget* ATarget, int AKey, const QString& AText = QString())
{
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
    QApplication::sendEvent(ATarget, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier, AText);
    QApplication::sendEvent(ATarget, &release);
}

} // namespace

class PreviewCsvEditTest : public PreviewScreenTest
{
protected:
    // The editor's table inside the dialog.
    static QTableView* EditorGrid(TnDlgEx& ADlg)
    {
        EXPECT_NE(ADlg.EmbedControl(), nullptr);
        auto* grid = ADlg.EmbedControl()->findChild<QTableView*>(QStringLiteral("Grid"));
        EXPECT_NE(grid, nullptr);
        return grid;
    }
    static TCsvGridModel* EditorModel(TnDlgEx& ADlg)
    {
        return dynamic_cast<TCsvGridModel*>(EditorGrid(ADlg)->model());
    }
    static int Column(TnDlgEx& ADlg, const QString& AField)
    {
        TCsvGridModel* model = EditorModel(ADlg);
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->FieldName(column) == AField) return column;
        ADD_FAILURE() << "no field " << AField.toStdString();
        return -1;
    }
    // Types AText into the cell with key events, as the operator does: the first key opens the
    // cell's editor, Enter ends the edit.
    static void Type(TnDlgEx& ADlg, int ARow, const QString& AField, const QString& AText)
    {
        QWidget* window = ADlg.LayoutMain();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(WaitUntil([window] { return window->isActiveWindow(); }));
        QTableView* grid = EditorGrid(ADlg);
        grid->setFocus();
        grid->setCurrentIndex(EditorModel(ADlg)->index(ARow, Column(ADlg, AField)));
        Key(grid, AText[0].unicode(), AText.left(1));
        ASSERT_NE(QApplication::focusWidget(), grid) << "no cell editor opened";
        for (int i = 1; i < AText.size(); ++i)
            Key(QApplication::focusWidget(), AText[i].unicode(), AText.mid(i, 1));
        Key(QApplication::focusWidget(), Qt::Key_Return);
        Settle(20);
    }
    // The data row the editor has selected and focused.
    static int EditorRow(TnDlgEx& ADlg)
    {
        QTableView* grid = EditorGrid(ADlg);
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        EXPECT_EQ(rows.size(), 1);
        EXPECT_EQ(grid->currentIndex().row(), rows.isEmpty() ? -2 : rows.first().row());
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    QString CsvFile() { return Job().FilenameCsv(); }
};

TEST_F(PreviewCsvEditTest, ANameTypedInTheEditorIsSavedAndShown)
{
    EnterPreview();
    ClickRow(TPreviewGrid::Indiv, 1);
    const QByteArray before = readAll(CsvFile());
    const QList<QStringList> cellsBefore = FileCells(CsvFile());
    const int benRow = Lists().IndivList().CurrentItem()->CsvIndex;
    ASSERT_EQ(benRow, 1);

    Script.Expect(PreviewTexts::CsvEditDialog)
        .Do([&](TnDlgEx& ADlg) {
            EXPECT_EQ(ADlg.Buttons().size(), 2);
            EXPECT_TRUE(ADlg.IsResizable());
            EXPECT_EQ(ADlg.SizeToMainFormPercentW(), 100);
            // Only the clipboard and the edit commands are offered.
            auto* tabs = ADlg.EmbedControl()->findChild<QTabWidget*>(QStringLiteral("TabControlMenu"));
            ASSERT_NE(tabs, nullptr);
            EXPECT_EQ(tabs->tabText(0), QStringLiteral("Clipboard"));
            EXPECT_EQ(EditorRow(ADlg), benRow);
            Type(ADlg, benRow, QStringLiteral("Firstname"), QStringLiteral("Benno"));
            EXPECT_EQ(EditorModel(ADlg)->Cell(benRow, Column(ADlg, QStringLiteral("Firstname"))),
                      QStringLiteral("Benno"));
            EXPECT_TRUE(ADlg.EmbedControl()->isVisible()) << "Enter reached the dialog";
            Screenshot(QStringLiteral("csv"), ADlg.LayoutMain());
        })
        .Click(PreviewTexts::CsvSave);
    Click(QStringLiteral("ButtonCsvEdit"));
    EXPECT_EQ(Script.Pending(), 0);

    // Only that cell changed, in the file and in the job's table.
    QList<QStringList> expected = cellsBefore;
    const int firstname = int(expected[0].indexOf(QStringLiteral("Firstname")));
    ASSERT_GE(firstname, 0);
    expected[benRow + 1][firstname] = QStringLiteral("Benno");
    EXPECT_NE(readAll(CsvFile()), before);
    EXPECT_EQ(FileCells(CsvFile()), expected);
    EXPECT_EQ(Cells(Job().CsvList()), expected);

    // The preview was prepared again: the first output, the new name in the list, and on the page
    // once that participant is shown.
    EXPECT_EQ(Lists().IndivList().ItemIndex(), 0);
    EXPECT_EQ(GridRows(TPreviewGrid::Indiv), (QStringList{"Smith, Anna", "Doe, Benno"}));
    EXPECT_EQ(Value("Firstname"), "Anna");
    ClickRow(TPreviewGrid::Indiv, 1);
    EXPECT_EQ(Value("Firstname"), "Benno");
}

TEST_F(PreviewCsvEditTest, ATableASpreadsheetSavedAsUtf8WithoutAMarkIsSavedAsUtf8WithOne)
{
    // The spreadsheet that saved the table this way reads it back only as UTF-8: the editor's save
    // keeps it so (with a mark), though every name would fit the 8-bit code page.
    EnterPreview([&] {
        const QString text =
            QString::fromLatin1(readAll(CsvFile())).replace("Smith", QStringLiteral("M\u00fcller"));
        writeAll(CsvFile(), text.toUtf8());
        ASSERT_TRUE(Job().LoadCsvFile());
    });
    Script.Expect(PreviewTexts::CsvEditDialog)
        .Do([&](TnDlgEx& ADlg) { Type(ADlg, 1, QStringLiteral("Firstname"), QStringLiteral("Benno")); })
        .Click(PreviewTexts::CsvSave);
    Click(QStringLiteral("ButtonCsvEdit"));
    EXPECT_EQ(Script.Pending(), 0);

    const QByteArray saved = readAll(CsvFile());
    ASSERT_TRUE(saved.startsWith("\xEF\xBB\xBF")) << saved.left(40).constData();
    const QString text = QString::fromUtf8(saved.mid(3));
    EXPECT_TRUE(text.contains(QStringLiteral(",Anna,M\u00fcller,"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",Benno,Doe,"))) << text.toStdString();
    EXPECT_EQ(Job().CsvList().GetValueStr(0, QStringLiteral("Lastname")), QStringLiteral("M\u00fcller"));
}

TEST_F(PreviewCsvEditTest, CancelAndOKWithoutEditsWriteNothingAndTheFirstRowIsPreselected)
{
    EnterPreview();
    const QByteArray before = readAll(CsvFile());
    const QDateTime written = QFileInfo(CsvFile()).lastModified();
    const int updates = Preview()->PreviewUpdateCount();

    // The first participant is CSV row 0: selected like any other.
    Script.Expect(PreviewTexts::CsvEditDialog)
        .Do([&](TnDlgEx& ADlg) { EXPECT_EQ(EditorRow(ADlg), 0); })
        .Click(PreviewTexts::CsvSave);
    Click(QStringLiteral("ButtonCsvEdit"));

    Script.Expect(PreviewTexts::CsvEditDialog)
        .Do([&](TnDlgEx& ADlg) { Type(ADlg, 0, QStringLiteral("Lastname"), QStringLiteral("Changed")); })
        .Click(PreviewTexts::CsvDiscard);
    Click(QStringLiteral("ButtonCsvEdit"));

    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(readAll(CsvFile()), before);
    EXPECT_EQ(QFileInfo(CsvFile()).lastModified(), written);
    EXPECT_EQ(Job().CsvList().GetValueStr(0, QStringLiteral("Lastname")), QStringLiteral("Smith"));
    EXPECT_EQ(Preview()->PreviewUpdateCount(), updates) << "nothing changed, nothing to show anew";
}

TEST_F(PreviewCsvEditTest, AFailedWriteKeepsTheOldFileAndTheOpenDialogAndOnlyDiscardDropsTheEdit)
{
    EnterPreview();
    const QByteArray before = readAll(CsvFile());
    const QString oldTable = Job().CsvList().SaveToString();
    std::unique_ptr<TFileSizeLimit> limit;

    Script.Expect(PreviewTexts::CsvEditDialog)
        .Do([&](TnDlgEx& ADlg) {
            Type(ADlg, 0, QStringLiteral("Firstname"), QStringLiteral("Annabel"));
            limit = std::make_unique<TFileSizeLimit>(64);
        })
        .Click(PreviewTexts::CsvSave)
        .Do([&](TnDlgEx& ADlg) {
            limit.reset();
            EXPECT_EQ(ADlg.ModalResult(), mrNone) << "the dialog closed";
            EXPECT_EQ(EditorModel(ADlg)->Cell(0, Column(ADlg, QStringLiteral("Firstname"))),
                      QStringLiteral("Annabel"));
            EXPECT_EQ(readAll(CsvFile()), before);
            EXPECT_EQ(Job().CsvList().SaveToString(), oldTable);
        })
        // Escape and the window's close button keep the dialog and the edit.
        .Escape()
        .CloseWindow()
        .Do([&](TnDlgEx& ADlg) {
            EXPECT_EQ(ADlg.ModalResult(), mrNone) << "the dialog closed";
            EXPECT_EQ(EditorModel(ADlg)->Cell(0, Column(ADlg, QStringLiteral("Firstname"))),
                      QStringLiteral("Annabel"));
        })
        .Click(PreviewTexts::CsvDiscard);
    Script.Expect(PreviewTexts::CsvWriteFailed(CsvFile())).Click(mrOk);
    Click(QStringLiteral("ButtonCsvEdit"));
    limit.reset();

    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(PreviewTexts::CsvWriteFailed(CsvFile()),
              "Problem|Writing \"" + CsvFile() + "\" failed. <BR><BR>The csv data were not saved.");
    EXPECT_EQ(readAll(CsvFile()), before);
    EXPECT_EQ(Job().CsvList().SaveToString(), oldTable);
    EXPECT_EQ(Value("Firstname"), "Anna");
    EXPECT_FALSE(PlainMessages.Messages.isEmpty()) << "the table reports its own failure first";
}

TEST_F(PreviewCsvEditTest, TheEditorNamesRowsWhoseQuotesAreNotClosedEachTimeItOpens)
{
    Card = AddCard();
    Made->SetRows(Rows());
    ASSERT_TRUE(Made->Job.SaveToFile());
    ASSERT_TRUE(Made->Job.SaveCsvFile());
    // A row added by hand whose quote was never closed: line 7 of the file.
    const QString file = Made->Job.FilenameCsv();
    const QByteArray bytes = readAll(file) + QByteArray("B,individual,B-3,\"Eve,Open,B-005,eve.jpg,23\r\n");
    writeAll(file, bytes);
    const QString message =
        QStringLiteral("Problem|\"%1\" has rows whose quotes are not closed: line 7.<BR><BR>"
                       "Their fields may be shifted. Please correct the file.")
            .arg(QDir::toNativeSeparators(file));
    Script.Expect(message).Click(mrOk); // loading the job
    StartWithJob(QStringLiteral("Cards"));
    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);

    for (int opened = 0; opened < 2; ++opened) {
        Script.Expect(message).Click(mrOk);
        Script.Expect(PreviewTexts::CsvEditDialog)
            .Do([&](TnDlgEx& ADlg) {
                // The row as it is read: the rest of the line in one field.
                EXPECT_EQ(EditorModel(ADlg)->Cell(5, Column(ADlg, QStringLiteral("Firstname"))),
                          QStringLiteral("Eve,Open,B-005,eve.jpg,23"));
            })
            .Click(PreviewTexts::CsvDiscard);
        Click(QStringLiteral("ButtonCsvEdit"));
        EXPECT_EQ(Script.Pending(), 0) << opened;
    }
    EXPECT_EQ(readAll(file), bytes);
}

TEST_F(PreviewCsvEditTest, AnOutsideSaveWhileTheQuestionIsOpenIsAskedAboutAgain)
{
    EnterPreview();
    const QString question = PreviewTexts::CsvChangedOutside(CsvFile());
    QByteArray outside;
    Script.Expect(PreviewTexts::CsvEditDialog)
        .Do([&](TnDlgEx& ADlg) {
            Type(ADlg, 0, QStringLiteral("Firstname"), QStringLiteral("Zoe"));
            EditOutside(CsvFile(), ",Ben,", ",Benno,");
        })
        .Click(PreviewTexts::CsvSave)
        .Do([&](TnDlgEx& ADlg) {
            // No: the file as the other program saved it last, the editor still open.
            EXPECT_EQ(readAll(CsvFile()), outside);
            EXPECT_TRUE(ADlg.EmbedControl()->isVisible());
        })
        .Click(PreviewTexts::CsvSave);
    // Yes to the first question, but the other program saves once more before the file is
    // replaced: that save is asked about too.
    Script.Expect(question)
        .Do([&](TnDlgEx&) {
            EditOutside(CsvFile(), ",Benno,", ",Bernd,");
            outside = readAll(CsvFile());
        })
        .Click(QStringLiteral("Yes"));
    Script.Expect(question).Click(QStringLiteral("No"));
    Script.Expect(question).Click(QStringLiteral("Yes"));
    Click(QStringLiteral("ButtonCsvEdit"));
    EXPECT_EQ(Script.Pending(), 0);

    const QByteArray written = readAll(CsvFile());
    EXPECT_TRUE(written.contains("A,individual,A-1,Zoe,Smith,")) << written.toStdString();
    EXPECT_TRUE(written.contains("A,individual,A-2,Ben,Doe,")) << written.toStdString();
    EXPECT_FALSE(Job().CsvFileChanged());
}

TEST_F(PreviewCsvEditTest, ATableWithARowWhoseQuoteIsNotClosedKeepsItsRowsThroughTheEditor)
{
    // Tables as a spreadsheet saved them with ";": a row of one quote, and a later value that the
    // table writes in quotes (it begins with ","), which would close that quote on the next read.
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        int OpenLine;
        int Rows;
        int EditRow;
        QString EditField;
    } cases[] = {
        {"the least such table", QByteArray(";\n\"\r,\x8F"), 2, 2, 1, QString()},
        {"four participants",
         "album;Type;Access Code;Firstname;Lastname;Barcode;photo;photo_id;Remark\r\n"
         "A;individual;A-1;Anna;Smith;B-001;anna.jpg;11;\r\n\"\r\n"
         "A;individual;A-2;Ben;Doe;B-002;ben.jpg;12;, krank am Fototag\r\n"
         "B;individual;B-1;Cleo;Roe;B-003;cleo.jpg;21;\r\nB;individual;B-2;Dan;Poe;B-004;dan.jpg;22;\r\n",
         3, 5, 3, QStringLiteral("Firstname")},
    };
    Card = AddCard();
    Made->SetRows(Rows());
    ASSERT_TRUE(Made->Job.SaveToFile());
    ASSERT_TRUE(Made->Job.SaveCsvFile());
    StartWithJob(QStringLiteral("Cards"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(QStringLiteral("ButtonJob"));
        writeAll(CsvFile(), c.Bytes);
        const QString named =
            QStringLiteral("Problem|\"%1\" has rows whose quotes are not closed: line %2.<BR><BR>"
                           "Their fields may be shifted. Please correct the file.")
                .arg(CsvFile())
                .arg(c.OpenLine);
        Script.Expect(named).Click(mrOk); // the preview reads the table
        Click(QStringLiteral("ButtonPreview"));
        ASSERT_NE(Preview(), nullptr);
        ASSERT_EQ(Job().CsvList().Count(), c.Rows);

        QList<QStringList> edited;
        Script.Expect(named).Click(mrOk); // the editor names the row itself
        Script.Expect(PreviewTexts::CsvEditDialog)
            .Do([&](TnDlgEx& ADlg) {
                Type(ADlg, c.EditRow, c.EditField, QStringLiteral("Edited"));
                TCsvGridModel& model = *EditorModel(ADlg);
                ASSERT_EQ(model.rowCount(), c.Rows);
                QStringList header;
                for (int column = 0; column < model.columnCount(); ++column)
                    header << model.FieldName(column);
                edited << header;
                for (int row = 0; row < model.rowCount(); ++row) {
                    QStringList fields;
                    for (int column = 0; column < model.columnCount(); ++column)
                        fields << model.Cell(row, column);
                    edited << fields;
                }
            })
            .Click(PreviewTexts::CsvSave);
        Click(QStringLiteral("ButtonCsvEdit"));
        EXPECT_EQ(Script.Pending(), 0);
        // Read back as the job reads it: the editor's rows, each one row.
        EXPECT_EQ(FileCells(CsvFile()), edited);
        EXPECT_EQ(Cells(Job().CsvList()), edited);
    }
}
