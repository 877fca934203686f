/*
 * Shared HTTP helpers for both transports: they build a request's address and header lines from a
 * TGPRequest, and read a reply's JSON, announced lengths and reason phrase. They are static and
 * keep no state. Url and Headers raise EGPNetworkError before anything is sent, for a non-web
 * address or a token unfit for a header. The reading helpers give an undefined value, an empty
 * list or a shortened text instead of raising.
 */
#include "GP_Request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>

QUrl TGPHttp::Url(const TGPRequest& ARequest)
{
    QString base = ARequest.BaseUrl;
    if (base.endsWith(QLatin1Char('/')) && ARequest.Resource.startsWith(QLatin1Char('/'))) base.chop(1);
    const QUrl url(base + ARequest.Resource);
    if (!url.isValid()) throw EGPNetworkError(QStringLiteral("Invalid address \"%1\"").arg(url.toString()));
    // Qt would read file:, qrc: and data: addresses as well, a local file or an endless device
    // among them.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw EGPNetworkError(QStringLiteral("\"%1\" is no web address").arg(url.toString()));
    return url;
}

QList<QPair<QByteArray, QByteArray>> TGPHttp::Headers(const TGPRequest& ARequest)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!ARequest.Accept.isEmpty()) headers.append({"Accept", ARequest.Accept});
    headers.append({"User-Agent", ARequest.UserAgent.toUtf8()});
    if (!ARequest.Token.isEmpty()) {
        if (!IsHeaderToken(ARequest.Token))
            throw EGPNetworkError(QStringLiteral("The access token cannot be sent in a header"));
        headers.append({"Authorization", "Bearer " + ARequest.Token.toLatin1()});
    }
    // Every method but GET announces a content type, even one sent with an empty body.
    if (ARequest.Method != "GET") headers.append({"Content-Type", ARequest.ContentType});
    return headers;
}

QJsonValue TGPHttp::ParseJson(const QByteArray& AContent)
{
    const QJsonDocument document = QJsonDocument::fromJson(AContent);
    if (document.isArray()) return document.array();
    if (document.isObject()) return document.object();
    return QJsonValue(QJsonValue::Undefined);
}

std::vector<qint64> TGPHttp::AnnouncedLengths(const QByteArray& AContentLength)
{
    std::vector<qint64> lengths;
    // A header sent twice as "512, 512" gives two lengths; a part that is no number is skipped,
    // not an error.
    for (const QByteArray& announced : AContentLength.split(',')) {
        bool ok = false;
        const qint64 length = announced.trimmed().toLongLong(&ok);
        if (ok) lengths.push_back(length);
    }
    return lengths;
}

QString TGPHttp::ReasonPhrase(const QString& APhrase)
{
    QString phrase = APhrase;
    for (QChar& c : phrase) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    phrase = phrase.trimmed();
    if (phrase.size() <= kMaxReasonPhrase) return phrase;
    const QLatin1String cut("...");
    // With the limit of 200, a longer phrase keeps 197 characters plus the three dots, 200 in all.
    qsizetype keep = kMaxReasonPhrase - cut.size();
    // A character outside the basic plane stays whole or goes.
    if (phrase.at(keep - 1).isHighSurrogate()) --keep;
    return phrase.left(keep) + cut;
}

bool TGPHttp::IsHeaderToken(const QString& AText)
{
    return !AText.isEmpty() && std::all_of(AText.begin(), AText.end(), [](QChar AChar) {
        // Blanks (0x20), DEL, control characters and anything outside ASCII all fail, so the token
        // cannot break its header line.
        return AChar.unicode() > 0x20 && AChar.unicode() < 0x7F;
    });
}
