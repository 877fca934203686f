// The export screens' rules without a window: album naming texts, the PDF's name, the quality
// option, the texts of a run's end, and the upload list made from a run.
#include "GP_API.h"
#include "Rules.Export.h"

#include <QDir>
#include <gtest/gtest.h>

// The item list is compared whole, so the order of the four choices is part of what is checked;
// each TOutputAlbumType value is then matched with its explanation one by one.
TEST(ExportRules, AlbumNamingChoicesAndTheirExplanations)
{
    EXPECT_EQ(TExportRules::AlbumNameItems(),
              (QStringList{"Flat", "Template Album", "Teams", "Access Codes"}));
    // Each row pairs an album type with the exact text AlbumNamesInfo must return, so a new type
    // needs a new row here.
    const struct
    {
        TOutputAlbumType Type;
        const char* Info;
    } cases[] = {
        {TOutputAlbumType::Flat, "All images are saved in subfolder/album named \"IDCard\""},
        {TOutputAlbumType::Template,
         "Images are saved to folders/albums defined in album property of template"},
        {TOutputAlbumType::Team, "A folder/album for each team is created"},
        {TOutputAlbumType::Code, "A folder/album for each access code is created"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TExportRules::AlbumNamesInfo(c.Type), c.Info);
}

// StartEnabled and StartHint are checked on the same rows. With the service off, only a non-empty
// export folder enables the start. With the service on, both the folder and a login are needed.
// The hint depends only on the service and the login.
TEST(ExportRules, WhenTheStartIsOffAndWhatTheScreenSays)
{
    // The last row, with the service on, no folder and no login, shows the login hint even though
    // the folder is also missing, because StartHint never sees the folder.
    const struct
    {
        bool Service;
        QString FolderExport;
        bool LoggedIn;
        bool Enabled;
        const char* Hint;
    } cases[] = {
        {false, "/jobs/A/Export", false, true, ""},
        {false, "", false, false, ""},
        {true, "/jobs/A/Export", true, true, ""},
        {true, "/jobs/A/Export", false, false, "Please login to GotPhoto"},
        {true, "", true, false, ""},
        {true, "", false, false, "Please login to GotPhoto"},
    };
    for (const auto& c : cases) {
        // The rows have no names, so the three inputs are streamed into the failure text to show
        // which row broke.
        EXPECT_EQ(TExportRules::StartEnabled(c.Service, c.FolderExport, c.LoggedIn), c.Enabled)
            << c.Service << " " << c.FolderExport.toStdString() << " " << c.LoggedIn;
        // A logged-in user and a service-less export both give the empty hint; only service on and
        // logged out gives a text.
        EXPECT_EQ(TExportRules::StartHint(c.Service, c.LoggedIn), c.Hint);
    }
    EXPECT_EQ(TExportRules::ScreenCaption(true), "Export images to GotPhoto");
    EXPECT_EQ(TExportRules::ScreenCaption(false), "Export images to disk");
    // The overwrite note for the service export adds "locally and in shop"; the disk export gets
    // the shorter sentence.
    EXPECT_EQ(TExportRules::OverwriteInfo(true),
              "If not checked, no already created images will be overwritten locally and in shop");
    EXPECT_EQ(TExportRules::OverwriteInfo(false),
              "If not checked, no already created images will be overwritten");
}

// A job with no file name gives an empty PDF name. Otherwise the PDF lies in the job's folder and
// is named by a fixed prefix followed by that folder's own name.
TEST(ExportRules, ThePdfIsNamedAfterTheJobFolder)
{
    TMatJob job;
    EXPECT_TRUE(TExportRules::PdfFileName(job).isEmpty());
    // Native separators keep the expected path in the same form PdfFileName builds on each
    // platform.
    const QString folder = QDir::toNativeSeparators("/work/jobs/2022-08-12 ABC School");
    job.SetFileName(folder + QDir::separator() + "Job.VemitraJob");
    EXPECT_EQ(TExportRules::PdfFileName(job),
              folder + QDir::separator() + "Vemitra2022-08-12 ABC School.pdf");
}

// JpgQuality trims the text and reads a whole number, clamping it to 0..100. Empty, non-numeric
// and fractional text ("7.5") fall back to 80. So " 60 " gives 60, "250" gives 100 and "-3" gives
// 0.
TEST(ExportRules, JpegQualityOption)
{
    const struct
    {
        const char* Text;
        int Quality;
    } cases[] = {{"80", 80},   {"95", 95},  {" 60 ", 60}, {"", 80},
                 {"high", 80}, {"7.5", 80}, {"250", 100}, {"-3", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TExportRules::JpgQuality(c.Text), c.Quality) << c.Text;
}

// The text before '|' names the kind of message, and "<BR>" marks a line break in the body. Only
// the service variant appends the two-minute waiting note. The folder argument appears in neither
// text.
TEST(ExportRules, StartQuestionsCarryTheEstimate)
{
    EXPECT_EQ(TExportRules::StartConfirmation(false, 42, "/x/Export"),
              "Confirmation|Start creation of estimated 42 images now?");
    EXPECT_EQ(
        TExportRules::StartConfirmation(true, 7, "/x/Export"),
        "Confirmation|Start creation of estimated 7 images now?<BR><BR>Waiting for GotPhoto preparing the "
        "upload process can take up to two minutes, the user interface will be not accessible until "
        "finished.");
    EXPECT_EQ(TExportRules::UploadConfirmation(), "Confirmation|Start exporting images now?");
}

// The reason from the client follows the fixed text after a blank line. A null reason adds
// nothing, not even the separator.
TEST(ExportRules, TheServicesProblemsCarryTheClientsReasonOnALineOfItsOwn)
{
    const QString reason = QStringLiteral("The photo service answered 500 Internal Server Error.");
    const struct
    {
        // Both message builders share the signature QString(const QString&), so one table of
        // function pointers tests them alike.
        QString (*Message)(const QString&);
        const char* Text;
    } cases[] = {
        {&TExportRules::GalleriesProblemMessage,
         "Problem with GotPhoto|Can not access GotPhoto albums. Process stopped."},
        {&TExportRules::CsvProblemMessage,
         "Problem with GotPhoto|Can not download csv file from GotPhoto. Process stopped."},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE names the message under test, since both rows run the same three checks.
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Message(QString()), c.Text);
        // The reason is appended after "<BR><BR>" without any change when it holds no markup.
        EXPECT_EQ(c.Message(reason), QString::fromLatin1(c.Text) + "<BR><BR>" + reason);
        // The service's "<BR>" reads as it came, and breaks no line.
        EXPECT_EQ(c.Message(QStringLiteral("The photo service answered 503 Busy<BR>later.")),
                  QString::fromLatin1(c.Text) +
                      QStringLiteral("<BR><BR>The photo service answered 503 Busy<\u2060BR>later."));
    }
}

// End is left at its default until the Stopped case below, and the expected texts treat that
// default as a completed run.
TEST(ExportRules, LabelsAndMessagesAtTheEndOfARun)
{
    TExportRunResult result;
    result.Progress.Done = 40;
    result.PdfWritten = true;
    // The label counts the current item against the total: item 3 of 40.
    EXPECT_EQ(TExportRules::PreparingLabel(3, 40), "Preparing 3 of 40");
    EXPECT_EQ(TExportRules::PreparedLabel(result), "Preparing of 40 images finished.");
    // FailureMessage is empty unless the run ended as Failed, even though a finished result is
    // passed.
    EXPECT_TRUE(TExportRules::FailureMessage(result).isEmpty());
    // With PdfWritten set, the success text names the given folder in quotes after a line break,
    // and OpensPdf agrees.
    EXPECT_EQ(TExportRules::DiskEndMessage(result, "/j/X/"),
              "Success|Process completed.<BR><BR>Images and Pdf file including all images are exported to "
              "folder<BR>\"/j/X/\".");
    EXPECT_TRUE(TExportRules::OpensPdf(result));

    // The same completed run without a written PDF explains why no PDF exists, and OpensPdf turns
    // false with it.
    result.PdfWritten = false;
    EXPECT_EQ(TExportRules::DiskEndMessage(result, "/j/X/"),
              "Success|Process completed.<BR><BR>No image was created, so no Pdf file was written.");
    EXPECT_FALSE(TExportRules::OpensPdf(result));

    // A stopped run's label reports where it stopped (Done = 12) and how many existing images were
    // skipped (Existing = 3). Its disk message drops the folder and the PDF text.
    result.End = TExportEnd::Stopped;
    result.Progress.Done = 12;
    result.Progress.Existing = 3;
    EXPECT_EQ(TExportRules::PreparedLabel(result),
              "Preparing incomplete, stopped at image 12. 3 existing images skipped");
    EXPECT_EQ(TExportRules::DiskEndMessage(result, "/j/X/"), "Incomplete|Process was not completed.");

    // For a failed run, the Failure text becomes the body of its own message and "Process
    // stopped." follows after a blank line. The disk end message stays the same as for a stop,
    // because no incomplete PDF name is set here.
    result.End = TExportEnd::Failed;
    result.Failure = "Cannot create \"/j/X/Export/a.jpg\": No space left on device";
    EXPECT_EQ(TExportRules::FailureMessage(result),
              "Problem with export|Cannot create \"/j/X/Export/a.jpg\": No space left on "
              "device<BR><BR>Process stopped.");
    EXPECT_EQ(TExportRules::DiskEndMessage(result, "/j/X/"), "Incomplete|Process was not completed.");

    // PreparingIncompleteMessage is checked last on a failed result and does not mention the
    // failure.
    EXPECT_EQ(TExportRules::PreparingIncompleteMessage(result), "Incomplete|Preparing was not completed.");
}

// The braced TUploadEnd values are positional, as the case comments trace: complete, stopped,
// count on the service, count sent in this run, total, reason, whether the count was measured, and
// an optional count of bodies that may still arrive. Only the complete label uses the sent count;
// the others report the count on the service against the total.
TEST(ExportRules, TheUploadsEndSaysHowManyOutputsAreOnTheServiceAndWhy)
{
    const QString reason = QStringLiteral("The photo service answered 500 Internal Server Error.");
    const QString noFileList =
        QStringLiteral("The list of the files on the service could not be fetched. ") + reason;
    const struct
    {
        TUploadEnd End;
        const char* Message;
        const char* Label;
    } cases[] = {
        // 3 uploaded now, 6 the service had: the label counts what this run sent.
        {{true, false, 9, 3, 9, QString(), true},
         "Success|Upload completed.",
         "Uploading of 3 images finished."},
        // 7 already there, 4 uploaded, one refused: 11 are on the service.
        {{false, false, 11, 4, 12, reason, true},
         "Incomplete|11 of 12 outputs are on the service.<BR><BR>The photo service answered 500 Internal "
         "Server Error.",
         "Uploading incomplete: 11 of 12 images on the service."},
        // A stop names no cause: the operator knows it.
        {{false, true, 2, 2, 9, QString(), true},
         "Stopped|2 of 9 outputs are on the service.",
         "Uploading incomplete: 2 of 9 images on the service."},
        // Neither the service's file list read nor an output sent: no count was measured, whatever
        // the service holds.
        {{false, false, 0, 0, 2, noFileList, false},
         "Incomplete|The upload did not start.<BR><BR>The list of the files on the service could not be "
         "fetched. The photo service answered 500 Internal Server Error.",
         "Uploading did not start."},
        {{false, true, 0, 0, 2, QString(), false},
         "Stopped|The upload did not start.",
         "Uploading did not start."},
        // Bodies that left whole and got no answer: the service may still store them, after the
        // count, before the reason.
        {{false, true, 1, 1, 8, QString(), true, 1},
         "Stopped|1 of 8 outputs are on the service.<BR><BR>1 more may still arrive; run the upload again to "
         "check.",
         "Uploading incomplete: 1 of 8 images on the service."},
        {{false, false, 0, 0, 4, QStringLiteral("The photo service did not answer in time."), true, 4},
         "Incomplete|0 of 4 outputs are on the service.<BR><BR>4 more may still arrive; run the upload again "
         "to check.<BR><BR>The photo service did not answer in time.",
         "Uploading incomplete: 0 of 4 images on the service."},
        // The service's own "<BR>" in its reason phrase is text, no line break of the message.
        {{false, false, 1, 1, 2, QStringLiteral("The photo service answered 500 Down<BR>for maintenance."),
          true},
         "Incomplete|1 of 2 outputs are on the service.<BR><BR>The photo service answered 500 Down<\u2060BR>"
         "for maintenance.",
         "Uploading incomplete: 1 of 2 images on the service."},
    };
    // A default result has no outputs without their photo, so no extra line follows any of the
    // upload messages.
    TExportRunResult result;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        // The expected texts hold U+2060, so they are read as UTF-8 rather than Latin-1.
        EXPECT_EQ(TExportRules::UploadEndMessage(c.End, result), QString::fromUtf8(c.Message));
        EXPECT_EQ(TExportRules::UploadedLabel(c.End), QString::fromUtf8(c.Label));
    }
}

