/*
 * Reads how many of the bytes written to a socket the system still holds: those the peer has not
 * acknowledged, and, where the platform tells, those not yet sent. Linux asks ioctl, and Windows
 * derives both counts from TCP_INFO and the caller's written total. On other systems SO_NWRITE is
 * used if it exists. A failed query leaves the field at its default. ResetOnClose makes a later
 * close abort the connection instead of draining it.
 */
#include "Sys.TcpSendQueue.h"

#if defined(Q_OS_WIN)
#include <mstcpip.h>
#include <winsock2.h>
#else
#include <sys/ioctl.h>
#include <sys/socket.h>
#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#endif
#endif

TTcpSendQueue ReadTcpSendQueue(qintptr ADescriptor, qint64 AWritten)
{
    TTcpSendQueue queue;
    // A negative descriptor gets the defaults without any query.
    if (ADescriptor < 0) return queue;
#if defined(Q_OS_LINUX)
    Q_UNUSED(AWritten)
    int unacknowledged = 0;
    if (ioctl(int(ADescriptor), SIOCOUTQ, &unacknowledged) == 0) queue.Unacknowledged = unacknowledged;
#if defined(SIOCOUTQNSD)
    int notSent = 0;
    if (ioctl(int(ADescriptor), SIOCOUTQNSD, &notSent) == 0) queue.NotSent = notSent;
#endif
#elif defined(Q_OS_WIN) && defined(SIO_TCP_INFO)
    // The system counts what it sent, retransmissions included, and what is in flight.
    TCP_INFO_v0 info{};
    DWORD version = 0;
    DWORD returned = 0;
    if (WSAIoctl(SOCKET(ADescriptor), SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &returned,
                 nullptr, nullptr) == 0) {
        // Example: AWritten 1000, BytesOut 900, BytesRetrans 100 and BytesInFlight 300 give sent
        // 800 and acknowledged 500. That is Unacknowledged 500 and NotSent 200, and qMax holds
        // both at 0 when the counts pass AWritten.
        const qint64 sent = qint64(info.BytesOut) - qint64(info.BytesRetrans);
        const qint64 acknowledged = sent - qint64(info.BytesInFlight);
        queue.Unacknowledged = qMax(qint64(0), AWritten - acknowledged);
        queue.NotSent = qMax(qint64(0), AWritten - sent);
    }
#elif defined(SO_NWRITE)
    Q_UNUSED(AWritten)
    int unacknowledged = 0;
    socklen_t size = sizeof unacknowledged;
    if (getsockopt(int(ADescriptor), SOL_SOCKET, SO_NWRITE, &unacknowledged, &size) == 0)
        queue.Unacknowledged = unacknowledged;
#else
    Q_UNUSED(AWritten)
#endif
    return queue;
}

void ResetOnClose(qintptr ADescriptor)
{
    if (ADescriptor < 0) return;
    // Linger on with zero seconds makes close discard unsent data and send a reset.
    const linger reset{1, 0};
#if defined(Q_OS_WIN)
    setsockopt(SOCKET(ADescriptor), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
               sizeof reset);
#else
    setsockopt(int(ADescriptor), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
#endif
}
