#include "Sys.AtomicFile.h"

#include <QSaveFile>

bool WriteFileAtomic(const QString& AFileName, const QByteArray& ABytes, QString* AError)
{
    QSaveFile file(AFileName);
    // Unbuffered: through Qt's write buffer a short write (a full disk) goes unnoticed and the
    // commit would replace the old file with a truncated one.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(ABytes) == ABytes.size() &&
        file.commit())
        return true;
    if (AError) *AError = file.errorString();
    file.cancelWriting();
    return false;
}
