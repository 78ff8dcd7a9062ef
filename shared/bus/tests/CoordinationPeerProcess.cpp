/*
 * Starts the helper program with its stdin and stdout on two pipes and talks to it in lines. A
 * call writes one command, then gathers bytes in pending until a full reply line is there. Calls
 * must therefore run one at a time, each taking its own reply. pid is the sign of a usable peer:
 * at -1, calls fail at once and the destructor has no process to wait for.
 */
#include "CoordinationPeerProcess.h"

#include <csignal>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace coordination_test
{
PeerProcess::PeerProcess (const juce::String& namePrefix)
{
    int input[2], output[2];

    // Close-on-exec, so no other peer inherits these ends and keeps a pipe open.
    if (::pipe2 (input, O_CLOEXEC) != 0)
        return;

    if (::pipe2 (output, O_CLOEXEC) != 0)
    {
        ::close (input[0]);
        ::close (input[1]);
        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The duplicates made by dup2 do not carry close-on-exec, so the child keeps its stdin and
    // stdout while the original ends close.
    posix_spawn_file_actions_adddup2 (&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose (&actions, input[1]);
    posix_spawn_file_actions_addclose (&actions, output[0]);

    std::string path = COORDINATION_PEER_PATH;
    std::string prefixArg = namePrefix.toStdString ();
    char* argv[] = {path.data (), prefixArg.data (), nullptr};

    if (::posix_spawn (&pid, path.c_str (), &actions, nullptr, argv, environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    ::close (input[0]);
    ::close (output[1]);
    toPeer = input[1];
    fromPeer = output[0];
}

PeerProcess::~PeerProcess ()
{
    if (toPeer >= 0)
        ::close (toPeer); // end of input: the peer destroys its instances and exits

    if (pid > 0)
    {
        int status = 0;

        // Allows about 20 seconds, 2000 waits of 10 ms, for an orderly exit. If the loop reaped
        // the child, the next waitpid returns -1 rather than 0, so the kill is skipped.
        for (int i = 0; i < 2000 && ::waitpid (pid, &status, WNOHANG) == 0; ++i)
            ::usleep (10000);

        if (::waitpid (pid, &status, WNOHANG) == 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
    }

    if (fromPeer >= 0)
        ::close (fromPeer);
}

std::string PeerProcess::call (const std::string& command)
{
    if (pid <= 0)
        return "error";

    const auto line = command + "\n";

    if (::write (toPeer, line.data (), line.size ()) != (ssize_t) line.size ())
        return "error";

    constexpr int kReplyTimeoutMs = 60000;

    for (;;)
    {
        const auto newline = pending.find ('\n');

        if (newline != std::string::npos)
        {
            auto reply = pending.substr (0, newline);
            // Bytes after the newline stay in pending for the next call.
            pending.erase (0, newline + 1);
            return reply;
        }

        pollfd readable{fromPeer, POLLIN, 0};

        // The timeout applies to each wait for more bytes, so a reply arriving in pieces can take
        // longer in total.
        if (::poll (&readable, 1, kReplyTimeoutMs) <= 0)
            return "error";

        char chunk[256];
        const auto n = ::read (fromPeer, chunk, sizeof (chunk));

        if (n <= 0)
            return "error";

        pending.append (chunk, (size_t) n);
    }
}

void PeerProcess::kill ()
{
    if (pid <= 0)
        return;

    int status = 0;
    ::kill (pid, SIGKILL);
    ::waitpid (pid, &status, 0);
    // Forgets the reaped process, so neither the destructor nor a second kill can signal a reused
    // pid.
    pid = -1;
}

std::int64_t PeerProcess::callInt (const std::string& command)
{
    const auto reply = call (command);
    // The smallest 64-bit value stands for "error"; any other reply must start with a number, or
    // stoll throws.
    return reply == "error" ? std::numeric_limits<std::int64_t>::min () : std::stoll (reply);
}
} // namespace coordination_test
