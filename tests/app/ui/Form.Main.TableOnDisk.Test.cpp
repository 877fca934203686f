// The participant table "Import/Metadata.csv" changed by another program while the job is loaded,
// in the real main window: the job list (by a click and by Enter), the preview, "Edit csv data..."
// and both exports use the rows on disk, also when the screen was open before the change (the
// exports' start, the preview's image save); a table that cannot be read starts nothing; a row
// mended outside is no longer named, a file deleted outside leaves no rows, and the CSV editor asks
// before its table replaces a file saved outside since it opened.
#include "PreviewFixture.h"
#include "ServiceExportFixture.h"

#include "../TableOnDisk.h"
#include "DialogDriver.h"
#include "Obj.CsvGridModel.h"

#include <QApplication>
#include <QPointer>

namespace {

using D = DialogDriver;

// A card of the job whose QR code holds the participant's first name; its absolute file name.
QString AddNameCard(TExportJob& AJob)
{
    return AJob.AddTemplate(QStringLiteral("Name.Tessora"), QStringLiteral(".png"), false,
                            QStringLiteral("individual"), 320, 200, [](TDocTree& ADoc) {
                                for (PItem node = ADoc.DITree().First(); node;
                                     node = TDocNodeTree::Next(node))
                                    if (node->Item->Kind == TDocItemKind::Code)
                                        node->Item->SetText(QStringLiteral("[Firstname]"));
                            });
}

// The first name a card's QR code holds.
QString NameOn(const QImage& ACard)
{
    return ReadCode(ACard, QStringLiteral("QRCode")).Text;
}

// The message of a table that changed and cannot be read, the reason the system's.
QRegularExpression CannotRead(const QString& AFile)
{
    return QRegularExpression(QStringLiteral("Problem\\|Cannot read \"") + QRegularExpression::escape(AFile) +
                              QStringLiteral("\": .+<BR><BR>The participant rows read before are kept\\."));
}

// Makes the table AFile something that no program can read as a file, also as root.
void MakeUnreadable(const QString& AFile)
{
    ASSERT_TRUE(QFile::remove(AFile));
    ASSERT_TRUE(QDir().mkdir(AFile));
}

const QString ChangedQuestion =
    QStringLiteral("Confirmation|\"%1\" was changed outside Vemitra since the editor opened.<BR><BR>Replace "
                   "it with the editor's table?");

// The visible button of the window with this caption.
QPushButton* ButtonOf(QWidget& AWindow, const QString& ACaption)
{
    for (QPushButton* button : AWindow.findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == ACaption) return button;
    ADD_FAILURE() << "no button \"" << ACaption.toStdString() << "\"";
    return nullptr;
}

void ClickButton(QWidget& AWindow, const QString& ACaption)
{
    if (QPushButton* button = ButtonOf(AWindow, ACaption))
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

} // namespace

class TableOnDiskTest : public PreviewScreenTest
{
protected:
    QString CsvFile() { return Job().FilenameCsv(); }

    // Another program's save: the table's bytes with AFrom replaced by ATo.
    void EditOutside(const QByteArray& AFrom, const QByteArray& ATo) { ::EditOutside(CsvFile(), AFrom, ATo); }

    // The job with the card and the preview's participants, opened through the job list.
    void OpenCards()
    {
        Card = AddCard();
        Made->SetRows(Rows());
        OpenJob();
    }

    QString FirstName(int ARow) { return Job().CsvList().GetValueStr(ARow, QStringLiteral("Firstname")); }

