#pragma once
// The template screen ("Template selection"): the job's layout templates in a grid, adding one
// (its layout file copied into the job folder), removing one, editing one in the designer inside
// a dialog, a preview of the selected one with its placeholders as typed, and the selected
// template's output settings, which every change writes into the job's entry at once (the job
// file is written when the screen is left; "Discard changes..." goes back to the job as it was
// on entering the screen). The rules behind it are in Rules.Template.h.

#include "Form.Screen.h"
#include "Rules.Template.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDocTree;
class TFormDocEdit;
class TnHtmlLabel;

class TFormTemplate : public TFormScreen
{
public:
    // FormCreate: grid, choice lists, help text and the preview's designer (PreviewWithZoom,
    // placeholders not replaced) with a document of its own.
    explicit TFormTemplate(TFormMain& AFormMain);
    ~TFormTemplate() override;

    using TFormScreen::Prepare;
    void Prepare(TMatJob& AMatJob) override;
    // Refills the grid (no row selected afterwards) and gives the main window the caption.
    void UpdateGUI() override;

    // The grid's selected row, -1 for none.
    int SelectedRow() const;
    void SelectRow(int ARow);
    // The preview's designer and document.
    TFormDocEdit& PreviewDocEdit() const { return *FFormDocEdit; }
    TDocTree& PreviewDocTree() const { return *FDocTree; }

    // Handlers.
    void ActionAddTemplateExecute();
    void ActionRemoveTemplateExecute();
    void ActionEditTemplateExecute();
    void ActionDiscardChangesExecute();
    void GridTemplatesSelChanged();
    void ToGui(int ATmpIndex);
    void FromGui(int ATmpIndex);
    void ControlChange();

    static inline const QString Caption = QStringLiteral("Add templates to job");

private:
    void BuildControls();
    QWidget* BuildSettings();
    QAction* NewAction(const char* AName, const QString& AText, const QString& AHint,
                       void (TFormTemplate::*AHandler)());
    TTemplateControls ReadControls() const;
    void WriteControls(const TTemplateControls& AControls);
    // The designer dialog of "Edit selected template..." on AFileName; true when the layout was
    // saved.
    bool EditLayout(const QString& AFileName);

    // The preview's document and designer; the designer goes first.
    std::unique_ptr<TDocTree> FDocTree;
    std::unique_ptr<TFormDocEdit> FFormDocEdit;
    bool FToGuiActive = false;

    QTableWidget* FGridTemplates = nullptr;
    QWidget* FLayoutDocEdit = nullptr;
    QWidget* FLayoutBatchOutputSettings = nullptr;
    QLineEdit* FEditOutputAlbum = nullptr;
    QComboBox* FComboBoxOutputFormat = nullptr;
    QComboBox* FComboBoxOutputImageType = nullptr;
    QComboBox* FComboBoxOutputIsComposite = nullptr;
    QCheckBox* FCheckBoxLoopGroupPhoto = nullptr;
    QCheckBox* FCheckBoxLoopIndivPhoto = nullptr;
    TnHtmlLabel* FTextExportInfos = nullptr;
};
