#pragma once
// What the system still holds of the bytes a program wrote to a TCP connection, and the end of a
// connection that drops it. A socket library counts bytes as written once the system has taken
// them into the connection's send queue, which on a slow uplink holds many seconds of the line:
// only the queue tells what the peer has acknowledged, and only a reset keeps the system from
// sending the rest after the program has given up on the connection.

#include <QtGlobal>

struct TTcpSendQueue
{
    // Bytes written to the connection that the peer has not acknowledged; -1: the system does not
    // tell.
    qint64 Unacknowledged = -1;
    // Of those, the bytes the system has not sent even once; -1: the system does not tell.
    qint64 NotSent = -1;

    bool Known() const { return Unacknowledged >= 0; }
};

// The send queue of the connection on ADescriptor, of which the program has handed AWritten bytes
// to the system so far.
TTcpSendQueue ReadTcpSendQueue(qintptr ADescriptor, qint64 AWritten);

// Makes the connection's close a reset: what its send queue still holds is dropped, and the peer
// sees the connection broken off rather than ended.
void ResetOnClose(qintptr ADescriptor);
