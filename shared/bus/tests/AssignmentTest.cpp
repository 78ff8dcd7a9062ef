/*
 * Checks how an instance picks its number from 1 to 4 out of a counter in shared memory, and how
 * that number reaches a choice parameter as index number - 1. The tests set or read the raw
 * counter through a second mapping of the same named object, while BusAssignmentManager works on
 * it from its own side. The first tests stay in one process; the last starts peers that share the
 * counters through a common object name prefix. OwnSharedObjects comes first in each test, so it
 * is destroyed after the mappings made under it.
 */
#include "BusAssignmentManager.h"
#include "CoordinationPeerProcess.h"
#include "CoordinationTestProcessor.h"
#include "CoordinationTestSupport.h"
#include "OwnSharedObjects.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Converts the normalised value back to the choice's index; rounding absorbs float error from the
// 0 to 1 conversion.
int choiceIndex (juce::RangedAudioParameter& p)
{
    return juce::roundToInt (p.convertFrom0to1 (p.getValue ()));
}

// Maps the named counter as one 4-byte atomic integer, so a test can preset it and see what the
// manager leaves there. Check shm.base before calling value (), which dereferences it.
struct CounterView
{
    explicit CounterView (const char* name)
        : shm (name, 4)
    {
    }
    std::atomic<std::int32_t>& value () { return *static_cast<std::atomic<std::int32_t>*> (shm.base); }
    QWSharedMemory shm;
};
} // namespace

TEST (Assignment, NextNumberComesFromTheCounterAndIsSetWithAGesture)
{
    struct Row
    {
        std::int32_t counterBefore;
        int number; // -1: outside 1..4, parameter untouched
        std::int32_t counterAfter;
    };

    constexpr auto maxInt = std::numeric_limits<std::int32_t>::max ();
    constexpr auto minInt = std::numeric_limits<std::int32_t>::min ();

    // The number is the old counter's remainder by 4, plus 1, and the counter moves on by one,
    // going back to 0 once it reaches 4 or more. For 101 the remainder 1 gives number 2, and 102
    // becomes 0. For -5 the remainder is -1, which gives 0, outside the range, yet the counter
    // still moves to -4.
    const Row rows[] = {
        {0, 1, 1},
        {1, 2, 2},
        {2, 3, 3},
        {3, 4, 0},
        {4, 1, 0},    // another instance's increment not yet reset
        {101, 2, 0},  // foreign value far above: reset
        {-5, -1, -4}, // foreign negative value: no number this time
        {-1, -1, 0},
        {maxInt, 4, minInt}, // wraps without overflow
        {minInt, 1, minInt + 1},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.counterBefore);
        OwnSharedObjects objects;
        CounterView counter ("tvelmar3_RecAssignment");
        ASSERT_NE (counter.shm.base, nullptr);
        // Must be set before assignNext, which takes its number from this value.
        counter.value () = row.counterBefore;

        CoordinationTestProcessor processor;
        auto& choice = processor.parameter ("receiver");
        // Index 2 is what the rows without a number must still show afterwards.
        choice.setValueNotifyingHost (choice.convertTo0to1 (2.0f));
        // Cleared after the setup so that the counts below belong to assignNext alone.
        processor.hostEvents.gestureBegins = 0;
        processor.hostEvents.gestureEnds = 0;

        BusAssignmentManager numbering ("tvelmar3_RecAssignment");
        numbering.assignNext (choice);

        EXPECT_EQ (counter.value ().load (), row.counterAfter);

        if (row.number > 0)
        {
            EXPECT_EQ (numbering.assigned, row.number);
            EXPECT_EQ (choiceIndex (choice), row.number - 1);
            EXPECT_EQ (processor.hostEvents.gestureBegins.load (), 1);
            EXPECT_EQ (processor.hostEvents.gestureEnds.load (), 1);
        }
        else
        {
            EXPECT_LT (numbering.assigned, 1);
            EXPECT_EQ (choiceIndex (choice), 2);
            EXPECT_EQ (processor.hostEvents.gestureBegins.load (), 0);
        }
    }
}

