#pragma once

#include <juce_core/juce_core.h>

/** A test host process (quorrin-testhost with the given arguments); its output lines are
    the handshake. Killed when destroyed while still running. [message thread] */
class HostProcess
{
public:
    explicit HostProcess (juce::StringArray arguments);
    ~HostProcess ();

    /** Reads lines until one starts with the word (kept in lastLine); false at the end of
        the output. */
    bool waitForLine (const juce::String& word);

    /** Waits for the end; true when it exited with 0. */
    bool finish (int timeoutMs);

    bool kill () { return process.kill (); }

    bool started = false;
    juce::String transcript;
    juce::String lastLine;

private:
    juce::ChildProcess process;
};
