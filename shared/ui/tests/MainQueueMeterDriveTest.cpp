/*
 * Checks the drive's start, stop and destruction by running the real message queue by hand. The
 * tests that expect ticks set up their drives first, pump until a counter or flag reaches its
 * goal, and then compare the counters. To show that something stays silent, a second drive acts as
 * witness: its ticks prove that the queue was still being served.
 */
#include "MainQueueMeterDrive.h"
#include "FakeArtwork.h"

#include <gtest/gtest.h>

#include <memory>

using ui_test::pumpUntil;

TEST (MainQueueMeterDrive, TicksOnTheMessageThreadAndARestartKeepsOnlyTheLatestCallback)
{
    MainQueueMeterDrive drive;
    int first = 0;
    int second = 0;
    bool onMessageThread = true;

    // Replaced before any message is dispatched, so this callback must not run even once.
    drive.start (60.0, [&] { ++first; });
    drive.start (60.0,
                 [&]
                 {
                     ++second;
                     onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread ();
                 });
    EXPECT_TRUE (drive.isRunning ());

    ASSERT_TRUE (pumpUntil ([&] { return second >= 3; }));
    EXPECT_EQ (first, 0);
    EXPECT_TRUE (onMessageThread);
}

TEST (MainQueueMeterDrive, NoTickAfterStopReturns)
{
    MainQueueMeterDrive stopped;
    MainQueueMeterDrive witness;
    int stoppedTicks = 0;
    int witnessTicks = 0;

    stopped.start (60.0, [&] { ++stoppedTicks; });
    witness.start (60.0, [&] { ++witnessTicks; });
    // Wait for a tick first, so that stop acts on a drive that is known to be running.
    ASSERT_TRUE (pumpUntil ([&] { return stoppedTicks >= 1; }));

    stopped.stop ();
    EXPECT_FALSE (stopped.isRunning ());
    const int atStop = stoppedTicks;
    // Ticks of the other drive prove the queue kept running, messages already posted included.
    ASSERT_TRUE (pumpUntil ([&] { return witnessTicks >= 5; }));
    EXPECT_EQ (stoppedTicks, atStop);
}

TEST (MainQueueMeterDrive, CanBeStoppedOrDestroyedFromATickWhileAnotherIsPending)
{
    // A tick that ends its own drive (an editor closing from its tick), and a drive
    // destroyed while its own tick message may already be queued.
    auto victim = std::make_unique<MainQueueMeterDrive> ();
    MainQueueMeterDrive killer;
    int victimTicks = 0;
    bool destroyed = false;

    victim->start (1000.0, [&] { ++victimTicks; });
    killer.start (1000.0,
                  [&]
                  {
                      // The victim must have ticked at least once, and the flag keeps the reset
                      // from running twice should another tick of the killer follow.
                      if (victimTicks > 0 && !destroyed)
                      {
                          victim.reset ();
                          destroyed = true;
                          killer.stop ();
                      }
                  });
    ASSERT_TRUE (pumpUntil ([&] { return destroyed; }));
    const int atDestruction = victimTicks;

    MainQueueMeterDrive witness;
    int witnessTicks = 0;
    witness.start (1000.0, [&] { ++witnessTicks; });
    ASSERT_TRUE (pumpUntil ([&] { return witnessTicks >= 5; }));
    EXPECT_EQ (victimTicks, atDestruction);
    EXPECT_FALSE (killer.isRunning ());
}

TEST (MainQueueMeterDrive, AnUnusableRateLeavesItStaticAndOffscreenMarksAreHarmless)
{
    MainQueueMeterDrive drive;
    drive.start (0.0, [] {});
    EXPECT_FALSE (drive.isRunning ());
    drive.start (std::numeric_limits<double>::quiet_NaN (), [] {});
    EXPECT_FALSE (drive.isRunning ());

    juce::Component offscreen;
    // Never added to the desktop, so it has no window behind it; both calls just have to return.
    offscreen.setSize (10, 10);
    MainQueueMeterDrive::markDirtyNow (offscreen);
    MainQueueMeterDrive::flushPendingRepaints (offscreen);
}
