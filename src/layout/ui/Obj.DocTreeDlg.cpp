/*
 * Collects the document's placeholder names into a list, shows them in a modal list dialog and
 * returns the picked name in brackets.
 */
#include "Obj.DocTreeDlg.h"

#include "Obj.DocTree.h"
#include "Sys.StringList.h"
#include "ToolObj.nDlg.h"

QString TDocTreeDlg::ShowPlaceHolderDialog(const TDocTree& ADocTree, const QString& AStyleBook)
{
    // A line "name=value" offers its name, a bare line itself.
    TStringList choices;
    choices.SetStrictDelimiter(true);
    const TnStringList& placeholders = ADocTree.PlaceHolderList();
    for (int i = 0; i < placeholders.Count(); ++i)
        if (!placeholders[i].isEmpty()) choices.Add(TDocTree::PlaceHolderName(placeholders[i]));

    TnDlg dlg(nullptr, AStyleBook);
    dlg.SetButtonStyleLookup(AStyleBook.contains(QLatin1String("Dark"), Qt::CaseInsensitive)
                                 ? QStringLiteral("tintedbutton")
                                 : QString());
    const bool ok = dlg.Msg(QStringLiteral("Insert field|Select field from list"))
                        .InputList(choices.CommaText(), -1)
                        .ButtonCancel()
                        .ButtonOK()
                        .Show();
    // The index is checked against the list's size, so a cancel or an out-of-range answer gives
    // the empty text. For example, with choices "a" and "b", picking index 1 returns "[b]".
    if (!ok || dlg.ResultItemIndex < 0 || dlg.ResultItemIndex >= choices.Count()) return QString();
    return QLatin1Char('[') + choices[dlg.ResultItemIndex] + QLatin1Char(']');
}
