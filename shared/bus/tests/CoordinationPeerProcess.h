#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace coordination_test
{
/** A helper process running coordination instances, driven one command line at a time.
    Every reply is waited for with a generous bound, so a stuck peer fails the test instead
    of hanging it. */
class PeerProcess
{
public:
    explicit PeerProcess (const juce::String& namePrefix);
    ~PeerProcess ();

    PeerProcess (const PeerProcess&) = delete;
    PeerProcess& operator= (const PeerProcess&) = delete;

    /** Sends one command and returns the reply line ("error" when the peer died or timed out). */
    std::string call (const std::string& command);

    /** call() for a command whose reply is one integer. */
    std::int64_t callInt (const std::string& command);

    /** Kills the peer at once (SIGKILL), wherever it is, and waits for it. */
    void kill ();

private:
    pid_t pid = -1;
    int toPeer = -1, fromPeer = -1;
    std::string pending;
};
} // namespace coordination_test
