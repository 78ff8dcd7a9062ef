/*
 * Starts the test peer with its stdin and stdout on two pipes and exchanges one-byte commands for
 * lines of text. The constructor leaves pid and both descriptors at -1 if a pipe can't be made,
 * and the other methods test these values to know what there is to use. Closing the input gives
 * the child end of file; waiting then collects its status.
 */
#include "BusPeerProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

BusPeerProcess::BusPeerProcess (const std::vector<std::string>& args)
{
    int in[2], out[2];

    // Close-on-exec keeps the parent's pipe ends out of this and later peers. A stray copy of the
    // write end would keep closeInput from producing end of file.
    if (::pipe2 (in, O_CLOEXEC) != 0)
        return;
    if (::pipe2 (out, O_CLOEXEC) != 0)
    {
        ::close (in[0]);
        ::close (in[1]);
        return;
    }

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    ::posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
    ::posix_spawn_file_actions_adddup2 (&actions, out[1], 1);

    std::vector<char*> argv;
    std::string path = BUS_TEST_PEER_PATH;
    argv.push_back (path.data ());
    std::vector<std::string> copies (args);
    // The pointers refer into these strings, so copies must not change until the spawn is done.
    for (auto& a : copies)
        argv.push_back (a.data ());
    argv.push_back (nullptr);

    if (::posix_spawn (&pid, path.c_str (), &actions, nullptr, argv.data (), environ) != 0)
        pid = -1;

    ::posix_spawn_file_actions_destroy (&actions);
    ::close (in[0]);
    ::close (out[1]);
    // With the child's ends closed here, reading reports end of file once the child is gone.
    toChild = in[1];
    fromChild = out[0];

    ::signal (SIGPIPE, SIG_IGN); // a dead peer must not take the test down with it
}

BusPeerProcess::~BusPeerProcess ()
{
    if (pid > 0)
    {
        // Killed first, since a child still waiting for input would block the wait forever.
        killNow ();
        waitForExit ();
    }
    closeInput ();
    if (fromChild >= 0)
        ::close (fromChild);
}

bool BusPeerProcess::send (char command)
{
    return toChild >= 0 && ::write (toChild, &command, 1) == 1;
}

void BusPeerProcess::closeInput ()
{
    if (toChild >= 0)
        ::close (toChild);
    toChild = -1;
}

std::string BusPeerProcess::readLine (int timeoutMs)
{
    for (;;)
    {
        // One read may bring several lines or part of one: from "ready\npub" this returns "ready"
        // and keeps "pub" for the next call.
        const auto newline = buffered.find ('\n');
        if (newline != std::string::npos)
        {
            auto line = buffered.substr (0, newline);
            buffered.erase (0, newline + 1);
            return line;
        }

        pollfd p{fromChild, POLLIN, 0};
        // The limit applies to each wait for data, not to the whole line.
        const int ready = ::poll (&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};

        char chunk[256];
        const auto got = ::read (fromChild, chunk, sizeof (chunk));
        if (got <= 0)
            return {};
        buffered.append (chunk, (size_t) got);
    }
}

void BusPeerProcess::killNow ()
{
    if (pid > 0)
        ::kill (pid, SIGKILL);
}

int BusPeerProcess::waitForExit ()
{
    if (pid <= 0)
        return -1;

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Forgets the reaped pid, which the system may reuse, so a later killNow can't hit another
    // process.
    pid = -1;
    return status;
}
