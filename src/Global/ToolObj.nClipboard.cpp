/*
 * Implements the clipboard wrapper. The constructor decides once between the system clipboard and
 * a private string, and AsString and SetAsString branch on that choice; the typed-text members and
 * StringType are built on those two. Custom formats bypass the text path: they carry a stream's
 * raw bytes in a new QMimeData object and do nothing without the system clipboard.
 */
#include "ToolObj.nClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

TnClipboard* gClipboard = nullptr;

TnClipboard::TnClipboard(bool AAllowService)
{
    // QGuiApplication::clipboard() must not be called in a process without a GUI application.
    if (AAllowService && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        FService = QGuiApplication::clipboard();
    // FService stays null when the guard fails, so this flag is false both without a GUI
    // application and with AAllowService false.
    FClipoardServiceSupported = FService != nullptr;
}

QString TnClipboard::AsString() const
{
    if (!FClipoardServiceSupported) return FInternalClipboardString;
    const QMimeData* data = FService->mimeData();
    return (data && data->hasText()) ? data->text() : QString();
}

void TnClipboard::SetAsString(const QString& AValue)
{
    if (FClipoardServiceSupported)
        FService->setText(AValue);
    else
        FInternalClipboardString = AValue;
}

QString TnClipboard::AsTypedString(const QString& AType) const
{
    const QString text = AsString();
    const QString prefix = AType + TypeSeparator;
    // Example: AType "Img" gives a 4-character prefix; "Img", character 7, "abc" yields "abc",
    // while a text starting "img" yields empty.
    return text.startsWith(prefix, Qt::CaseSensitive) ? text.mid(prefix.size()) : QString();
}

void TnClipboard::SetAsTypedString(const QString& AType, const QString& AValue)
{
    SetAsString(AType + TypeSeparator + AValue);
}

QString TnClipboard::StringType() const
{
    const QString text = AsString();
    qsizetype end = 0;
    // Example: "tag\r\nrest" stops with end 3 and gives "tag"; a text without a line end comes
    // back whole.
    while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
        ++end;
    return text.left(end);
}

void TnClipboard::RegisterCustomFormat(const QString& AFormatName)
{
    // Qt names formats by MIME type and maps them to the system's formats itself; what is kept
    // here is which names this instance has announced.
    if (FClipoardServiceSupported && !AFormatName.isEmpty()) FRegisteredFormats.insert(AFormatName);
}

void TnClipboard::SetCustomFormat(const QString& AFormatName, QIODevice* AStream)
{
    if (!FClipoardServiceSupported || !AStream || AFormatName.isEmpty()) return;
    RegisterCustomFormat(AFormatName);
    // readAll reads from the current position, so the stream is rewound to take every byte and
    // then put back where the caller left it.
    const qint64 position = AStream->pos();
    AStream->seek(0);
    const QByteArray bytes = AStream->readAll();
    AStream->seek(position);
    // setMimeData takes ownership of this object and replaces the clipboard's whole content, text
    // included.
    auto* data = new QMimeData;
    data->setData(AFormatName, bytes);
    FService->setMimeData(data);
}

bool TnClipboard::GetCustomFormat(const QString& AFormatName, QIODevice* AStream,
                                  qint64 AStreamPosition) const
{
    if (!FClipoardServiceSupported || !AStream) return false;
    const QMimeData* data = FService->mimeData();
    if (!data || !data->hasFormat(AFormatName)) return false;
    const QByteArray bytes = data->data(AFormatName);
    return AStream->seek(AStreamPosition) && AStream->write(bytes) == bytes.size();
}
