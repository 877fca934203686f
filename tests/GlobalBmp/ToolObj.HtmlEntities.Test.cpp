#include "ToolObj.HtmlEntities.h"

#include <gtest/gtest.h>

TEST(HtmlEntities, DecodesTheFixedSet)
{
    struct Case
    {
        QString In, Want;
    };
    const Case cases[] = {
        {"&lt;B&gt;", "<B>"},
        {"&LT;&Gt;&AMP;&QUOT;", "<>&\""},
        {"&amp;amp;amp;", "&"},
        {"&amp;lt;", "&lt;"}, // "&lt;" was already done when "&amp;" made it
        {"a&nbsp;b", "a b"},
        {"&Eacute;&eacute;&Otilde;&otilde;", QStringLiteral("\u00C9\u00E9\u00D5\u00F5")},
        {"&euro;&trade;&permil;&szlig;&ETH;", QStringLiteral("\u20AC\u2122\u2030\u00DF\u00D0")},
        {"&#39;&#x00FD;&#221;&dollar;", QStringLiteral("'\u00FD\u00DD$")},
        // Named references need their exact case; other numeric references stay.
        {"&EACUTE;&Nbsp;&#233;&#xFD;", "&EACUTE;&Nbsp;&#233;&#xFD;"},
        {"no references", "no references"},
        {"&", "&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeHtmlEntities(c.In), c.Want) << c.In.toStdString();
}
