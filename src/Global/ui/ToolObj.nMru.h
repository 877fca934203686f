#pragma once
// The in-memory list of recently used files: full paths with their display forms, newest first,
// optionally shown in a list widget (display forms) and a label (the selected full path).
// Selecting an entry whose file has disappeared asks whether to remove it. Nothing is stored
// between runs.

#include "Sys.StringList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QLabel;
class QListWidget;

class TnMru : public QObject
{
    Q_OBJECT
public:
    explicit TnMru(QObject* AParent = nullptr);
    ~TnMru() override;

    // Puts the path at the top: a new one with its display form, a known one (letter case
    // ignored) moved there with its stored text and display form. Selects the top entry in the
    // bound list and drops the oldest entries beyond Max.
    void AddToTop(const QString& AString);
    // Removes the entry with that path (letter case ignored); nothing when it is absent.
    void Delete(const QString& AString);
    void Clear();
    int Count() const { return FDataList.Count(); }

    // The full path of an entry; writing changes the path only, not its display form. Indexes
    // outside the list raise EListError.
    QString Data(int AIndex) const { return FDataList.Strings(AIndex); }
    void SetData(int AIndex, const QString& AValue) { FDataList.SetStrings(AIndex, AValue); }
    QString Display(int AIndex) const { return FDisplayList.Strings(AIndex); }
    const TStringList& DisplayList() const { return FDisplayList; }

    // The paths as strict comma text; writing replaces the list, keeping the text's order.
    QString CommaText() const { return FDataList.CommaText(); }
    void SetCommaText(const QString& AValue);

    int Max() const { return FMax; }
    void SetMax(int AValue) { FMax = AValue; }
    // Display form: the file name without folder and extension (default), else the whole path.
    bool ShowFilenamesWithoutPath() const { return FShowFilenamesWithoutPath; }
    void SetShowFilenamesWithoutPath(bool AValue) { FShowFilenamesWithoutPath = AValue; }

    // Binds a list widget (null unbinds); it gets the display forms, and a change of its
    // selection is handled a moment later (after the widget finished its own handling).
    QListWidget* ListBox() const;
    void SetListBox(QListWidget* AValue);
    // Binds a label (null unbinds) and clears its text; it shows the selected entry's path.
    QLabel* Text() const;
    void SetText(QLabel* AValue);
    // The index of the entry selected in the bound list, -1 for none or without a list.
    int SelectedIndex() const;

    // The question for a selected entry whose file is gone; "%s" stands for the path.
    QString DialogTextMruFileDoesNotExist() const { return FDialogTextMruFileDoesNotExist; }
    void SetDialogTextMruFileDoesNotExist(const QString& AValue) { FDialogTextMruFileDoesNotExist = AValue; }

    // After every change of the list and every handled selection change.
    std::function<void()> OnChange;

private:
    void ListBoxChange();
    void TimerListBoxChangeTimer();
    void CheckSelection();
    void DeleteIndex(int AIndex);
    void DoChange();

    TStringList FDataList;
    TStringList FDisplayList;
    int FMax = 50;
    bool FShowFilenamesWithoutPath = true;
    QPointer<QListWidget> FListBox;
    QPointer<QLabel> FText;
    QTimer FTimerListBoxChange;
    QString FDialogTextMruFileDoesNotExist;
};
