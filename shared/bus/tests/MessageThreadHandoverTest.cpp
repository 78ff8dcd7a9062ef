#include "MessageThreadHandover.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's Linux message queue: one message at a time, without a modal loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

#include <thread>
#include <vector>

TEST (MessageThreadHandover, WorkFromAnotherThreadWaitsForTheMessageThreadAndCoalesces)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::uint32_t> runs;
    MessageThreadHandover handover{[&] (std::uint32_t bits) { runs.push_back (bits); }};

    std::thread audio (
        [&]
        {
            handover.post (1);
            handover.post (4);
            handover.post (1);
        });
    audio.join ();
    EXPECT_TRUE (runs.empty ()) << "nothing runs on the posting thread";
    EXPECT_EQ (handover.pendingBits (), 5u);

    handover.runPending ();
    handover.runPending ();
    EXPECT_EQ (runs, std::vector<std::uint32_t> ({5u})) << "one run with every bit, then none";

    // On the message thread the work runs at once.
    handover.post (2);
    EXPECT_EQ (runs, std::vector<std::uint32_t> ({5u, 2u}));

    // Stopped (teardown): nothing is taken any more.
    handover.stop ();
    std::thread late ([&] { handover.post (8); });
    late.join ();
    handover.runPending ();
    EXPECT_EQ (runs.size (), 2u);
}

TEST (MessageThreadHandover, TheTimerPicksTheWorkUp)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::atomic<int> done{0};
    MessageThreadHandover handover{[&] (std::uint32_t) { done.fetch_add (1); }, 5};

    std::thread audio ([&] { handover.post (1); });
    audio.join ();
    // Messages are dispatched until the tick has run the work (bounded).
    const auto deadline = juce::Time::getMillisecondCounter () + 5000;
    while (done.load () == 0 && juce::Time::getMillisecondCounter () < deadline)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::yield ();
    EXPECT_EQ (done.load (), 1);
}
