// The job list with participant tables that a spreadsheet saved again: the stand-in's sample job
// imported, its "Metadata.csv" written with ";" between the fields, then opened from the list.
#include "ScreenFixture.h"

#include "Obj.CsvList.h"
#include "Rules.ImportRun.h"
#include "Sys.Encoding.h"

namespace {

// Every value of a table, header first.
QList<QStringList> Cells(const TCsvList& ATable)
{
    // The header row comes first, and its field count bounds every data row, so each inner list
    // has as many entries as the header and two tables can be compared cell by cell with ==.
    QList<QStringList> cells{ATable.HeaderSL()->ToStringList()};
    for (int row = 0; row < ATable.Count(); ++row) {
        QStringList fields;
        for (int field = 0; field < cells[0].size(); ++field)
            fields << ATable.GetValueStrByFieldIndex(row, field);
        cells << fields;
    }
    return cells;
}

// The table as a spreadsheet of a ";" locale writes it: quotes only around fields that need them.
QByteArray SemicolonBytes(const QList<QStringList>& ACells)
{
    QString text;
    for (const QStringList& row : ACells) {
        // Only a field holding ';' or '"' is quoted, with its inner quotes doubled: Lo "Al becomes
        // "Lo ""Al". Commas stay bare, since ';' is the separator here.
        QStringList fields;
        // The field is taken by value, so replace() doubles the quotes in a copy and leaves ACells
        // unchanged for the comparisons later in the test.
        for (QString field : row)
            fields << (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"'))
                           ? QLatin1Char('"') + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                                 QLatin1Char('"')
                           : field);
        // Every row ends in CRLF, the last one too.
        text += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return EncodeAnsiOrUtf8Bom(text);
}

} // namespace

class JobTablesTest : public ScreenTest
{
protected:
    // Clicks the single cell whose text equals AName, at the middle of its rectangle and through
    // the viewport as a mouse would. More or fewer matches fail the test. Settle(20) then lets the
    // handling of the click run.
    void ClickJob(const QString& AName)
    {
        auto* grid = Find<QTableWidget>(QStringLiteral("GridJobs"));
        const QList<QTableWidgetItem*> items = grid->findItems(AName, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << AName.toStdString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualItemRect(items.first()).center());
        Settle(20);
    }
};

TEST_F(JobTablesTest, TheDemoJobsTableWithSemicolonsShowsEveryPhotoImportedAndIsSavedWithCommas)
{
    const GpSampleJob sample = Server.AddSampleJob();
    // A second job, so that the list can switch away from Demo and back, which makes Demo's files
    // load again.
    MakeJob(QStringLiteral("Other"));
    StartWithJob(QStringLiteral("Demo"), ServiceJobBytes(sample.JobId, QStringLiteral("Sample School 2024"),
                                                         QStringLiteral("sample-school-2024")));
    EnterImportLoggedIn();
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::AlbumQuestion)
        .Check({QStringLiteral("Class 4a"), QStringLiteral("Class 4b"), QStringLiteral("Class 5a")})
        .Click(mrOk);
    Script.Expect(ImportTexts::Finished(30)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ASSERT_EQ(Job().CsvList().Count(), 30);
    Click(QStringLiteral("ButtonJob"));
    ASSERT_EQ(Main().CurrForm(), TNextForm::Job);

    const QString file = ImportPath(QStringLiteral("Metadata.csv"));
    TCsvList imported;
    ASSERT_TRUE(imported.LoadFromFile(file, false));
    const QList<QStringList> cells = Cells(imported);
    const QByteArray semicolons = SemicolonBytes(cells);
    // The header line must hold no comma, so the reread below can only succeed by taking ';' as
    // the separator.
    ASSERT_FALSE(semicolons.left(semicolons.indexOf('\r')).contains(','));
    writeAll(file, semicolons);

    // Leaving Demo and opening it again makes the screen read the rewritten semicolon file.
    ClickJob(QStringLiteral("Other"));
    ClickJob(QStringLiteral("Demo"));
    // No dialog was raised while the semicolon file loaded.
    EXPECT_EQ(Script.Pending(), 0);
    const QStringList info = JobInfoLines();
    EXPECT_TRUE(info.contains(QStringLiteral("30 photo(s) in job."))) << info.join('|').toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("All photos imported."))) << info.join('|').toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("Please import job to import missing photos.")));
    EXPECT_EQ(Cells(Job().CsvList()), cells);
    EXPECT_EQ(readAll(file), semicolons) << "the file stays as the spreadsheet wrote it until it is saved";

    // Saving rewrites the table, so afterwards the bytes differ while a comma-reading load gives
    // the same cells.
    ASSERT_TRUE(Main().SaveJob(true));
    const QByteArray saved = readAll(file);
    EXPECT_NE(saved, semicolons);
    TCsvList back;
    ASSERT_TRUE(back.LoadFromFile(file, false));
    EXPECT_EQ(back.HeaderSL()->Count(), cells[0].size()) << "read with commas as it was written";
    EXPECT_EQ(Cells(back), cells);
}
