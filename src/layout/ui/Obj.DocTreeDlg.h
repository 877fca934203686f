#pragma once
// The dialogs a layout document offers to the property form: choosing a placeholder to insert
// into a text, a code or an image name.

#include <QString>

class TDocTree;

class TDocTreeDlg
{
public:
    // Lets the user pick one name of the document's placeholder list ("Insert field"). Returns
    // "[" + name + "]", or the empty text when cancelled or nothing was picked. AStyleBook is the
    // dialog helper's style book; a dark one (its text says "Dark") gets tinted buttons.
    static QString ShowPlaceHolderDialog(const TDocTree& ADocTree, const QString& AStyleBook);
};
