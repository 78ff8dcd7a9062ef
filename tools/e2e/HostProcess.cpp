/*
 * Runs the test host as a child process and reads its output byte by byte, so a wait stops right
 * behind the line it sought and the next one goes on from there.
 */
#include "HostProcess.h"

#include "E2eBundles.h"

HostProcess::HostProcess (juce::StringArray arguments)
{
    arguments.insert (0, E2eBundles::testHost ().getFullPathName ());
    started = process.start (arguments);
}

HostProcess::~HostProcess ()
{
    if (process.isRunning ())
        process.kill ();
}

bool HostProcess::waitForLine (const juce::String& word)
{
    juce::String line;
    char c = 0;
    // Blocks until a byte arrives or the output ends; a last line without a newline is neither
    // matched nor added to the transcript.
    while (process.readProcessOutput (&c, 1) == 1)
    {
        if (c != '\n')
        {
            line += c;
            continue;
        }
        transcript << line << "\n";
        if (line.startsWith (word))
        {
            lastLine = line;
            return true;
        }
        line.clear ();
    }
    return false;
}

bool HostProcess::finish (int timeoutMs)
{
    if (!process.waitForProcessToFinish (timeoutMs))
        return false;
    transcript << process.readAllProcessOutput ();
    return process.getExitCode () == 0;
}