    // Every cell of the CSV editor's table in the dialog.
    static QStringList EditorCells(QWidget& AWindow)
    {
        QStringList cells;
        auto* grid = AWindow.findChild<QTableView*>(QStringLiteral("Grid"));
        EXPECT_NE(grid, nullptr);
        if (!grid) return cells;
        QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
        return cells;
    }
};

TEST_F(TableOnDiskTest, ChoosingTheLoadedJobReadsItsChangedTableWithoutLoadingTheJobAgain)
{
    OpenCards();
    // A login and a correction not yet in the job file, both lost if the job were loaded again.
    gGPApi->SetToken(QStringLiteral("token-of-this-session"));
    Job().Edits().Add(QStringLiteral("Unsaved=correction"));
    EXPECT_TRUE(JobInfoLines().contains(QStringLiteral("5 photo(s) in job.")));

    EditOutside("A,individual,A-1,Anna,", "A,individual,A-1,Annabel,");
    EditOutside("B,individual,B-2,,,B-004,dan.jpg,22\r\n",
                "B,individual,B-2,,,B-004,dan.jpg,22\r\nB,individual,B-3,Eve,Poe,B-005,eve.jpg,23\r\n");
    // The loaded job's row is selected: the click changes no selection.
    auto* grid = Find<QTableWidget>(QStringLiteral("GridJobs"));
    const QList<QTableWidgetItem*> rows = grid->findItems(QStringLiteral("Cards"), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(rows.first()->isSelected());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualItemRect(rows.first()).center());
    Settle(20);

    EXPECT_EQ(FirstName(0), QStringLiteral("Annabel"));
    EXPECT_EQ(Job().CsvList().Count(), 6);
    EXPECT_TRUE(JobInfoLines().contains(QStringLiteral("6 photo(s) in job.")))
        << JobInfoLines().join('|').toStdString();
    EXPECT_EQ(gGPApi->Token(), QStringLiteral("token-of-this-session"));
    EXPECT_TRUE(Job().Edits().ToStringList().contains(QStringLiteral("Unsaved=correction")));

    // Entering the job list from another screen reads it too.
    Click(QStringLiteral("ButtonTemplate"));
    EditOutside("A,individual,A-2,Ben,", "A,individual,A-2,Benno,");
    Click(QStringLiteral("ButtonJob"));
    EXPECT_EQ(FirstName(1), QStringLiteral("Benno"));
    EXPECT_EQ(Script.Pending(), 0);
}

TEST_F(TableOnDiskTest, ThePreviewShowsTheNamesOnDiskAlsoAfterASaveOfTheSameSizeAndTime)
{
    EnterPreview();
    EXPECT_TRUE(GridRows(TPreviewGrid::Indiv).contains(QStringLiteral("Smith, Anna")));

    Click(QStringLiteral("ButtonTemplate"));
    EditOutside("A,individual,A-1,Anna,", "A,individual,A-1,Annabel,");
    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(GridRows(TPreviewGrid::Indiv).contains(QStringLiteral("Smith, Annabel")));
    EXPECT_EQ(Value(QStringLiteral("Firstname")), QStringLiteral("Annabel"));

    // The same size and modification time: only the content tells the change.
    Click(QStringLiteral("ButtonTemplate"));
    QByteArray bytes = readAll(CsvFile());
    SaveKeepingSizeAndTime(CsvFile(), bytes.replace("Annabel", "Rosabel"));
    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(GridRows(TPreviewGrid::Indiv).contains(QStringLiteral("Smith, Rosabel")))
        << GridRows(TPreviewGrid::Indiv).join('|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("Firstname")), QStringLiteral("Rosabel"));
    EXPECT_EQ(Script.Pending(), 0);
}

TEST_F(TableOnDiskTest, EditCsvDataOpensOnTheTableAsItIsOnDisk)
{
    EnterPreview();
    EditOutside("A,individual,A-1,Anna,", "A,individual,A-1,Annabel,");
    Script.Expect(PreviewTexts::CsvEditDialog)
        .Do([this](TnDlgEx& ADlg) {
            ASSERT_NE(ADlg.EmbedControl(), nullptr);
            const QStringList cells = EditorCells(*ADlg.EmbedControl());
            EXPECT_TRUE(cells.contains(QStringLiteral("Annabel"))) << cells.join('|').toStdString();
            EXPECT_FALSE(cells.contains(QStringLiteral("Anna")));
            // The preview behind it started again from the new rows.
            EXPECT_TRUE(GridRows(TPreviewGrid::Indiv).contains(QStringLiteral("Smith, Annabel")));
        })
        .Click(PreviewTexts::CsvDiscard);
    Click(QStringLiteral("ButtonCsvEdit"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(Value(QStringLiteral("Firstname")), QStringLiteral("Annabel"));
}

TEST_F(TableOnDiskTest, AnOpenQuoteIsNamedOnceAndNoMoreOnceMendedOutside)
{
    OpenCards();
    // Ben's row, line 3 of the file, gets a quote that is never closed.
    EditOutside("A,individual,A-2,Ben,", "A,individual,\"A-2,Ben,");
    const QString named =
        QStringLiteral("Problem|\"%1\" has rows whose quotes are not closed: line 3.<BR><BR>"
                       "Their fields may be shifted. Please correct the file.")
            .arg(CsvFile());
    Script.Expect(named).Click(mrOk);
    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Script.Pending(), 0);
    // The file did not change: entering again names nothing (an unexpected dialog fails the test).
    Click(QStringLiteral("ButtonJob"));
    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);

    EditOutside("A,individual,\"A-2,Ben,", "A,individual,\"A-2\",Ben,");
    Click(QStringLiteral("ButtonJob"));
    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(GridRows(TPreviewGrid::Indiv).contains(QStringLiteral("Doe, Ben")));
    // The editor, which names such rows each time it opens, has none to name.
    Script.Expect(PreviewTexts::CsvEditDialog).Click(PreviewTexts::CsvDiscard);
    Click(QStringLiteral("ButtonCsvEdit"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(Script.Transcript(),
              (QStringList{"Dialog " + named + " -> 1", "Dialog " + PreviewTexts::CsvEditDialog + " -> 2"}));
}

TEST_F(TableOnDiskTest, ATableThatCannotBeReadKeepsItsRowsAndOneDeletedLeavesNone)
{
    OpenCards();
    EXPECT_EQ(Menu(), QStringLiteral("JITPLGDO"));
    MakeUnreadable(CsvFile());
    Script.ExpectMatch(CannotRead(CsvFile())).Click(mrOk);
    Click(QStringLiteral("ButtonTemplate"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(Job().CsvList().Count(), 5);
    EXPECT_EQ(Menu(), QStringLiteral("JITPLGDO"));

    ASSERT_TRUE(QDir().rmdir(CsvFile()));
    Click(QStringLiteral("ButtonJob"));
    EXPECT_EQ(Job().CsvList().Count(), 0);
    EXPECT_TRUE(JobInfoLines().contains(QStringLiteral("No photos in job.")));
    EXPECT_EQ(Menu(), QStringLiteral("JIT---DO"));
    EXPECT_FALSE(QFileInfo::exists(CsvFile())) << "nothing writes the old rows back";
}

TEST_F(TableOnDiskTest, AnExportPrintsTheNameAsItIsOnDisk)
{
    AddNameCard(*Made);
    Made->SetRows({"A,individual,A-1,Anna,Smith,B-001,anna.jpg,11"});
    OpenJob();
    EditOutside(",Anna,", ",Annabel,");
    EnterExport(false);
    ExpectStart(false, 1);
    Script.ExpectOpenDocument(PdfFile());
    Script.ExpectMatch(QRegularExpression(QStringLiteral("Success\\|.*"))).Click(mrOk);
    ClickStart();
    EXPECT_EQ(Script.Pending(), 0);
    const QStringList files = Made->ExportFiles();
    ASSERT_EQ(files.size(), 1);
    const QImage card(ExportFolder() + QLatin1Char('/') + files.first());
    ASSERT_FALSE(card.isNull());
    EXPECT_EQ(NameOn(card), QStringLiteral("Annabel"));
}

TEST_F(TableOnDiskTest, SavingTheEditorOverAFileChangedOutsideAsksAndOnlyYesReplacesIt)
{
    EnterPreview();
    const QString question = ChangedQuestion.arg(CsvFile());
    QByteArray outside;
    DialogDriver dialogs;
    dialogs.Then([&](QDialog& AWindow) {
        // Zoe typed as the first participant's first name.
        auto* grid = D::Child<QTableView>(AWindow, "Grid");
        ASSERT_NE(grid, nullptr);
        auto* model = dynamic_cast<TCsvGridModel*>(grid->model());
        ASSERT_NE(model, nullptr);
        int column = 0;
        while (column < model->columnCount() && model->FieldName(column) != QStringLiteral("Firstname"))
            ++column;
        ASSERT_LT(column, model->columnCount());
        const QModelIndex cell = model->index(0, column);
        ASSERT_EQ(cell.data().toString(), QStringLiteral("Anna"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
        D::Type(QStringLiteral("Z"));
        ASSERT_NE(D::Focus(), grid) << "no cell editor opened";
        D::Type(QStringLiteral("oe"));
        D::Press(Qt::Key_Return);
        Settle(20);
        ASSERT_EQ(model->Cell(0, column), QStringLiteral("Zoe"));

        // Meanwhile another program saves the file.
        EditOutside("A,individual,A-2,Ben,", "A,individual,A-2,Benno,");
        outside = readAll(CsvFile());
        // Enter, No and Escape keep the file and the editor.
        for (int answer = 0; answer < 3; ++answer) {
            ClickButton(AWindow, PreviewTexts::CsvSave);
            Settle(20);
            EXPECT_EQ(readAll(CsvFile()), outside) << answer;
            EXPECT_TRUE(AWindow.isVisible()) << answer;
        }
        ClickButton(AWindow, PreviewTexts::CsvSave);
    });
    dialogs.Then([](QDialog&) { D::Press(Qt::Key_Return); });
    dialogs.Then([](QDialog& AWindow) { ClickButton(AWindow, QStringLiteral("No")); });
    dialogs.Then([](QDialog&) { D::Press(Qt::Key_Escape); });
    dialogs.Then([this](QDialog& AWindow) {
        Screenshot(QStringLiteral("question"), &AWindow);
        // Buttons No and Yes, in this order.
        QPushButton* no = ButtonOf(AWindow, QStringLiteral("No"));
        QPushButton* yes = ButtonOf(AWindow, QStringLiteral("Yes"));
        ASSERT_TRUE(no && yes);
        EXPECT_LT(no->mapTo(&AWindow, QPoint()).x(), yes->mapTo(&AWindow, QPoint()).x());
        ClickButton(AWindow, QStringLiteral("Yes"));
    });
    Click(QStringLiteral("ButtonCsvEdit"));
    EXPECT_EQ(dialogs.Pending(), 0);

    QStringList questions;
    for (const QString& line : dialogs.Transcript())
        if (line.startsWith(question)) questions << line.mid(question.size());
    EXPECT_EQ(questions, (QStringList{" -> 1", " -> 1", " -> 1", " -> 2"}));
    // The editor's table: Zoe, and Ben as the editor had him.
    const QByteArray written = readAll(CsvFile());
    EXPECT_NE(written, outside);
    EXPECT_TRUE(written.contains("A,individual,A-1,Zoe,Smith,")) << written.toStdString();
    EXPECT_TRUE(written.contains("A,individual,A-2,Ben,Doe,")) << written.toStdString();
    EXPECT_EQ(FirstName(0), QStringLiteral("Zoe"));
    EXPECT_TRUE(GridRows(TPreviewGrid::Indiv).contains(QStringLiteral("Smith, Zoe")));
    // The job holds what it wrote: nothing is read again on the next screen.
    EXPECT_FALSE(Job().CsvFileChanged());
}

TEST_F(TableOnDiskTest, AnEditorWithoutChangesClosesWithoutAskingAndWritesNothing)
{
    EnterPreview();
    QByteArray outside;
    Script.Expect(PreviewTexts::CsvEditDialog)
        .Do([&](TnDlgEx&) {
            EditOutside("A,individual,A-2,Ben,", "A,individual,A-2,Benno,");
            outside = readAll(CsvFile());
        })
        .Click(PreviewTexts::CsvSave);
    Click(QStringLiteral("ButtonCsvEdit"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(readAll(CsvFile()), outside);
}

TEST_F(TableOnDiskTest, AnExportScreenOpenAlreadyStartsOnTheTableAsItIsOnDisk)
{
    AddNameCard(*Made);
    Made->SetRows({"A,individual,A-1,Anna,Smith,B-001,anna.jpg,11"});
    OpenJob();
    EnterExport(false);
    // While the screen is open, Anna is renamed and Ben added: the start question counts the
    // file's rows, and the cards carry its names.
    EditOutside(",Anna,", ",Annabel,");
    EditOutside("anna.jpg,11\r\n", "anna.jpg,11\r\nA,individual,A-2,Ben,Doe,B-002,ben.jpg,12\r\n");
    TExportJob::WritePhoto(Job().MakeImportFilename(QStringLiteral("ben.jpg"), QStringLiteral("12")), 2);
    ExpectStart(false, 2);
    Script.ExpectOpenDocument(PdfFile());
    Script.ExpectMatch(QRegularExpression(QStringLiteral("Success\\|.*"))).Click(mrOk);
    ClickStart();
    EXPECT_EQ(Script.Pending(), 0);
    QStringList names;
    for (const QString& file : Made->ExportFiles())
        names << NameOn(QImage(ExportFolder() + QLatin1Char('/') + file));
    names.sort();
    EXPECT_EQ(names, (QStringList{"Annabel", "Ben"}));

    // A table changed into something that cannot be read: named, and no run starts (no start
    // question, nothing written).
    const QMap<QString, QByteArray> before = ExportBytes();
    MakeUnreadable(CsvFile());
    Script.ExpectMatch(CannotRead(CsvFile())).Click(mrOk);
    ClickStart();
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(ExportBytes(), before);
    ExpectIdle();
}

TEST_F(TableOnDiskTest, SaveImageWritesTheOutputShownWithTheRowsOnDisk)
{
    AddNameCard(*Made);
    Made->SetRows(Rows());
    OpenJob();
    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);
    ClickRow(TPreviewGrid::Indiv, 1);
    ASSERT_EQ(Value(QStringLiteral("Firstname")), QStringLiteral("Ben"));
    const QString ben = Job().CurrentExportFilename();

    // Ben renamed outside while he is shown: his card, with the name on disk.
    EditOutside(",Ben,", ",Benno,");
    Click(QStringLiteral("ButtonSaveImage"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(Made->ExportFiles(), QStringList{QFileInfo(ben).fileName()});
    EXPECT_EQ(NameOn(QImage(ben)), QStringLiteral("Benno"));
    EXPECT_EQ(FirstName(1), QStringLiteral("Benno"));

    // The save went on to the next output, Cleo, whom another program then deletes: nothing is
    // saved, and the preview shows the table from its first output.
    ASSERT_EQ(Value(QStringLiteral("Firstname")), QStringLiteral("Cleo"));
    EditOutside("B,individual,B-1,Cleo,Roe,B-003,cleo.jpg,21\r\n", "");
    {
        // In its real window, as the operator reads it.
        DialogDriver dialogs;
        dialogs.Then([this](QDialog& AWindow) {
            Screenshot(QStringLiteral("no_longer_in_table"), &AWindow);
            DialogDriver::Press(Qt::Key_Return);
        });
        Click(QStringLiteral("ButtonSaveImage"));
        EXPECT_EQ(dialogs.Transcript(),
                  QStringList{PreviewTexts::OutputNoLongerInTable(CsvFile()) + QStringLiteral(" -> 1")});
    }
    EXPECT_EQ(Made->ExportFiles(), QStringList{QFileInfo(ben).fileName()});
    EXPECT_EQ(Value(QStringLiteral("Firstname")), QStringLiteral("Anna"));
    EXPECT_FALSE(GridRows(TPreviewGrid::Indiv).join('|').contains(QStringLiteral("Cleo")));

    // A table that cannot be read: named, nothing saved.
    MakeUnreadable(CsvFile());
    Script.ExpectMatch(CannotRead(CsvFile())).Click(mrOk);
    Click(QStringLiteral("ButtonSaveImage"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(Made->ExportFiles(), QStringList{QFileInfo(ben).fileName()});
}

TEST_F(TableOnDiskTest, EnterOnTheLoadedJobReadsItsChangedTableAsAClickDoes)
{
    OpenCards();
    auto* grid = Find<QTableWidget>(QStringLiteral("GridJobs"));
    const QList<QTableWidgetItem*> rows = grid->findItems(QStringLiteral("Cards"), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(rows.first()->isSelected());
    ASSERT_EQ(grid->currentRow(), rows.first()->row());
    grid->window()->activateWindow();
    grid->setFocus();
    ASSERT_TRUE(WaitUntil([grid] { return QApplication::focusWidget() == grid; }));

    EditOutside("A,individual,A-1,Anna,", "A,individual,A-1,Annabel,");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle(20);
    EXPECT_EQ(FirstName(0), QStringLiteral("Annabel"));
    EXPECT_TRUE(JobInfoLines().contains(QStringLiteral("5 photo(s) in job.")));

    // The keypad's Enter too; a row mended outside is no longer named.
    EditOutside("A,individual,A-2,Ben,", "A,individual,\"A-2,Ben,");
    Script
        .Expect(QStringLiteral("Problem|\"%1\" has rows whose quotes are not closed: line 3.<BR><BR>Their "
                               "fields may be shifted. Please correct the file.")
                    .arg(CsvFile()))
        .Click(mrOk);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    Settle(20);
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(Job().CsvList().UnclosedQuoteRows(), QList<int>{1});
}

class TableOnDiskServiceTest : public ServiceExportTest
{
};

TEST_F(TableOnDiskServiceTest, TheServiceExportOpenAlreadyUploadsTheNamesOnDisk)
{
    AddNameCard(*Made);
    Made->SetRows(Rows("Red", "R", 1, 0));
    EnterLoggedIn(ServiceJobData());
    EditOutside(Job().FilenameCsv(), ",Ann,", ",Annabel,");
    ExpectStart(true, 1);
    Script.Expect(QStringLiteral("Success|Upload completed.")).Click(mrOk);
    ClickStart();
    ExpectIdle();
    const QList<GpStandInPhoto> uploads = Server.Uploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(NameOn(QImage::fromData(uploads.first().Bytes)), QStringLiteral("Annabel"));
}
