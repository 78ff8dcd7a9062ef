/*
 * Reserves a loopback port by binding a socket without listening on it, and holds it until the
 * destructor closes the descriptor.
 */
#include "ClosedLoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ClosedLoopbackPort::ClosedLoopbackPort ()
{
    fd = ::socket (AF_INET, SOCK_STREAM, 0);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below.
    address.sin_port = 0;

    if (fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
    {
        socklen_t length = sizeof (address);
        if (::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            boundPort = ntohs (address.sin_port);
    }
}

ClosedLoopbackPort::~ClosedLoopbackPort ()
{
    if (fd >= 0)
        ::close (fd);
}
