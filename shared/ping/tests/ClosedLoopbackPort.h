#pragma once

#include <string>

/** A loopback port that is bound but not listening: a connection to it is refused at once,
    and no other process can take the port while this object lives. [test code] */
class ClosedLoopbackPort
{
public:
    ClosedLoopbackPort ();
    ~ClosedLoopbackPort ();

    ClosedLoopbackPort (const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator= (const ClosedLoopbackPort&) = delete;

    std::string baseURL () const { return "http://127.0.0.1:" + std::to_string (boundPort); }

private:
    int fd = -1;
    int boundPort = 0;
};