// IncompletePdfFileName puts " (incomplete)" before the extension and writes the extension as
// ".pdf" even when it was ".PDF". DiskEndMessage then appends, in this order, the name of the
// incomplete PDF when one is set and the earlier PDF name when EarlierPdfKept is true. Each part
// gets its own blank line.
TEST(ExportRules, AFailedRunNamesThePdfOfItsPagesAndTheEarlierOneKept)
{
    TExportRunResult result;
    result.End = TExportEnd::Failed;
    result.PdfFileName = "/j/X/VemitraX.pdf";
    EXPECT_EQ(TExportEngine::IncompletePdfFileName(result.PdfFileName), "/j/X/VemitraX (incomplete).pdf");
    EXPECT_EQ(TExportEngine::IncompletePdfFileName("/j/Y/VemitraY.PDF"), "/j/Y/VemitraY (incomplete).pdf");
    // The four rows cover each pairing of an incomplete PDF name (present or empty) with the kept
    // flag. The last row shows that the kept note stands even with no incomplete file.
    const struct
    {
        const char* Incomplete;
        bool Kept;
        const char* Message;
    } cases[] = {
        {"", false, "Incomplete|Process was not completed."},
        {"/j/X/VemitraX (incomplete).pdf", false,
         "Incomplete|Process was not completed.<BR><BR>The pages made so far are in<BR>\"/j/X/VemitraX "
         "(incomplete).pdf\"."},
        {"/j/X/VemitraX (incomplete).pdf", true,
         "Incomplete|Process was not completed.<BR><BR>The pages made so far are in<BR>\"/j/X/VemitraX "
         "(incomplete).pdf\".<BR><BR>The earlier Pdf file<BR>\"/j/X/VemitraX.pdf\"<BR>was kept as it was."},
        {"", true,
         "Incomplete|Process was not completed.<BR><BR>The earlier Pdf file<BR>\"/j/X/VemitraX.pdf\"<BR>was "
         "kept as it was."},
    };
    for (const auto& c : cases) {
        result.IncompletePdfFileName = c.Incomplete;
        result.EarlierPdfKept = c.Kept;
        EXPECT_EQ(TExportRules::DiskEndMessage(result, "/j/X/"), c.Message);
    }
}

