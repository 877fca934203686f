#pragma once
// The program's text clipboard with typed texts. A typed text is a type tag, the character 7
// and the payload, so that a reader takes only texts of a type it understands (layout items are
// copied as "Tessora_v2" texts). Over the system clipboard when the process runs a GUI
// application; otherwise the text lives inside the instance only.

#include <QIODevice>
#include <QSet>
#include <QString>

class QClipboard;

class TnClipboard
{
public:
    // Decides once whether this instance uses the system clipboard: it does when a GUI
    // application runs and AAllowService is true. With AAllowService false the instance keeps its
    // text to itself even where a system clipboard exists.
    explicit TnClipboard(bool AAllowService = true);
    TnClipboard(const TnClipboard&) = delete;
    TnClipboard& operator=(const TnClipboard&) = delete;

    // The clipboard's text; empty when it holds no text.
    QString AsString() const;
    // Replaces the clipboard's content by the text.
    void SetAsString(const QString& AValue);

    // The payload when the clipboard's text starts with AType and character 7 (letter case
    // counts); otherwise the empty text.
    QString AsTypedString(const QString& AType) const;
    void SetAsTypedString(const QString& AType, const QString& AValue);

    // The first line of the clipboard's text (lines end at CR LF, CR or LF).
    QString StringType() const;

    // Data under a named format of one's own (system clipboard only; without it these do
    // nothing and GetCustomFormat returns false).
    void RegisterCustomFormat(const QString& AFormatName);
    // Registers the format, then puts all bytes of AStream on the clipboard under it.
    void SetCustomFormat(const QString& AFormatName, QIODevice* AStream);
    // When the clipboard holds data under the format: writes it into AStream from
    // AStreamPosition on and returns whether that succeeded; otherwise false.
    bool GetCustomFormat(const QString& AFormatName, QIODevice* AStream, qint64 AStreamPosition) const;

    bool ServiceSupported() const { return FClipoardServiceSupported; }

    static constexpr QChar TypeSeparator = QChar(7);

private:
    QString FStringType;
    QClipboard* FService = nullptr;
    bool FClipoardServiceSupported = false;
    QString FInternalClipboardString;
    QSet<QString> FRegisteredFormats;
};

// The program-wide instance: start-up creates it before any window and frees it at the end.
extern TnClipboard* gClipboard;
