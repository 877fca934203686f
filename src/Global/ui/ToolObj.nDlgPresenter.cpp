#include "ToolObj.nDlgPresenter.h"

#include "ToolObj.nDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The modal window that hosts a dialog of the helper. Enter, Escape and the window's frame are
// handed to the helper, which decides what they answer and whether the dialog may close.
class TnDlgWindow : public QDialog
{
public:
    TnDlgWindow(TnDlgEx& ADlg, QWidget* AParent) : QDialog(AParent), FDlg(ADlg) {}

    void reject() override { FDlg.PressEscape(); }

protected:
    // Only what the control with the focus left unhandled arrives here. QDialog would press
    // whichever button happens to be marked default at that moment; the helper knows the answer.
    void keyPressEvent(QKeyEvent* AEvent) override
    {
        const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
        if (enter && (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            AEvent->accept();
            FDlg.PressEnter(focusWidget());
            return;
        }
        QDialog::keyPressEvent(AEvent);
    }

    void closeEvent(QCloseEvent* AEvent) override
    {
        if (isVisible()) FDlg.CloseWindow();
        if (isVisible())
            AEvent->ignore();
        else
            AEvent->accept();
    }

private:
    TnDlgEx& FDlg;
};

TnDlgWindowPresenter& WindowPresenter()
{
    static TnDlgWindowPresenter presenter;
    return presenter;
}

TnDlgPresenter* gCurrentPresenter = nullptr;

QRect CentreIn(const QRect& AArea, const QSize& ASize)
{
    // Whole pixels, halves rounded down: left = area left + (area width - width) div 2.
    return QRect(AArea.left() + (AArea.width() - ASize.width()) / 2,
                 AArea.top() + (AArea.height() - ASize.height()) / 2, ASize.width(), ASize.height());
}

void PrepareFileDialog(QFileDialog& ADialog, const TnFileChoice& AChoice)
{
    ADialog.setWindowTitle(AChoice.Title);
    if (!AChoice.InitialDir.isEmpty()) ADialog.setDirectory(AChoice.InitialDir);
    const QStringList filters = TnDlgWindowPresenter::NameFilters(AChoice.Filter);
    if (!filters.isEmpty()) ADialog.setNameFilters(filters);
    QString suffix = AChoice.DefaultExt;
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    ADialog.setDefaultSuffix(suffix);
    if (!AChoice.FileName.isEmpty()) ADialog.selectFile(AChoice.FileName);
}

} // namespace

TnDlgPresenter::~TnDlgPresenter() = default;

QWidget* TnDlgWindowPresenter::MainWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets)
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget;
    return QApplication::activeWindow();
}

QStringList TnDlgWindowPresenter::NameFilters(const QString& AFilter)
{
    QStringList result;
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i].trimmed();
        // A caption that names its patterns already ("Text (*.txt)") gets them once only.
        if (caption.endsWith(QLatin1Char(')')) && caption.contains(QLatin1Char('(')))
            caption = caption.left(caption.lastIndexOf(QLatin1Char('('))).trimmed();
        const QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList trimmed;
        for (const QString& mask : masks)
            trimmed << mask.trimmed();
        result << caption + QStringLiteral(" (") + trimmed.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

TModalResult TnDlgWindowPresenter::ShowDialog(TnDlgEx& ADlg)
{
    QWidget* mainWindow = MainWindow();
    TnDlgWindow window(ADlg, mainWindow);
    window.setObjectName(QStringLiteral("DlgWindow"));
    window.setModal(true);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (ADlg.IsResizable()) flags |= Qt::WindowMinMaxButtonsHint;
    window.setWindowFlags(flags);
    if (!ADlg.StyleBook().isEmpty()) window.setStyleSheet(ADlg.StyleBook());

    QWidget* root = ADlg.LayoutMain();
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(root);
    root->show();

    window.setWindowTitle(ADlg.Title().isEmpty() ? QGuiApplication::applicationDisplayName() : ADlg.Title());

    QRect area;
    if (mainWindow)
        area = mainWindow->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Measured inside the window, whose style sheet gives the message its font.
    QSize size = ADlg.FittingSize(area.isValid() ? area.size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    if (mainWindow) {
        if (ADlg.SizeToMainFormPercentW() >= 0)
            size.setWidth(area.width() * ADlg.SizeToMainFormPercentW() / 100);
        if (ADlg.SizeToMainFormPercentH() >= 0)
            size.setHeight(area.height() * ADlg.SizeToMainFormPercentH() / 100);
    }
    if (ADlg.IsResizable())
        window.resize(size);
    else
        window.setFixedSize(size);
    // Client areas are centred on each other, so that window frames do not shift the result.
    if (area.isValid()) window.setGeometry(CentreIn(area, size));

    // An own loop rather than QDialog::exec(): an exception that unwinds through the loop (only
    // one that a handler let escape; the helper itself hands its handler's exceptions to its
    // caller) leaves the window with no pointer to a loop that is gone. The root widget leaves
    // the window before the window deletes its children.
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::exit);
    const auto ended = qScopeGuard([&ADlg, &window] {
        window.hide();
        ADlg.EndShow();
    });
    // Shown first: showing a dialog hands its focus widget a tab-focus event, which would select
    // an edit's text whatever the helper chose.
    window.show();
    ADlg.BeginShow([&window](TModalResult AModalResult) { window.done(AModalResult); });
    return loop.exec(QEventLoop::DialogExec);
}

bool TnDlgWindowPresenter::ChooseOpenFile(const TnFileChoice& AChoice, QString& APath)
{
    QFileDialog dialog(MainWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(AChoice.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    PrepareFileDialog(dialog, AChoice);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    APath = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

bool TnDlgWindowPresenter::ChooseSaveFile(const TnFileChoice& AChoice, QString& APath)
{
    QFileDialog dialog(MainWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !AChoice.PromptOverwrite);
    PrepareFileDialog(dialog, AChoice);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    APath = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

bool TnDlgWindowPresenter::ChooseFolder(const QString& ATitle, const QString& ARoot,
                                        const QString& ACurrentDir, bool AAllowNewFolder, QString& ADir)
{
    QFileDialog dialog(MainWindow(), ATitle);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // A read-only model is how the chooser leaves out its new-folder button.
    dialog.setOption(QFileDialog::ReadOnly, !AAllowNewFolder);
    const QString start = ACurrentDir.isEmpty() ? ARoot : ACurrentDir;
    if (!start.isEmpty()) dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    ADir = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

bool TnDlgWindowPresenter::OpenDocument(const QString& AFileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName));
}

bool TnDlgWindowPresenter::StartProgram(const QString& AProgram, const QStringList& AArguments)
{
    return QProcess::startDetached(AProgram, AArguments);
}

TnDlgPresenter& DlgPresenter()
{
    return gCurrentPresenter ? *gCurrentPresenter : static_cast<TnDlgPresenter&>(WindowPresenter());
}

TnDlgPresenter* SetDlgPresenter(TnDlgPresenter* APresenter)
{
    TnDlgPresenter* previous = &DlgPresenter();
    gCurrentPresenter = APresenter == &WindowPresenter() ? nullptr : APresenter;
    return previous;
}
