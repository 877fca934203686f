/*
 * Records every notification a layout document sends its observers into one log that several
 * recorders can share, so the log shows which observer was told what, and in what order. Each line
 * carries the recorder's name, the operation, the item's caption looked up in the registered
 * document, and the client index. UpdateSelection lines carry no caption. Optional callbacks run
 * after a line is written, so a test can call back into the document in the middle of a
 * notification. LinesOf filters the shared log back to one recorder's lines.
 */
#pragma once
// An observer of a layout document that writes every notification it receives into a shared log,
// as "Name:Operation(item caption)#index", so that tests see who was told what in which order.
// Hooks let a test call back into the document from inside a notification.

#include "LayoutTestPrint.h"
#include "Obj.DocTree.h"

#include <QStringList>
#include <functional>

class DocClientRecorder : public TDocClient
{
public:
    // A recorder built this way has no DocTree, so Write logs every item caption as "-".
    DocClientRecorder(QString AName, QStringList& ALog) : Name(std::move(AName)), Log(ALog) {}
    // Registered as the next observer of ADocTree.
    DocClientRecorder(QString AName, QStringList& ALog, TDocTree& ADocTree)
        : DocClientRecorder(std::move(AName), ALog)
    {
        // DocTree must be set here for Write to find item captions.
        DocTree = &ADocTree;
        ADocTree.DocClients() << this;
    }

    QString Name;
    QStringList& Log;
    std::function<void(PItem APItem)> OnInsertItem;
    std::function<void(PItem APItem)> OnUpdateItem;
    std::function<void(const QRectF& ARect)> OnUpdateSelection;
    // Every selection rectangle received, kept in arrival order alongside the matching log line.
    QList<QRectF> Selections;
    PItem LastFocused = nullptr;

    void BeginUpdate() override { Write(QStringLiteral("BeginUpdate")); }
    void EndUpdate() override { Write(QStringLiteral("EndUpdate")); }
    void Clear() override { Write(QStringLiteral("Clear")); }
    void InsertItem(PItem APItem, int AClientIndex) override
    {
        Write(QStringLiteral("InsertItem"), APItem, AClientIndex);
        // The hook runs after the line is logged, so any notifications it triggers appear after
        // this line in the log.
        if (OnInsertItem) OnInsertItem(APItem);
    }
    void DeleteItem(PItem APItem, int AClientIndex) override
    {
        Write(QStringLiteral("DeleteItem"), APItem, AClientIndex);
    }
    void UpdateItem(PItem APItem, int AClientIndex) override
    {
        Write(QStringLiteral("UpdateItem"), APItem, AClientIndex);
        if (OnUpdateItem) OnUpdateItem(APItem);
    }
    void ModifyItem(PItem APItem, int AClientIndex, TEnumOptions AEnumOptions,
                    TModifyClientOperation AModifyClientOperation) override
    {
        Write(QStringLiteral("ModifyItem[%1 %2]")
                  .arg(nRttiTools::EnumToStr(AModifyClientOperation),
                       AEnumOptions.Contains(TEnumOption::EnumReverse) ? QStringLiteral("Reverse")
                                                                       : QStringLiteral("Forward")),
              APItem, AClientIndex);
    }
    void ChangeFocusedItem(PItem APItem, int AClientIndex) override
    {
        LastFocused = APItem;
        Write(QStringLiteral("ChangeFocusedItem"), APItem, AClientIndex);
    }
    void UpdateSelection(const QRectF& ASelectionRect, int AClientIndex) override
    {
        Selections << ASelectionRect;
        Log << QStringLiteral("%1:UpdateSelection#%2").arg(Name).arg(AClientIndex);
        if (OnUpdateSelection) OnUpdateSelection(ASelectionRect);
    }

private:
    void Write(const QString& AOperation) { Log << Name + QLatin1Char(':') + AOperation; }
    void Write(const QString& AOperation, PItem APItem, int AClientIndex)
    {
        // When DocTree is unset or DocItems gives null, the caption falls back to "-".
        const TDocItem* item = DocTree != nullptr ? DocTree->DocItems(APItem) : nullptr;
        const QString caption = item != nullptr ? item->Caption : QStringLiteral("-");
        Log << QStringLiteral("%1:%2(%3)#%4").arg(Name, AOperation, caption).arg(AClientIndex);
    }
};

// Log lines of one observer (by its name prefix).
inline QStringList LinesOf(const QStringList& ALog, const QString& AName)
{
    QStringList result;
    // The prefix includes the colon so that name "A" does not match "AB:Clear". For example,
    // "A:Clear" with name "A" yields "Clear".
    for (const QString& line : ALog)
        if (line.startsWith(AName + QLatin1Char(':'))) result << line.mid(AName.size() + 1);
    return result;
}
