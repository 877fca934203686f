// The typed clipboard over the system clipboard (offscreen platform) and its in-process fallback.
#include "ToolObj.nClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <string>

namespace {
// Compares as std::string so that gtest prints readable text when a check fails.
std::string str(const QString& AText)
{
    return AText.toStdString();
}
} // namespace

TEST(nClipboard, TypedTextsAreReadOnlyUnderTheirOwnType)
{
    // Every check runs once over the system clipboard and once over the in-process fallback, and
    // both must give the same results.
    for (const bool service : {true, false}) {
        TnClipboard clip(service);
        ASSERT_EQ(clip.ServiceSupported(), service);
        clip.SetAsTypedString(QStringLiteral("T1"), QStringLiteral("abc"));
        // A typed text is stored as the type name, the character 7 and then the text; AsString
        // returns that raw form.
        EXPECT_EQ(str(clip.AsString()), str(QStringLiteral("T1") + QChar(7) + QStringLiteral("abc")))
            << service;
        EXPECT_EQ(str(clip.AsTypedString(QStringLiteral("T1"))), "abc") << service;
        // The type must match exactly: case matters, and a prefix of the type, such as "T" for
        // "T1", does not match.
        EXPECT_EQ(str(clip.AsTypedString(QStringLiteral("T2"))), "") << service;
        EXPECT_EQ(str(clip.AsTypedString(QStringLiteral("t1"))), "") << service;
        EXPECT_EQ(str(clip.AsTypedString(QStringLiteral("T"))), "") << service;

        // The payload itself contains line breaks and the character 7, so only the first 7 may be
        // used to split off the type.
        const QString payload = QStringLiteral("line 1\r\nline 2") + QChar(7) + QStringLiteral("\nŁukasz\r");
        clip.SetAsTypedString(QStringLiteral("Tessora_v2"), payload);
        EXPECT_EQ(str(clip.AsTypedString(QStringLiteral("Tessora_v2"))), str(payload)) << service;
        // StringType returns the stored text up to its first line break, which here is the type,
        // the separator and the payload's first line.
        EXPECT_EQ(str(clip.StringType()),
                  str(QStringLiteral("Tessora_v2") + QChar(7) + QStringLiteral("line 1")));
    }
}

TEST(nClipboard, SystemClipboardIsSharedBetweenInstances)
{
    // Two default instances share the system clipboard.
    TnClipboard writer;
    TnClipboard reader;
    writer.SetAsTypedString(QStringLiteral("T1"), QStringLiteral("shared"));
    EXPECT_EQ(str(reader.AsTypedString(QStringLiteral("T1"))), "shared");

    // Another program's plain text.
    QGuiApplication::clipboard()->setText(QStringLiteral("Name,Album\r\nAnna,1a"));
    // Plain text from another program has no type and separator, so it matches no type, not even
    // an empty one.
    EXPECT_EQ(str(reader.AsTypedString(QStringLiteral("T1"))), "");
    EXPECT_EQ(str(reader.AsTypedString(QString())), "");
    EXPECT_EQ(str(reader.StringType()), "Name,Album");
    EXPECT_EQ(str(reader.AsString()), "Name,Album\r\nAnna,1a");

    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(str(reader.AsString()), "");
    EXPECT_EQ(str(reader.StringType()), "");
}

TEST(nClipboard, WithoutTheServiceTextsStayInTheirInstance)
{
    // Instances without the service each keep their own text. Neither sees the other's text or the
    // system clipboard, and system writes do not reach them.
    TnClipboard first(false);
    TnClipboard second(false);
    TnClipboard system;
    system.SetAsString(QStringLiteral("system"));
    first.SetAsTypedString(QStringLiteral("T1"), QStringLiteral("mine"));
    EXPECT_EQ(str(first.AsTypedString(QStringLiteral("T1"))), "mine");
    EXPECT_EQ(str(second.AsTypedString(QStringLiteral("T1"))), "");
    EXPECT_EQ(str(second.AsString()), "");
    EXPECT_EQ(str(system.AsString()), "system");
}

TEST(nClipboard, CustomFormats)
{
    TnClipboard clip;
    QBuffer source;
    source.setData(QByteArray("\x00\x01payload", 9));
    source.open(QIODevice::ReadOnly);
    source.seek(3);
    clip.SetCustomFormat(QStringLiteral("application/x-vemitra-test"), &source);
    // The whole buffer is stored, including the bytes before position 3, and the source position
    // is left unchanged.
    EXPECT_EQ(source.pos(), 3);

    QBuffer target;
    target.setData(QByteArray("head"));
    target.open(QIODevice::ReadWrite);
    // The data is written from target position 2, overwriting "ad" and extending the buffer to 11
    // bytes.
    EXPECT_TRUE(clip.GetCustomFormat(QStringLiteral("application/x-vemitra-test"), &target, 2));
    EXPECT_EQ(target.data(), QByteArray("he\x00\x01payload", 11));
    EXPECT_FALSE(clip.GetCustomFormat(QStringLiteral("application/x-other"), &target, 0));
    // A custom format puts no text on the clipboard.
    EXPECT_EQ(str(clip.AsString()), "");

    TnClipboard internal(false);
    internal.SetCustomFormat(QStringLiteral("application/x-vemitra-test"), &source);
    // Without the service, custom formats are not supported. The get returns false, and the set
    // did not replace the system clipboard's data, as the last check shows.
    EXPECT_FALSE(internal.GetCustomFormat(QStringLiteral("application/x-vemitra-test"), &target, 0));
    EXPECT_TRUE(clip.GetCustomFormat(QStringLiteral("application/x-vemitra-test"), &target, 0));
}