TEST (Assignment, AnInstanceTakesOneNumberOnlyAndAChoiceMovesTheCounterOn)
{
    OwnSharedObjects objects;
    CoordinationTestProcessor processor;
    auto& choice = processor.parameter ("bus");

    BusAssignmentManager numbering ("tvelmar3_BusAssignment");
    CounterView counter ("tvelmar3_BusAssignment");
    numbering.assignNext (choice);
    // The second call must change nothing: a repeated increment would leave the counter at 2.
    numbering.assignNext (choice);
    EXPECT_EQ (numbering.assigned, 1);
    EXPECT_EQ (counter.value ().load (), 1);

    struct Row
    {
        int index;
        std::int32_t counterAfter;
    };

    // A choice stores its number as the next counter value, with 4 stored as 0: index 2 is number
    // 3 and leaves 3, index 3 is number 4 and leaves 0. An instance that already has a number
    // takes the new one.
    for (const auto row : {Row{2, 3}, Row{3, 0}, Row{0, 1}, Row{1, 2}})
    {
        numbering.noteChoice (row.index);
        EXPECT_EQ (numbering.assigned, row.index + 1);
        EXPECT_EQ (counter.value ().load (), row.counterAfter);
    }

    // The receivers' counter is a different object.
    CounterView receivers ("tvelmar3_RecAssignment");
    EXPECT_EQ (receivers.value ().load (), 0);
}

TEST (Assignment, MissingOrShortCounterLeavesTheParameterAlone)
{
    OwnSharedObjects objects;
    // Created before the manager and kept alive, so the manager finds an object of 2 bytes where
    // the counter needs 4.
    QWSharedMemory shortObject ("tvelmar3_RecAssignment", 2);
    ASSERT_EQ (shortObject.size, 2);

    CoordinationTestProcessor processor;
    auto& choice = processor.parameter ("receiver");
    choice.setValueNotifyingHost (choice.convertTo0to1 (3.0f));

    BusAssignmentManager numbering ("tvelmar3_RecAssignment");
    EXPECT_EQ (numbering.counter, nullptr);
    numbering.assignNext (choice);
    numbering.noteChoice (1);

    EXPECT_EQ (numbering.assigned, -1);
    EXPECT_EQ (choiceIndex (choice), 3);
    // Without a counter, noteChoice (1) must not write its number 2 into the short object either.
    EXPECT_EQ (static_cast<const unsigned char*> (shortObject.base)[0], 0);
}

// Instances in separate processes number themselves from the shared counters.
TEST (AssignmentAcrossProcesses, InstancesNumberThemselvesInCreationOrder)
{
    OwnSharedObjects objects;
    std::vector<std::unique_ptr<coordination_test::PeerProcess>> peers;

    for (int i = 0; i < 6; ++i)
        peers.push_back (std::make_unique<coordination_test::PeerProcess> (objects.prefix));

    // Receivers and sends count separately: four receivers bring their counter round to 0, while
    // two sends leave theirs at 2.
    EXPECT_EQ (peers[0]->callInt ("assign receiver"), 1);
    EXPECT_EQ (peers[0]->callInt ("assign send"), 1);
    EXPECT_EQ (peers[1]->callInt ("assign receiver"), 2);
    EXPECT_EQ (peers[2]->callInt ("assign receiver"), 3);
    EXPECT_EQ (peers[2]->callInt ("assign send"), 2);
    EXPECT_EQ (peers[3]->callInt ("assign receiver"), 4);

    CounterView receivers ("tvelmar3_RecAssignment");
    CounterView sends ("tvelmar3_BusAssignment");
    EXPECT_EQ (receivers.value ().load (), 0);
    EXPECT_EQ (sends.value ().load (), 2);

    EXPECT_EQ (peers[4]->callInt ("assign receiver"), 1);

    // A user's choice restarts the sequence after the chosen number.
    ASSERT_EQ (peers[2]->call ("choose send 2"), "ok");
    // The peer's argument is an index, so "choose send 2" means number 3, and the next new send
    // gets 4.
    EXPECT_EQ (sends.value ().load (), 3);
    EXPECT_EQ (peers[5]->callInt ("assign send"), 4);
    ASSERT_EQ (peers[5]->call ("choose send 3"), "ok");
    EXPECT_EQ (peers[4]->callInt ("assign send"), 1);

    ASSERT_EQ (peers[0]->call ("choose receiver 1"), "ok");
    EXPECT_EQ (peers[5]->callInt ("assign receiver"), 3);

    // Numbers outlive the processes that took them.
    peers.clear ();
    coordination_test::PeerProcess late (objects.prefix);
    // The choice of receiver 2 set the counter to 2 and the next peer took 3, so the late one
    // finds 3 and gets 4.
    EXPECT_EQ (late.callInt ("assign receiver"), 4);
}
