#pragma once

#include "E2eBundles.h"

#include <juce_core/juce_core.h>

/** A test host process; its output lines are the handshake. */
class HostProcess
{
public:
    explicit HostProcess (juce::StringArray arguments)
    {
        arguments.insert (0, E2eBundles::testHost ().getFullPathName ());
        started = process.start (arguments);
    }

    ~HostProcess ()
    {
        if (process.isRunning ())
            process.kill ();
    }

    /** Reads lines until one starts with the word; false at the end of the output. */
    bool waitForLine (const juce::String& word)
    {
        juce::String line;
        char c = 0;
        while (process.readProcessOutput (&c, 1) == 1)
        {
            if (c != '\n')
            {
                line += c;
                continue;
            }
            transcript << line << "\n";
            if (line.startsWith (word))
                return true;
            line.clear ();
        }
        return false;
    }

    /** Waits for the end; true when it exited with 0. */
    bool finish (int timeoutMs)
    {
        if (!process.waitForProcessToFinish (timeoutMs))
            return false;
        transcript << process.readAllProcessOutput ();
        return process.getExitCode () == 0;
    }

    bool kill () { return process.kill (); }

    bool started = false;
    juce::String transcript;

private:
    juce::ChildProcess process;
};
