/*
 * Builds the connection panel's widgets in code, wires their clicks to handlers and keeps their
 * texts and buttons in step with the client's token and the bound job's data. Each handler runs
 * through Guarded, which returns early until Prepare has bound job data and client, turns an
 * exception into a message and then calls UpdateGUI. So every click ends with a refresh that also
 * reaches the host through OnUpdateGUI. Login and job choice write into the job's name/value data
 * under the keys declared below. The log click writes the client's full log into the working
 * folder, then shows the client's shorter log in a read-only memo.
 */
#include "Form.GpApi.h"

#include "GP_API.h"
#include "Sys.AtomicFile.h"
#include "Sys.DockLayout.h"
#include "Sys.StringList.h"
#include "ToolClass.nFMXTools.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"
#include "ToolClass.nStringList.h"
#include "ToolObj.nDlg.h"

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace {
// Keys in the job's name/value data. Prepare reads the login from the first two; the job choice
// writes the three job keys together.
const QString KeyUserName = QStringLiteral("GpUserName");
const QString KeyPassword = QStringLiteral("GpPassword");
const QString KeyJobID = QStringLiteral("GpJobID");
const QString KeyJobName = QStringLiteral("GpJobName");
const QString KeyJobInternalName = QStringLiteral("GpJobInternalName");

// Width of the caption column. The buttons use it too, and the log link uses it as its left
// margin, so the link lines up under the buttons.
constexpr int kLabelWidth = 160;
constexpr quint32 kButtonTint = 0xFF7B7B7B;

// Adds a 40-pixel row docked at the top of the parent dock, with a dock layout of its own that
// newLabel and newButton cast back from row->layout(). Rows stack in the order they are made.
QWidget* newRow(QWidget* AParent, TDockLayout* AParentDock, const char* AName)
{
    auto* row = new QWidget(AParent);
    row->setObjectName(QLatin1String(AName));
    row->setFixedHeight(40);
    new TDockLayout(row);
    AParentDock->AddWidget(row, TAlignLayout::Top);
    return row;
}

// The static cast holds only for rows made by newRow, whose layout is a TDockLayout.
QLabel* newLabel(QWidget* ARow, const char* AName, const QString& AText, TAlignLayout AAlign,
                 const QMargins& AMargins)
{
    auto* label = new QLabel(AText, ARow);
    label->setObjectName(QLatin1String(AName));
    label->setTextFormat(Qt::PlainText);
    static_cast<TDockLayout*>(ARow->layout())->AddWidget(label, AAlign, AMargins);
    return label;
}

// Docked left in a row made by newRow; the vertical margins of 8 and 8 plus the height of 24 fill
// the row's 40 pixels exactly.
QPushButton* newButton(QWidget* ARow, const char* AName, const QString& AText)
{
    auto* button = new QPushButton(AText, ARow);
    button->setObjectName(QLatin1String(AName));
    button->setFixedSize(kLabelWidth, 24);
    button->setProperty(nFMXTools::StyleLookupProperty, QStringLiteral("tintedbutton"));
    button->setProperty("tintColor", kButtonTint);
    static_cast<TDockLayout*>(ARow->layout())->AddWidget(button, TAlignLayout::Left, QMargins(0, 8, 0, 8));
    return button;
}

// Makes a label act on a left click, as the panel's "View communication log..." link does.
class TClickFilter : public QObject
{
public:
    // The label is the filter's parent, so the filter and its callback are deleted with the label.
    TClickFilter(QLabel* ALabel, std::function<void()> AOnClick)
        : QObject(ALabel), FOnClick(std::move(AOnClick))
    {
        ALabel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // Only the release of the left button counts, and that event is consumed; presses, other
        // buttons and all other events go on to the label.
        if (AEvent->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
            FOnClick();
            return true;
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> FOnClick;
};
} // namespace

// The controls exist from construction on, but every handler does nothing until Prepare; the first
// UpdateGUI therefore shows the logged-out state with the job button disabled.
TFormGpApi::TFormGpApi(TnDlg& ADlg, QWidget* AParent) : QObject(AParent), FDlg(ADlg)
{
    BuildControls();
    UpdateGUI();
}

TFormGpApi::~TFormGpApi()
{
    // The panel owns its layout also while a host holds it.
    delete FLayoutGpConnect.data();
}

void TFormGpApi::BuildControls()
{
    // Created without a parent so a host can take it in. The QPointer turns null if a host deletes
    // it, which UpdateGUI and Release check.
    FLayoutGpConnect = new QWidget;
    FLayoutGpConnect->setObjectName(QStringLiteral("LayoutGpConnect"));
    FLayoutGpConnect->resize(569, 120);
    FLayoutGpConnect->setFixedHeight(120);
    auto* dock = new TDockLayout(FLayoutGpConnect);

    QWidget* login = newRow(FLayoutGpConnect, dock, "LayoutLogin");
    newLabel(login, "Label2", QStringLiteral("Login to GotPhoto"), TAlignLayout::MostLeft, QMargins())
        ->setFixedWidth(kLabelWidth);
    // Both login buttons occupy the same place; UpdateGUI shows exactly one of them, chosen by
    // whether the client holds a token.
    FButtonLoginNew = newButton(login, "ButtonLoginNew", QStringLiteral("Login..."));
    FButtonLoginChange = newButton(login, "ButtonLoginChange", QStringLiteral("Change User..."));
    FLabelLoginText =
        newLabel(login, "LabelLoginText", QString(), TAlignLayout::Client, QMargins(8, 0, 8, 0));

    QWidget* jobSelect = newRow(FLayoutGpConnect, dock, "LayoutGpJobSelect");
    newLabel(jobSelect, "Label4", QStringLiteral("Select GotPhoto job"), TAlignLayout::MostLeft, QMargins())
        ->setFixedWidth(kLabelWidth);
    FButtonJobSelect = newButton(jobSelect, "ButtonJobSelect", QStringLiteral("Select job..."));
    FLabelJobSelect =
        newLabel(jobSelect, "LabelJobSelect", QString(), TAlignLayout::Client, QMargins(8, 0, 8, 0));

    FLabel5 = new QLabel(QStringLiteral("View communication log..."), FLayoutGpConnect);
    FLabel5->setObjectName(QStringLiteral("Label5"));
    FLabel5->setTextFormat(Qt::PlainText);
    FLabel5->setFixedHeight(17);
    FLabel5->setCursor(Qt::PointingHandCursor);
    QFont font = FLabel5->font();
    font.setUnderline(true);
    FLabel5->setFont(font);
    // The left margin of kLabelWidth puts the link past the caption column, under the buttons.
    dock->AddWidget(FLabel5, TAlignLayout::Top, QMargins(kLabelWidth, 4, 0, 4));

    // With this as the context object, the connections end when the panel is destroyed.
    QObject::connect(FButtonLoginNew, &QPushButton::clicked, this, [this] { ButtonLoginNewClick(); });
    QObject::connect(FButtonLoginChange, &QPushButton::clicked, this, [this] { ButtonLoginChangeClick(); });
    QObject::connect(FButtonJobSelect, &QPushButton::clicked, this, [this] { ButtonJobSelectClick(); });
    // The label becomes the filter's parent, which is why the result of new is not kept.
    new TClickFilter(FLabel5, [this] { LabelLogClick(); });
}

void TFormGpApi::Prepare(TnStringList& AJobData, TGPApi& AClient, const QString& AWorkingFolder)
{
    FJobData = &AJobData;
    FClient = &AClient;
    FWorkingFolder = AWorkingFolder;
    // A newly bound job starts without the previous job's list problem, so its job line comes from
    // its own data.
    FJobListProblem.clear();
    // Only the stored login is handed over; a token is got in Login, not here.
    FClient->SetUsername(FJobData->GetValue(KeyUserName));
    FClient->SetPassword(FJobData->GetValue(KeyPassword));
    UpdateGUI();
}

QString TFormGpApi::JobCaption() const
{
    // Before Prepare the result is the bare " ()"; after it, an empty name or internal name simply
    // leaves its part blank.
    if (!FJobData) return QStringLiteral(" ()");
    return QStringLiteral("%1 (%2)").arg(FJobData->GetValue(KeyJobName),
                                         FJobData->GetValue(KeyJobInternalName));
}

void TFormGpApi::Embed(QWidget* AHost, std::function<void()> AOnUpdateGUI)
{
    // The host takes the panel's fixed 120-pixel height before the layout moves in top-aligned.
    AHost->setFixedHeight(FLayoutGpConnect->height());
    nFMXTools::ChangeParent(FLayoutGpConnect, AHost, TAlignLayout::Top);
    OnUpdateGUI = std::move(AOnUpdateGUI);
}

void TFormGpApi::Release(QWidget* AHost)
{
    OnUpdateGUI = nullptr;
    // Only a host that still holds the layout gives it back. A layout already taken by another
    // host, or deleted with its host (a null QPointer), is left alone.
    if (FLayoutGpConnect && FLayoutGpConnect->parentWidget() == AHost)
        nFMXTools::ChangeParent(FLayoutGpConnect, nullptr, TAlignLayout::Top);
}

void TFormGpApi::UpdateGUI()
{
    // Logged in means a client with a non-empty token; before Prepare there is no client, so the
    // panel shows the logged-out state.
    const bool loggedIn = FClient && !FClient->Token().isEmpty();
    // The controls go with LayoutGpConnect when a host deleted it.
    if (FLayoutGpConnect) {
        FButtonLoginNew->setVisible(!loggedIn);
        FButtonLoginChange->setVisible(loggedIn);
        // Not logged in after a failed login, or after the service stopped taking the login: why.
        const QString problem = FClient ? FClient->LoginProblem() : QString();
        // Order of choice: when logged in, the user name; otherwise the client's reason when it
        // has one; otherwise the plain prompt.
        FLabelLoginText->setText(
            loggedIn ? QStringLiteral("You are logged in with username \"%1\".").arg(FClient->username())
            : problem.isEmpty() ? QStringLiteral("You are not logged in, please login first.")
                                : problem);
        FButtonJobSelect->setEnabled(loggedIn);
        // Text that is no number reads as no job.
        const bool jobChosen = FJobData && FJobData->GetValueIntDef(KeyJobID, 0) != 0;
        // A list problem outranks the stored choice. After a failed load the line shows the reason
        // even when a job is already chosen, until the next job choice clears it.
        FLabelJobSelect->setText(!FJobListProblem.isEmpty() ? FJobListProblem
                                 : jobChosen ? QStringLiteral("Selected job \"%1\".").arg(JobCaption())
                                             : QStringLiteral("No job selected."));
    }
    // Runs even when the layout is gone, so the host's refresh still happens.
    if (OnUpdateGUI) OnUpdateGUI();
}

void TFormGpApi::Guarded(const std::function<void()>& AAction)
{
    // Before Prepare nothing runs, and the panel is not refreshed either.
    if (!FJobData || !FClient) return;
    try {
        AAction();
    } catch (const std::exception& E) {
        try {
            // The exception text is read as UTF-8 and shown under the "Problem|" prefix that the
            // panel's other messages use.
            FDlg.MsgOK(QStringLiteral("Problem|") + QString::fromUtf8(E.what())).Show();
        } catch (...) {
            // Nothing more can be shown; the panel stays usable.
        }
    }
    // The refresh follows success, failure and cancellation alike, so the buttons match whatever
    // the action left in the client and the job data.
    try {
        UpdateGUI();
    } catch (...) {
        // A host's refresh that fails must not reach the event loop either.
    }
}

void TFormGpApi::ButtonLoginNewClick()
{
    Guarded([this] { Login(); });
}

void TFormGpApi::ButtonLoginChangeClick()
{
    // Changing the user runs the same two dialogs as the first login.
    Guarded([this] { Login(); });
}

void TFormGpApi::Login()
{
    // The dialog opens with the stored user name. Cancelling it leaves everything unchanged.
    if (!FDlg.MsgCancelOK(QStringLiteral("Login|Enter User Name"))
             .InputEdit(FJobData->GetValue(KeyUserName))
             .Show())
        return;
    // The name is stored before the password is asked. Cancelling the password keeps the new name
    // in the job but leaves the client's credentials as they were.
    FJobData->SetValue(KeyUserName, FDlg.ResultStr);
    if (!FDlg.MsgCancelOK(QStringLiteral("Login|Enter Password"))
             .InputPassword(FJobData->GetValue(KeyPassword))
             .Show())
        return;
    FJobData->SetValue(KeyPassword, FDlg.ResultStr);
    // Read back from the job data rather than from ResultStr, so the client gets exactly what is
    // stored.
    FClient->SetUserCredentials(FJobData->GetValue(KeyUserName), FJobData->GetValue(KeyPassword));
    // The outcome shows in the panel's texts and in the logs.
    FClient->GetToken();
}

void TFormGpApi::ButtonJobSelectClick()
{
    Guarded([this] {
        // The job choice opens no dialog without a list; the job line says why there is none.
        FJobListProblem.clear();
        // A failed load ends here; Guarded's refresh then shows FJobListProblem in the job line.
        if (!FClient->GetJobs()) {
            FJobListProblem = QStringLiteral("The job list could not be loaded: ") + FClient->LastFailure();
            return;
        }
        const TGPJobs& jobs = FClient->Jobs();
        // Strict delimiting keeps entries with commas or blanks whole.
        TStringList entries;
        entries.SetStrictDelimiter(true);
        // Stays -1 when no entry matches the stored internal name. When several match, the last
        // one wins, because the loop keeps overwriting.
        int preselected = -1;
        const QString stored = FJobData->GetValue(KeyJobInternalName);
        for (int i = 0; i < jobs.Count(); ++i) {
            entries.Add(QStringLiteral("%1 (%2)").arg(jobs.Names(i), jobs.InternalNames(i)));
            if (jobs.InternalNames(i).compare(stored, Qt::CaseInsensitive) == 0) preselected = i;
        }
        if (!FDlg.MsgCancelOK(QStringLiteral("GotPhoto|Select Job"))
                 .InputList(entries.CommaText(), preselected)
                 .ShowSearchBox(QStringLiteral("Search..."))
                 .Show())
            return;
        const int index = FDlg.ResultItemIndex;
        // An index outside the list stores nothing, so no partial or stale choice is written.
        if (index < 0 || index >= jobs.Count()) return;
        // Read all three before storing any, so that a damaged entry changes nothing.
        const int id = jobs.IDs(index);
        const QString name = jobs.Names(index);
        const QString internalName = jobs.InternalNames(index);
        // Stored as an integer; UpdateGUI treats an ID of 0 as no job chosen.
        FJobData->SetValueInt(KeyJobID, id);
        FJobData->SetValue(KeyJobName, name);
        FJobData->SetValue(KeyJobInternalName, internalName);
    });
}

void TFormGpApi::LabelLogClick()
{
    Guarded([this] {
        // The timestamped name is moved into the working folder; when the folder is empty, the
        // check below stops the save before the name is used.
        const QString fileName = nPath::ChangeFilePath(
            QStringLiteral("Log_Vemitra_") +
                nStr::DateTimeToStr(QDateTime::currentDateTime(), QStringLiteral("yyyymmdd@hhnnss")) +
                QStringLiteral(".txt"),
            FWorkingFolder);
        // Filled either by the missing-folder check or by WriteFileAtomic, so the failure message
        // below always has a reason next to the file name.
        QString error;
        bool saved = false;
        // Without a working folder the name would land wherever the process happens to run.
        if (FWorkingFolder.isEmpty()) {
            error = QStringLiteral("No working folder is set.");
        } else {
            QByteArray bytes;
            // Each line is encoded as UTF-8 and ends with CR LF, the last one included.
            for (const QString& line : FClient->LogAll())
                bytes += line.toUtf8() + "\r\n";
            saved = WriteFileAtomic(fileName, bytes, &error);
        }
        if (!saved) {
            FDlg.MsgOK(QStringLiteral("Problem|Writing the connection log to \"%1\" failed. <BR><BR>%2")
                           .arg(fileName, error))
                .Show();
            return;
        }
        // Built in steps: the message, then a memo filled with the client's Log rather than
        // LogAll, then made read-only and shown.
        FDlg.MsgOK(QStringLiteral("Connection log|Extended log informations are saved to file \"%1\"")
                       .arg(fileName))
            .InputMemo();
        // Joined with LF only, unlike the CR LF of the saved file.
        FDlg.Memo()->setPlainText(FClient->Log().join(QLatin1Char('\n')));
        FDlg.ReadOnlyText().Show();
    });
}
