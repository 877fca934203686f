#pragma once
// The small mark-up of the program's status texts (screen captions, the job panel, help texts)
// turned into Qt rich text for the HTML label (Fmx.nHtmlLabel.h).
//
// The mark-up knows, without regard to letter case:
//   <B> </B>, <U> </U>, <SUB> </SUB>   bold, underline, subscript on / off
//   <BR>                               a line break
//   <FONT size="N" color="#RRGGBB">    N points (1 to 5 mean 8, 10, 12, 14, 16 as in the
//                                      layout texts; a value without quotes changes nothing)
//   </FONT>                            size back to the label's own, colour back to the one
//                                      before the last colour change
// and passes character references (&nbsp;, &lt; ...) on unchanged. The texts are written as a
// sequence of state changes rather than nested elements, so closers in another order than their
// openers ("<B><FONT ...>x</B></FONT>") and closers without an opener are fine. Other tags are
// dropped with their attributes; their text stays.

#include <QString>

class TnHtmlMarkup
{
public:
    // Qt rich text showing the mark-up AText.
    static QString ToRichText(const QString& AText);
    // AText made safe for inclusion in mark-up: it shows literally, whatever it contains.
    static QString Escape(const QString& AText);
    // The point size of a FONT size value.
    static int FontPointSize(int ASize);
};

class nHtmlMarkup : public TnHtmlMarkup
{
};
