#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/** A child process running the bus test peer, talked to through its stdin and stdout.

    Reads have a generous time limit only so that a broken peer fails the test instead of
    hanging it; nothing is synchronised by time. */
class BusPeerProcess
{
public:
    explicit BusPeerProcess (const std::vector<std::string>& args);
    ~BusPeerProcess ();

    BusPeerProcess (const BusPeerProcess&) = delete;
    BusPeerProcess& operator= (const BusPeerProcess&) = delete;

    bool started () const { return pid > 0; }
    bool send (char command);
    void closeInput ();

    /** The next line without its newline; empty on end of file or after the time limit. */
    std::string readLine (int timeoutMs = 60000);

    void killNow ();
    /** Waits for the child; returns its wait status (-1 when there is none). */
    int waitForExit ();

private:
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    std::string buffered;
};
