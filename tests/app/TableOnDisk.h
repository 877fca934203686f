#pragma once
// A participant table changed on disk by another program, as the job's tests meet it.

#include "TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// Writes ABytes, as long as the file's old content, over the file and sets its modification time
// back: what a save within a file system's time resolution (2 seconds on some) leaves.
inline void SaveKeepingSizeAndTime(const QString& AFileName, const QByteArray& ABytes)
{
    const QFileInfo before(AFileName);
    const QDateTime time = before.lastModified();
    ASSERT_EQ(before.size(), ABytes.size()) << "not a same-size save";
    writeAll(AFileName, ABytes);
    {
        QFile file(AFileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    const QFileInfo after(AFileName);
    ASSERT_EQ(after.lastModified(), time);
    ASSERT_EQ(after.size(), before.size());
}

// Another program's save of the table AFileName: its bytes with AFrom replaced by ATo.
inline void EditOutside(const QString& AFileName, const QByteArray& AFrom, const QByteArray& ATo)
{
    QByteArray bytes = readAll(AFileName);
    ASSERT_TRUE(bytes.contains(AFrom)) << AFrom.toStdString();
    writeAll(AFileName, bytes.replace(AFrom, ATo));
}
