#pragma once
// The designer's property editor: a 264-wide panel (LayoutDocControlProp) that shows the values of
// the document's focused item and writes every change of one control into all selected items.
// A typed value is written once, when the user commits it (Enter, the focus leaving, a choice
// from a list, a spin box's step); until then the field only shows what was typed, and
// CommitTyped writes it before anything else the user does.
// The form object itself is never shown; the designer puts the panel into its own layout. The
// property observer (TDocClientProp) hands the form the document and the item, and on each
// applied change (OnPropChanged) refreshes the observers and takes the undo snapshot.
//
// Which control writes which item value, and how, is the form's table (Form.DocPropControls.cpp);
// the rules that need no widget (groups per kind, units, brushes, font sizes, dropped files) live
// headless in Rules.DocProp.h.

#include "Obj.DocClient.h"
#include "Rules.DocProp.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class TDocItem;
class TDocTree;
class TnColorButton;
class TnDlg;

class TFormDocProp : public QObject
{
    Q_OBJECT
public:
    explicit TFormDocProp(QWidget* AParent = nullptr);
    // Frees the panel wherever it was put, and the dialog helper.
    ~TFormDocProp() override;

    // The panel the designer shows: LayoutPropCommon on top, TabControlProp below.
    QWidget* LayoutDocControlProp() const { return FLayoutDocControlProp; }
    // Gives the dialog helper the style book and styles the panel with it and the button style.
    void Init(const QString& AStyleBook, const QString& AButtonStyleLookup);
    // The form's own dialog helper (colours, the image file chooser).
    TnDlg& Dlg() { return *FDlg; }
    QString StyleBook() const;

    TDocTree* DocTree() const { return FDocTree; }
    void SetDocTree(TDocTree* AValue) { FDocTree = AValue; }
    // The edited node. Setting the node already edited does nothing; another one (null included)
    // takes its item from the document and chooses the groups (PrepareGUI).
    PItem Item() const { return FItem; }
    void SetItem(PItem AValue);
    // The edited node's item; null without a node.
    TDocItem* DocItem() const { return FDocItem; }
    // The groups of the item's kind; PropGroups changes only when they differ.
    void PrepareGUI();
    TPropGroups PropGroups() const { return FPropGroups; }
    // Shows the common part and the tabs of the groups; the tab chosen last comes back while it
    // is visible, else the first visible tab is made active.
    void SetPropGroups(TPropGroups AValue);
    // Fills every control from the item (the argument is not used) when the item is the
    // document's focused item and nothing is being applied.
    void ToGUI(TPropGroups APropGroups);
    // Writes the value of the control ASender into every selected item (never into the page),
    // then OnPropChanged. Controls that edit no value change nothing.
    void FromGUI(QObject* ASender);
    // The image panels by paint mode; each effect expander open exactly when it is checked.
    void UpdateGUI();

    // Writes what is being typed in a field (not yet committed by Enter or the focus leaving) into
    // the selected items, as Enter would. Whoever lets the user do anything else (a command, a
    // click on the page, a move to other data, closing) calls it first, so that the value goes to
    // the items it was typed for.
    void CommitTyped();
    // Whether a field holds typing that is not yet written.
    bool IsTyping() const { return !FTyped.isEmpty(); }

    // After each applied change.
    std::function<void(TFormDocProp& ASender)> OnPropChanged;
    // When a field starts to hold typing that is not yet written.
    std::function<void()> OnTyping;

    // The two controls the designer's reduced modes hide.
    QWidget* ButtonImageFilenameBrowse() const;
    QWidget* RectangleImageDrop() const;

    // The controls and what each of them edits; only the form's own sources know them
    // (Form.DocPropControls.h).
    struct TControls;
    struct TBinding;

private:
    void CreateControls();
    void CreateTextAndCodeTabs();
    void CreatePictureTabs();
    void CreateBrushTabs();
    void CreateEffectsTab();
    void ConnectChanges();
    // The typing fields: each keeps its text until it is committed.
    void ConnectTyping(QObject* AControl);
    void Typed(QObject* AControl);
    // Writes the control's typed value, when it holds one.
    void Commit(QObject* AControl);
    // Shows the item's value again in a control whose value was refused.
    void Refill(QObject* AControl);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // Shows the common part and the tabs of the groups.
    void ShowGroups(TPropGroups AValue);
    // The tab page of a group; null for a group without one.
    QWidget* TabOfGroup(TPropGroup AGroup) const;
    void TabChanged(int AIndex);
    void ColorButtonClick(TnColorButton* AButton);
    void InsertPlaceholderClick(QObject* AButton);
    void BrowseImageFileClick();
    void ImageFilesDropped(const QStringList& AFileNames);
    // A chosen or dropped picture file, written at once.
    void SetImageFilename(const QString& AFileName);
    // The page item of the document, which gives positions their units; null without one.
    const TDocItem* PageItem() const;

    std::unique_ptr<TnDlg> FDlg;
    std::unique_ptr<TControls> FControls;
    TDocTree* FDocTree = nullptr;
    PItem FItem = nullptr;
    TDocItem* FDocItem = nullptr;
    TPropGroups FPropGroups;
    QPointer<QWidget> FLastVisibleTabItem;
    bool FFromGUIActive = false;
    bool FToGUIActive = false;
    // The fields typed into since they were last filled or written.
    QSet<QObject*> FTyped;
    // The never-shown form holds what lies outside the panel (the edit level choice).
    std::unique_ptr<QWidget> FForm;
    QPointer<QWidget> FLayoutDocControlProp;
};
