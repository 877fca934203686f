#pragma once
// The designer's document settings: units, DPI, size and orientation of the page, its background
// colour, notes and default output format, and the document's placeholder list. The dialog edits
// a copy of the page item (DocItem); the caller copies the page item in before and out after it.
// The placeholder list is written straight into the document on OK. Sizes are kept at full
// precision while the dialog runs (TPageSizeModel) and only shown rounded, so that switching
// units or confirming without typing never changes the page's pixel size.

#include "Obj.DocItem.h"
#include "Rules.DocPage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDocTree;
class TnColorButton;
class TnDlg;

class TFormDocPage : public QObject
{
public:
    explicit TFormDocPage(QObject* AParent = nullptr);
    // Frees the layout wherever it was put, the dialog helper and the item copy.
    ~TFormDocPage() override;

    // Keeps the document, gives the dialog helper the style book, styles the layout with it and
    // the button style, and sets the layout's background (#FF3B3B3B dark, else transparent).
    void Init(TDocTree* ADocTree, const QString& AStyleBook, const QString& AButtonStyleLookup,
              bool AIsDarkMode);

    // The edited copy of the page item.
    TDocItem& DocItem() { return FDocItem; }
    TDocTree* DocTree() const { return FDocTree; }

    // Fills the controls from DocItem and the document, shows "Document settings|" with the
    // layout embedded (OK, Cancel) and on OK writes the controls back. The realign box is checked
    // and shown only with AShowCheckBoxRealignControls; the placeholder buttons only with default
    // names. True for OK.
    bool ShowDialog(bool AShowCheckBoxRealignControls, const QString& ADefaultPlaceholdersCommaText);
    // The two halves of ShowDialog, also without the dialog.
    void ToGUI();
    void FromGUI();

    bool RealignControls() const;
    void SetRealignControls(bool AValue);

    // The size as the dialog holds it.
    const TPageSizeModel& Size() const { return FSize; }

    QWidget* LayoutDocProp() const { return FLayoutDocProp; }
    QComboBox* ComboBoxUnits() const { return FComboBoxUnits; }
    QSpinBox* NumberBoxDPI() const { return FNumberBoxDPI; }
    QComboBox* ComboBoxOrientation() const { return FComboBoxOrientation; }
    QDoubleSpinBox* NumberBoxWidth() const { return FNumberBoxWidth; }
    QDoubleSpinBox* NumberBoxHeight() const { return FNumberBoxHeight; }
    TnColorButton* ColorButtonFillColor() const { return FColorButtonFillColor; }
    QCheckBox* CheckBoxRealignControls() const { return FCheckBoxRealignControls; }
    QComboBox* ComboBoxOutputFormat() const { return FComboBoxOutputFormat; }
    QTabWidget* TabControlPage() const { return FTabControlPage; }
    QPlainTextEdit* MemoNotes() const { return FMemoNotes; }
    QPlainTextEdit* MemoPlaceholders() const { return FMemoPlaceholders; }
    QWidget* LayoutPlaceholderButtons() const { return FLayoutPlaceholderButtons; }

private:
    void CreateControls();
    // The reactions of the controls.
    void UnitsChanged();
    void DpiChanged();
    void SizeChanged(bool AWidth);
    void OrientationChanged();
    void AddDefaultPlaceholdersClick();
    void ColorButtonClick();
    // Shows the model's size in the boxes (in its unit, with its decimals and limits) and the
    // orientation it has.
    void SizeToGUI();

    std::unique_ptr<TnDlg> FDlg;
    TDocItem FDocItem;
    TDocTree* FDocTree = nullptr;
    TPageSizeModel FSize;
    bool FToGUIActive = false;
    QString FDefaultPlaceholdersCommaText;

    QPointer<QWidget> FLayoutDocProp;
    QComboBox* FComboBoxUnits = nullptr;
    QSpinBox* FNumberBoxDPI = nullptr;
    QComboBox* FComboBoxOrientation = nullptr;
    QDoubleSpinBox* FNumberBoxWidth = nullptr;
    QDoubleSpinBox* FNumberBoxHeight = nullptr;
    TnColorButton* FColorButtonFillColor = nullptr;
    QCheckBox* FCheckBoxRealignControls = nullptr;
    QComboBox* FComboBoxOutputFormat = nullptr;
    QTabWidget* FTabControlPage = nullptr;
    QPlainTextEdit* FMemoNotes = nullptr;
    QPlainTextEdit* FMemoPlaceholders = nullptr;
    QWidget* FLayoutPlaceholderButtons = nullptr;
};
