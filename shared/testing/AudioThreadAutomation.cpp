/*
 * Drives a processor on a fresh thread and gathers what happened there into Counts. Each block
 * first changes plainParameter to measure the framework's own locks, then changes the other
 * parameters against that baseline, fills the buffer with a sine and calls processBlock. Both
 * counters live inside the thread's lambda, and their totals are copied out before they are
 * destroyed.
 */
#include "AudioThreadAutomation.h"

#include "AllocationCounter.h"
#include "RealtimeCallCounter.h"

#include <cmath>
#include <cstdio>
#include <thread>

bool AudioThreadAutomation::Counts::realtimeSafe () const noexcept
{
    // The baseline needs a limit of its own because extra locks are measured against it: if
    // plainParameter's change took 3 locks, others taking 3 would show no extra.
    return allocations == 0 && systemCalls == 0 && locksInBlocks == 0 && extraLocksInChanges == 0 &&
           frameworkLocksPerChange <= 2;
}

juce::String AudioThreadAutomation::Counts::summary () const
{
    return juce::String (changes) + " changes: " + juce::String (allocations) + " allocations, " +
           juce::String (systemCalls) + " system calls, " + juce::String (locksInBlocks) +
           " locks in blocks, " + juce::String (extraLocksInChanges) + " locks in changes beyond the " +
           juce::String (frameworkLocksPerChange) + " of the framework (first in \"" +
           firstParameterWithExtraLocks + "\")";
}

AudioThreadAutomation::Counts AudioThreadAutomation::run (juce::AudioProcessor& processor,
                                                          juce::AudioProcessorParameter& plainParameter,
                                                          int numBlocks, int blockSize,
                                                          const Block& processBlock)
{
    Counts counts;
    const auto& parameters = processor.getParameters ();
    // Allocated before counting starts, so the buffer's own memory is not in the total.
    juce::AudioBuffer<float> buffer (2, blockSize);
    // QUORRIN_DEBUG_RT=1 names each call where it happens.
    const bool verbose = juce::SystemStats::getEnvironmentVariable ("QUORRIN_DEBUG_RT", {}).isNotEmpty ();

    std::thread audio (
        [&]
        {
            // Started here, so the thread's own start is not counted.
            AllocationCounter allocations;
            // Its totals are per thread, so it has to be constructed on the thread being measured.
            RealtimeCallCounter calls;
            auto change = [&] (juce::AudioProcessorParameter& p, float value)
            {
                const long before = calls.locks ();
                const long callsBefore = calls.systemCalls ();
                p.setValueNotifyingHost (value);
                if (verbose && calls.systemCalls () != callsBefore)
                    std::fprintf (stderr, "system call in a change of %s\n", p.getName (64).toRawUTF8 ());
                return calls.locks () - before;
            };

            for (int b = 0; b < numBlocks; ++b)
            {
                // The value flips between 1 and 0 so that it differs from the previous block's;
                // the baseline is measured anew in each block.
                counts.frameworkLocksPerChange = change (plainParameter, b % 2 == 0 ? 1.0f : 0.0f);

                // Each value is the fractional part of a product: for i = 0, block 0 gives
                // 1.236068, so 0.236068, and block 1 gives 0.472136.
                for (int i = 0; i < parameters.size (); ++i)
                {
                    auto* p = parameters[i];
                    if (p == &plainParameter)
                        continue;
                    // Every step of a choice or switch is visited within a few blocks.
                    const auto value = (float) std::fmod (0.618034 * (b + 1) * (i + 2), 1.0);
                    // A change that leaves the real value as it was notifies no tree listener
                    // and takes one lock fewer.
                    const long extra = change (*p, value) - counts.frameworkLocksPerChange;
                    if (verbose && extra > 0)
                        std::fprintf (stderr, "block %d, %s: %ld locks above the framework's %ld\n", b,
                                      p->getName (64).toRawUTF8 (), extra, counts.frameworkLocksPerChange);
                    // getName may allocate while counting, but extra > 0 already makes
                    // realtimeSafe false.
                    if (extra > 0 && counts.firstParameterWithExtraLocks.isEmpty ())
                        counts.firstParameterWithExtraLocks = p->getName (64);
                    // A change with 1 lock against a baseline of 2 gives -1; clamping to 0 keeps
                    // it from hiding another change's extra lock.
                    counts.extraLocksInChanges += std::max (0L, extra);
                    ++counts.changes;
                }

                // The phase runs on from block to block (with 64 samples, block 1 starts at 0.64),
                // and channel 1 is one radian ahead.
                for (int ch = 0; ch < buffer.getNumChannels (); ++ch)
                    for (int s = 0; s < blockSize; ++s)
                        buffer.setSample (ch, s, 0.5f * (float) std::sin (0.01 * (b * blockSize + s) + ch));

                const long locksBefore = calls.locks ();
                const long callsBefore = calls.systemCalls ();
                processBlock (buffer, b);
                if (verbose && calls.systemCalls () != callsBefore)
                    std::fprintf (stderr, "system call in block %d\n", b);
                counts.locksInBlocks += calls.locks () - locksBefore;
            }
            counts.systemCalls = calls.systemCalls ();
            counts.allocations = allocations.count ();
        });
    // Must come before the return: the thread writes counts and uses the other locals by
    // reference.
    audio.join ();
    return counts;
}