// WithoutPhotoText is empty at count 0. Otherwise it uses the singular form only at count 1 and
// lists the names separated by "; ". After five names it ends with "...". The count shown is
// WithoutPhoto, not the number of names: 3 with two names still says 3.
TEST(ExportRules, EndMessagesNameTheOutputsMadeWithoutTheirPhoto)
{
    const struct
    {
        int Count;
        QStringList Names;
        const char* Line;
    } cases[] = {
        {0, {}, ""},
        {1, {"Fischer, Felix"}, "1 output was made without its photo: Fischer, Felix"},
        {3,
         {"Fischer, Felix", "Lee, Ann"},
         "3 outputs were made without their photo: Fischer, Felix; Lee, Ann"},
        {7,
         {"A, a", "B, b", "C, c", "D, d", "E, e", "F, f"},
         "7 outputs were made without their photo: A, a; B, b; C, c; D, d; E, e; ..."},
    };
    // A fresh result in each row keeps an earlier row's End or counts from leaking into the next
    // expectations.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        TExportRunResult result;
        result.WithoutPhoto = c.Count;
        result.WithoutPhotoNames = c.Names;
        result.PdfWritten = true;
        // Every end message below carries the same line after a blank line, or nothing when the
        // count is 0.
        const QString line = c.Count > 0 ? QStringLiteral("<BR><BR>") + c.Line : QString();
        EXPECT_EQ(TExportRules::WithoutPhotoText(result), c.Line);
        EXPECT_EQ(TExportRules::DiskEndMessage(result, "/j/X/"),
                  "Success|Process completed.<BR><BR>Images and Pdf file including all images are exported "
                  "to folder<BR>\"/j/X/\"." +
                      line);
        // A default TUploadEnd with only the complete flag set is enough for the success text.
        TUploadEnd complete;
        complete.Complete = true;
        EXPECT_EQ(TExportRules::UploadEndMessage(complete, result), "Success|Upload completed." + line);
        TUploadEnd incomplete{false, false, 1, 1, 2, QStringLiteral("Why."), true};
        EXPECT_EQ(TExportRules::UploadEndMessage(incomplete, result),
                  "Incomplete|1 of 2 outputs are on the service.<BR><BR>Why." + line);
        EXPECT_EQ(TExportRules::PreparingIncompleteMessage(result),
                  "Incomplete|Preparing was not completed." + line);
        // The line is also appended to a stopped run's short disk message.
        result.End = TExportEnd::Stopped;
        EXPECT_EQ(TExportRules::DiskEndMessage(result, "/j/X/"),
                  "Incomplete|Process was not completed." + line);
    }
}

// FillUploadList replaces what the list held: the item from an earlier run is gone and exactly the
// two new items remain, in the given order. Each tuple fills file name, gallery name and photo
// type, and GalleryID starts at -1.
TEST(ExportRules, TheUploadListTakesTheRunsItemsInOrder)
{
    std::vector<std::unique_ptr<TGPUploadListItem>> list;
    list.push_back(std::make_unique<TGPUploadListItem>()); // from an earlier run
    TExportRules::FillUploadList(list, {{"/e/a.jpg", "Red", "individual"}, {"/e/b.png", "Blue", "group"}});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->FileName, "/e/a.jpg");
    EXPECT_EQ(list[0]->GalleryName, "Red");
    EXPECT_EQ(list[0]->phototype, "individual");
    EXPECT_EQ(list[0]->GalleryID, -1);
    EXPECT_EQ(list[1]->GalleryName, "Blue");
    EXPECT_EQ(list[1]->phototype, "group");
}
