#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Automates every parameter of a prepared processor from a thread of its own, as a host's
    audio thread does, between blocks that thread processes, and counts what that thread
    did: allocations (process-wide while it runs, through AllocationCounter), lock acquisitions and
    system calls (through RealtimeCallCounter).

    A parameter change through the framework notifies its listeners under the framework's
    own two listener locks, whatever the plug-in does; that many locks are taken by a change
    of `plainParameter`, which has no listener of the plug-in, and every other parameter's
    change is measured against it.

    [test thread] run.
*/
class AudioThreadAutomation
{
public:
    struct Counts
    {
        long allocations = 0;
        long locksInBlocks = 0;
        long systemCalls = 0;
        long frameworkLocksPerChange = 0;
        /** Locks above the framework's own, summed over every change of every parameter. */
        long extraLocksInChanges = 0;
        juce::String firstParameterWithExtraLocks;
        int changes = 0;

        /** No allocation, no system call, no lock in a block, and no lock in a change
            beyond the framework's own (at most two). */
        bool realtimeSafe () const noexcept;
        /** Every count, for a failure message. */
        juce::String summary () const;
    };

    using Block = std::function<void (juce::AudioBuffer<float>&, int blockIndex)>;

    static Counts run (juce::AudioProcessor& processor, juce::AudioProcessorParameter& plainParameter,
                       int numBlocks, int blockSize, const Block& processBlock);
};
