#pragma once
// The bases of the dialog helper (TnDlgEx in ToolObj.nDlg.h): the results every dialog fills,
// the file and folder choosers, and the colour picker that TnDlgEx::InputColor puts into a
// dialog. The choosers ask through the current dialog presenter.

#include "Sys.StringList.h"

#include "Fmx.nColorPanel.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>

class TDockLayout;

class TnDlgBase
{
public:
    TnDlgBase();
    virtual ~TnDlgBase();
    TnDlgBase(const TnDlgBase&) = delete;
    TnDlgBase& operator=(const TnDlgBase&) = delete;

    // Text result of the last dialog: the chosen file or folder, the typed text, the checked
    // items as comma text.
    QString ResultStr;
    // List result of the last dialog (strict delimiting).
    TStringList& ResultStringList() { return FResultStringList; }
    const TStringList& ResultStringList() const { return FResultStringList; }

private:
    TStringList FResultStringList;
};

class TnDlgIO : public TnDlgBase
{
public:
    // The open-file chooser. True when the user confirmed; ResultStr is then the chosen file with
    // its folder, and otherwise the name the chooser was given. AFilter: caption and pattern
    // pairs, all separated by "|".
    bool FileOpen(const QString& ATitle, const QString& AFilenameNoPath, const QString& AInitialDir,
                  const QString& AFilter, const QString& ADefaultExt);
    // The same, starting in the folder of AFilenameWithPath with its name part.
    bool FileOpen(const QString& ATitle, const QString& AFilenameWithPath, const QString& AFilter,
                  const QString& ADefaultExt = QString());
    // The save-file chooser, starting in the folder of AFilename with its name part; result and
    // ResultStr as for FileOpen.
    bool FileSaveAs(const QString& ATitle, const QString& AFilename, const QString& AFilter,
                    const QString& ADefaultExt = QString());
    // The folder chooser. True when a folder was chosen (ResultStr = its path); on cancel
    // ResultStr is ACurrentDir.
    bool DirSelect(const QString& ATitle, const QString& ARoot, const QString& ACurrentDir,
                   bool AAllowNewFolder = true);
    // The same, starting at the edit's text; a chosen folder is written into the edit.
    bool DirSelect(const QString& ATitle, const QString& ARoot, QLineEdit* AEdit,
                   bool AAllowNewFolder = true);
};

class TnDlgColor : public TnDlgIO
{
public:
    // The 40 preset swatches of the picker, in their order (the last one is opaque white).
    static const std::array<quint32, 40>& PresetColors();

    quint32 ResultColor() const { return FResultColor; }
    // Stores the colour and shows it in the hex field and the colour panel (without their change
    // handlers running).
    void SetResultColor(quint32 AValue);

    // The colour for a finished edit of the hex field: every character that is no hexadecimal
    // digit is dropped, an empty rest counts as "0", and the low 32 bits of the number are the
    // colour; more digits than a 64-bit number holds give opaque white.
    static quint32 HexTextToColor(const QString& AText);
    // "#" and eight upper-case digits (alpha, red, green, blue).
    static QString ColorToHexText(quint32 AColor);

protected:
    // Builds the picker into the dialog's root layout: the colour panel at the left and, filling
    // the rest, the colour box, the hex field and the preset swatches. The controls belong to
    // the root's widget.
    void BuildColorPicker(TDockLayout* ARootLayout, quint32 AColor, const QString& AHexColorText,
                          const QString& APresetColorText);

    // The picker's controls (null while the dialog has no picker).
    QPointer<QWidget> FLayout;
    QPointer<TnColorBox> FColorBox;
    QPointer<QLineEdit> FColorText;
    QPointer<QWidget> FColorSelectLayout;
    QPointer<TnColorPanel> FColorPanel;
    quint32 FResultColor = 0;

private:
    void ColorTextFinished();
};
