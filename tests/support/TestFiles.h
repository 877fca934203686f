#pragma once
// Small file helpers that many tests share.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#endif

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readAll(const QString& AFileName)
{
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeAll(const QString& AFileName, const QByteArray& ABytes)
{
    QFile file(AFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(ABytes), ABytes.size());
}

// Writes the file and dates its last change back to ATime, as a file left by an earlier run.
inline void writeAllDated(const QString& AFileName, const QByteArray& ABytes, const QDateTime& ATime)
{
    QFile file(AFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(ABytes), ABytes.size());
    // Written before it is dated: a later write would date it again.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(ATime, QFileDevice::FileModificationTime));
}

#ifdef Q_OS_UNIX
// Makes every write beyond ABytes fail (as a full disk would), also for root.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t ABytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = ABytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// A small file system of its own (tmpfs) that fills up as a real disk does. Mounting needs root:
// where it is refused, Ok() is false and Why() says so, for GTEST_SKIP.
class TSmallFileSystem
{
public:
    explicit TSmallFileSystem(qint64 ABytes)
    {
        if (!FDir.isValid()) {
            FWhy = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(ABytes);
        if (::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", 0, options.constData()) !=
            0)
            FWhy = QStringLiteral("a tmpfs cannot be mounted here (needs root)");
        else
            FMounted = true;
    }
    ~TSmallFileSystem()
    {
        if (FMounted) ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
    }
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

    bool Ok() const { return FMounted; }
    QString Why() const { return FWhy; }
    QString Path() const { return FDir.path(); }
    QString FilePath(const QString& AName) const { return QDir(FDir.path()).filePath(AName); }

    // Fills the file system up to ALeaveBytes of free room, with a file of its own.
    void Fill(qint64 ALeaveBytes = 0)
    {
        QFile filler(FilePath(QStringLiteral(".filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        qint64 left = FreeBytes() - ALeaveBytes;
        while (left > 0) {
            const qint64 n = filler.write(block.constData(), qMin<qint64>(left, block.size()));
            if (n <= 0) break;
            left -= n;
        }
    }
    qint64 FreeBytes() const
    {
        QStorageInfo info(FDir.path());
        info.refresh();
        return info.bytesAvailable();
    }

private:
    QTemporaryDir FDir;
    bool FMounted = false;
    QString FWhy;
};
#endif
