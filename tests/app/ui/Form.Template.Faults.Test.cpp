// The template screen with files that are no layouts, files that vanished, a job folder that
// holds another file of the name, and copies that fail: each says what happened and leaves the
// job's files and list as they were.
#include "TemplateFixture.h"

namespace {

// The kinds of damage a chosen or listed file may have, as files.
struct TDamage
{
    const char* Name;
    QByteArray Bytes;
};

QList<TDamage> Damages(const QByteArray& AGood)
{
    QByteArray wrongVersion = AGood;
    wrongVersion.replace("Tessora_v2", "Tessora_v7");
    return {
        {"Empty.Tessora", QByteArray()},
        {"Photo.Tessora", GpStandIn::MakePortraitJpeg(1)},
        {"Truncated.Tessora", AGood.left(AGood.indexOf("Kind=Code") + 20)},
        {"Version.Tessora", wrongVersion},
    };
}

} // namespace

// Each damaged variant is chosen through Add in turn under its own name; every one must be refused
// with a message, leaving the job's list empty and no copy in the job folder.
TEST_F(TemplateScreenTest, WhatIsNoLayoutIsNotAdded)
{
    // The good layout only serves as the source the damaged variants are cut from.
    const QByteArray good = MakeLayout(InLayouts(QStringLiteral("Good.Tessora")), QString());
    EnterTemplates();
    for (const TDamage& damage : Damages(good)) {
        SCOPED_TRACE(damage.Name);
        const QString name = QLatin1String(damage.Name);
        // Each variant is written into the layouts folder under its own name, so the file dialog
        // expectation can pick exactly that file.
        Write(InLayouts(name), damage.Bytes);
        Script.ExpectFileOpen(TemplateTexts::AddTitle, InLayouts(name));
        Script.Expect(TemplateTexts::NotALayoutToAdd(name)).Click(mrOk);
        Click(QStringLiteral("ButtonAdd"));
        // Nothing pending means both the file dialog and the refusal message were met, in that
        // order.
        EXPECT_EQ(Script.Pending(), 0);
        EXPECT_EQ(Job().TmpList().Count(), 0);
        EXPECT_FALSE(QFileInfo::exists(InJob(name)));
    }
    EXPECT_TRUE(PlainMessages.Messages.isEmpty()) << "the load must be quiet";
}

// Five listed rows, four of them damaged files in the job folder and one never written, must each
// load and edit without crashing or writing anything.
TEST_F(TemplateScreenTest, ListedFilesThatAreGoneOrDamaged)
{
    const QByteArray good = MakeLayout(InLayouts(QStringLiteral("Good.Tessora")), QString());
    QStringList listed;
    for (const TDamage& damage : Damages(good)) {
        listed << QLatin1String(damage.Name);
        // Written before the job is entered, into the folder that InJob names once it is open, as
        // the final check reads them back through InJob.
        Write(WorkingFolder() + QStringLiteral("/Cards/") + QLatin1String(damage.Name), damage.Bytes);
    }
    // Listed in the job but never written, so this row stands for a file that vanished.
    listed << QStringLiteral("Gone.Tessora");
    EnterTemplates(JobBytes({}, listed));
    ASSERT_EQ(Rows().size(), listed.size());
    for (int row = 0; row < listed.size(); ++row) {
        SCOPED_TRACE(listed[row].toStdString());
        // The message shows the path with native separators, so the expected text uses the same
        // form.
        const QString file = QDir::toNativeSeparators(InJob(listed[row]));
        // One message naming the file, an empty page, the settings still there to change.
        Script.Expect(TemplateTexts::NotALayout(file)).Click(mrOk);
        ClickRow(row);
        EXPECT_EQ(Script.Pending(), 0);
        EXPECT_EQ(SelectedRow(), row);
        EXPECT_EQ(ItemCount(TemplateScreen()->PreviewDocTree()), 1);
        EXPECT_TRUE(Visible(QStringLiteral("LayoutBatchOutputSettings")));
        // Edit says why and opens nothing.
        Script
            .ExpectMatch(QRegularExpression(
                QRegularExpression::escape(QStringLiteral("Problem|\"") + file +
                                           QStringLiteral("\" is not a readable layout file. <BR><BR>")) +
                QStringLiteral(".+<BR><BR>Nothing was opened for editing\\.")))
            .Click(mrOk);
        // The reason between the two breaks differs per damage, so only the fixed start and end
        // are escaped and ".+" takes the rest.
        Click(QStringLiteral("ButtonEdit"));
        EXPECT_EQ(Script.Pending(), 0);
    }
    Screenshot(QStringLiteral("gone"));
    // Nothing was written: the damaged files are as they were.
    for (const TDamage& damage : Damages(good))
        EXPECT_EQ(readAll(InJob(QLatin1String(damage.Name))), damage.Bytes) << damage.Name;
    // The messages are streamed on failure, so an unexpected one can be read from the log.
    EXPECT_TRUE(PlainMessages.Messages.isEmpty()) << PlainMessages.Messages.join('\n').toStdString();
}

