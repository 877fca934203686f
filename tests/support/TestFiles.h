#pragma once
// Small file helpers that many tests share.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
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
#endif
