#pragma once
// Character references of the mark-up text: the fixed set that template authors have always been
// able to use, decoded before any tag is read.

#include <QString>

// AText with its references replaced. First "&lt;", "&gt;", "&amp;" and "&quot;" (any letter
// case), each again and again until it no longer occurs, so "&amp;amp;" gives "&" while
// "&lt;B&gt;" becomes a tag. Then the named list ("&eacute;", "&Otilde;", "&euro;", "&#39;",
// "&#x00FD;", "&#221;" ...), matched with their exact letter case; "&nbsp;" becomes a plain
// space. No other numeric reference is decoded.
QString DecodeHtmlEntities(QString AText);
