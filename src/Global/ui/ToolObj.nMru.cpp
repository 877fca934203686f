/*
 * Keeps the recent entries newest first in two parallel lists: full strings in FDataList and shown
 * texts in FDisplayList. Both are mirrored row for row into an optional bound list widget, so one
 * index names the same entry in all three. A selection change in the widget is deferred through a
 * single-shot timer to CheckSelection. That check offers to remove an entry whose file is gone and
 * updates the label, and OnChange reports each change.
 */
#include "ToolObj.nMru.h"

#include "Sys.MessageBox.h"
#include "ToolClass.nFile.h"
#include "ToolObj.nDlg.h"

#include <QLabel>
#include <QListWidget>
#include <exception>

namespace {

// The first "%s" of AFormat replaced by AArgument. The argument is a path or a name typed by a
// user: it is inserted as it is, never read for placeholders itself.
QString FormatOneString(const QString& AFormat, const QString& AArgument)
{
    // With the format "File \"%s\" gone" and "a.txt", the result is "File \"a.txt\" gone"; any
    // later "%s" stays, and a format without one comes back unchanged.
    const qsizetype at = AFormat.indexOf(QLatin1String("%s"));
    if (at < 0) return AFormat;
    return AFormat.left(at) + AArgument + AFormat.mid(at + 2);
}

} // namespace

TnMru::TnMru(QObject* AParent) : QObject(AParent)
{
    FDataList.SetStrictDelimiter(true);
    FDisplayList.SetStrictDelimiter(true);
    // Restarting the pending timer lets a burst of selection signals end in one check, run after
    // the widget has finished emitting.
    FTimerListBoxChange.setInterval(1);
    FTimerListBoxChange.setSingleShot(true);
    connect(&FTimerListBoxChange, &QTimer::timeout, this, &TnMru::TimerListBoxChangeTimer);
    FDialogTextMruFileDoesNotExist = QStringLiteral(
        "Confirmation|Selected file \"%s\" does not exist. Do you want to remove this entry from list?");
}

TnMru::~TnMru()
{
    FTimerListBoxChange.stop();
    SetListBox(nullptr);
    SetText(nullptr);
}

void TnMru::DoChange()
{
    if (OnChange) OnChange();
}

void TnMru::AddToTop(const QString& AString)
{
    const QString display = FShowFilenamesWithoutPath ? nPath::ExtractFileNameWithoutExt(AString) : AString;
    // Entries match by exact string; one already on top is not moved.
    const int index = FDataList.IndexOf(AString);
    if (index < 0) {
        FDataList.Insert(0, AString);
        FDisplayList.Insert(0, display);
        if (FListBox) FListBox->insertItem(0, display);
    } else if (index > 0) {
        FDataList.Move(index, 0);
        FDisplayList.Move(index, 0);
        // The existing row moves with its old display text; the display is not recomputed for a
        // moved entry.
        if (FListBox) FListBox->insertItem(0, FListBox->takeItem(index));
    }
    if (FListBox) FListBox->setCurrentRow(0);
    // For example, with FMax 3 and three entries, a new one makes four and the bottom one is
    // dropped.
    while (FDataList.Count() > FMax)
        DeleteIndex(FDataList.Count() - 1);
    DoChange();
}

void TnMru::DeleteIndex(int AIndex)
{
    FDataList.Delete(AIndex);
    FDisplayList.Delete(AIndex);
    // takeItem hands the item back to the caller, so it is deleted here.
    if (FListBox) delete FListBox->takeItem(AIndex);
}

void TnMru::Delete(const QString& AString)
{
    const int index = FDataList.IndexOf(AString);
    if (index < 0) return;
    DeleteIndex(index);
    DoChange();
}

void TnMru::Clear()
{
    FDataList.Clear();
    FDisplayList.Clear();
    if (FListBox) FListBox->clear();
    DoChange();
}

void TnMru::SetCommaText(const QString& AValue)
{
    TStringList items;
    items.SetStrictDelimiter(true);
    items.SetCommaText(AValue);
    FDataList.Clear();
    FDisplayList.Clear();
    if (FListBox) FListBox->clear();
    // Added from last to first so that the first item ends on top: "a,b,c" gives a, b, c;
    // duplicates collapse and FMax applies.
    for (int i = items.Count() - 1; i >= 0; --i)
        AddToTop(items.Strings(i));
    DoChange();
}

QListWidget* TnMru::ListBox() const
{
    return FListBox;
}

void TnMru::SetListBox(QListWidget* AValue)
{
    if (FListBox) disconnect(FListBox, nullptr, this, nullptr);
    FListBox = AValue;
    if (!FListBox) return;
    // Rows the widget already had are replaced by the current display texts.
    FListBox->clear();
    FListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    FListBox->addItems(FDisplayList.ToStringList());
    connect(FListBox, &QListWidget::itemSelectionChanged, this, &TnMru::ListBoxChange);
}

QLabel* TnMru::Text() const
{
    return FText;
}

void TnMru::SetText(QLabel* AValue)
{
    FText = AValue;
    if (FText) FText->clear();
}

int TnMru::SelectedIndex() const
{
    if (!FListBox) return -1;
    const QList<QListWidgetItem*> selected = FListBox->selectedItems();
    return selected.isEmpty() ? -1 : FListBox->row(selected.first());
}

void TnMru::ListBoxChange()
{
    FTimerListBoxChange.start();
}

void TnMru::TimerListBoxChangeTimer()
{
    // A timer handler: nothing may escape into the event loop.
    try {
        CheckSelection();
    } catch (const std::exception& e) {
        ShowPlainMessage(QString::fromUtf8(e.what()));
    }
}

void TnMru::CheckSelection()
{
    FTimerListBoxChange.stop();
    int index = SelectedIndex();
    // For a missing file, its path is shown and reported before the removal question, and the
    // selection is dropped afterwards whatever the answer.
    if (index >= 0 && !nFile::FileExists(FDataList.Strings(index))) {
        const QString path = FDataList.Strings(index);
        if (FText) FText->setText(path);
        DoChange();
        TnDlg dlg;
        if (dlg.MsgYesNo(FormatOneString(FDialogTextMruFileDoesNotExist, path)).Show()) Delete(path);
        if (FListBox) {
            FListBox->setCurrentRow(-1);
            FListBox->clearSelection();
        }
        index = SelectedIndex();
    }
    if (FText) FText->setText(index >= 0 ? FDataList.Strings(index) : QString());
    DoChange();
}