// A chosen layout whose name already exists in the job folder with other bytes needs a replace
// answer; one with identical bytes is taken silently.
TEST_F(TemplateScreenTest, AnotherFileOfTheNameInTheJobFolder)
{
    const QByteArray chosen = MakeLayout(InLayouts(QStringLiteral("Card.Tessora")), QStringLiteral(".png"));
    const QByteArray same = MakeLayout(InLayouts(QStringLiteral("Same.Tessora")), QString());
    EnterTemplates();
    // Made after entering, straight in the job folder, so the folder already holds a Card.Tessora
    // when Add is clicked.
    const QByteArray old = MakeLayout(InJob(QStringLiteral("Card.Tessora")), QString());
    // The later byte checks could not tell a replaced file from a kept one if both layouts were
    // equal.
    ASSERT_NE(old, chosen);
    Write(InJob(QStringLiteral("Same.Tessora")), same);
    // The time is kept to show later that the identical file was never rewritten.
    const QDateTime sameWritten = QFileInfo(InJob(QStringLiteral("Same.Tessora"))).lastModified();

    // No keeps the job folder's file and adds nothing.
    Script.ExpectFileOpen(TemplateTexts::AddTitle, InLayouts(QStringLiteral("Card.Tessora")));
    // The replace question follows the copy question only because the job folder already has a
    // file of that name.
    Script.Expect(TemplateTexts::CopyQuestion).Click(mrYes);
    Script.Expect(TemplateTexts::ReplaceQuestion(QStringLiteral("Card.Tessora"))).Click(mrNo);
    Click(QStringLiteral("ButtonAdd"));
    EXPECT_EQ(Job().TmpList().Count(), 0);
    EXPECT_EQ(readAll(InJob(QStringLiteral("Card.Tessora"))), old);

    // Yes replaces it.
    Script.ExpectFileOpen(TemplateTexts::AddTitle, InLayouts(QStringLiteral("Card.Tessora")));
    Script.Expect(TemplateTexts::CopyQuestion).Click(mrYes);
    Script.Expect(TemplateTexts::ReplaceQuestion(QStringLiteral("Card.Tessora"))).Click(mrYes);
    Click(QStringLiteral("ButtonAdd"));
    EXPECT_EQ(Job().TmpList().Count(), 1);
    EXPECT_EQ(readAll(InJob(QStringLiteral("Card.Tessora"))), chosen);
    // Format index 1 is the ".png" the chosen layout was made with, so the settings come from the
    // replacing file.
    EXPECT_EQ(Shown().Format, 1);

    // The same bytes need no question and no copy.
    Add(InLayouts(QStringLiteral("Same.Tessora")));
    EXPECT_EQ(Job().TmpList().Count(), 2);
    // An unchanged time proves that no copy was written over the identical file.
    EXPECT_EQ(QFileInfo(InJob(QStringLiteral("Same.Tessora"))).lastModified(), sameWritten);
}

// A copy cut short by the size limit, both into a free name and over an existing file, must add no
// entry, leave no partial or temporary file, and keep the source and the old job file intact.
TEST_F(TemplateScreenTest, ACopyThatFailsAddsNothingAndKeepsBothFiles)
{
    const QByteArray chosenNew = MakeLayout(InLayouts(QStringLiteral("New.Tessora")), QString());
    const QByteArray chosenOther =
        MakeLayout(InLayouts(QStringLiteral("Other.Tessora")), QStringLiteral(".png"));
    EnterTemplates();
    const QByteArray old = MakeLayout(InJob(QStringLiteral("Other.Tessora")), QString());
    // "%1" takes each escaped name in the loop; ".*" covers the folder part of the path.
    const QRegularExpression failed(
        QStringLiteral("Problem\\|Copying the template to \".*%1\" failed\\. <BR><BR>.+"));

    for (const QString& name : {QStringLiteral("New.Tessora"), QStringLiteral("Other.Tessora")}) {
        SCOPED_TRACE(name.toStdString());
        Script.ExpectFileOpen(TemplateTexts::AddTitle, InLayouts(name));
        Script.Expect(TemplateTexts::CopyQuestion).Click(mrYes);
        // Only Other.Tessora already exists in the job folder, so only its pass brings the replace
        // question.
        if (name == QStringLiteral("Other.Tessora"))
            Script.Expect(TemplateTexts::ReplaceQuestion(name)).Click(mrYes);
        Script.ExpectMatch(QRegularExpression(failed.pattern().arg(QRegularExpression::escape(name))))
            .Click(mrOk);
        {
            // As a full disk would.
            const TFileSizeLimit limit(64);
            Click(QStringLiteral("ButtonAdd"));
        }
        EXPECT_EQ(Script.Pending(), 0);
        EXPECT_EQ(Job().TmpList().Count(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(InJob(QStringLiteral("New.Tessora"))));
    EXPECT_EQ(readAll(InJob(QStringLiteral("Other.Tessora"))), old);
    EXPECT_EQ(readAll(InLayouts(QStringLiteral("New.Tessora"))), chosenNew);
    EXPECT_EQ(readAll(InLayouts(QStringLiteral("Other.Tessora"))), chosenOther);
    // The sorted listing must hold the job file and the kept old layout and nothing more.
    EXPECT_EQ(QDir(JobFolder()).entryList(QDir::Files, QDir::Name),
              (QStringList{"Job.VemitraJob", "Other.Tessora"}))
        << "a temporary copy was left behind";
}
