#include "CoordinationPeerProcess.h"
#include "CoordinationTestSupport.h"
#include "OwnSharedObjects.h"
#include "ParamSyncTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using coordination_test::FakeWallClock;

namespace
{
using coordination_test::kStart;

template <int N>
struct RecordView
{
    explicit RecordView (const char* objectName)
        : shm (objectName, (int) sizeof (ParamSyncRecord<N>))
    {
    }
    ParamSyncRecord<N>& operator* () const { return *static_cast<ParamSyncRecord<N>*> (shm.base); }
    ParamSyncRecord<N>* operator->() const { return static_cast<ParamSyncRecord<N>*> (shm.base); }
    QWSharedMemory shm;
};

using RecordII = RecordView<9>;
using RecordI = RecordView<5>;

// Two playing Receivers II with sync on, both active at kStart.
class ParamSync : public ::testing::Test
{
protected:
    OwnSharedObjects objects;
    FakeWallClock clock{kStart};
    RecordII record{"tvelmar3_ParamSyncII_v2"};
    ParamSyncReceiver a, b;

    void SetUp () override
    {
        ASSERT_TRUE (a.sync.hasRecord ());
        a.play ();
        b.play ();
        a.sync.applyTick ();
        b.sync.applyTick ();
        a.sync.applyTick (); // now a has seen b's activity too
        a.processor.hostEvents.gestureBegins = 0;
        b.processor.hostEvents.gestureBegins = 0;
    }
};
} // namespace

TEST_F (ParamSync, ChangeIsPublishedAndAppliedByTheOtherAtItsNextTick)
{
    EXPECT_TRUE (a.sync.isJoined ());

    a.set ("attack", 42.0f);
    a.set ("lookahead", 3.0f);

    EXPECT_EQ (record->seq.load (), 4);
    EXPECT_EQ (record->publisherId.load (), a.sync.getInstanceId ());
    EXPECT_EQ (record->publisherActiveMs.load (), kStart);
    EXPECT_EQ (record->publishTimeMs.load (), kStart);
    EXPECT_FLOAT_EQ (record->values[0].load (), 42.0f);
    EXPECT_FLOAT_EQ (record->values[1].load (), a.value ("release"));
    EXPECT_FLOAT_EQ (record->values[5].load (), a.value ("carve_freq"));
    EXPECT_FLOAT_EQ (record->values[8].load (), 3.0f);
    EXPECT_EQ (a.sync.getLastSeq (), 4);

    EXPECT_NE (b.value ("attack"), 42.0f);
    b.sync.applyTick ();

    EXPECT_FLOAT_EQ (b.value ("attack"), 42.0f);
    EXPECT_FLOAT_EQ (b.value ("lookahead"), 3.0f);
    EXPECT_EQ (b.processor.hostEvents.gestureBegins.load (), 2); // only the two changed values
    EXPECT_EQ (b.processor.hostEvents.gestureEnds.load (), 2);
    EXPECT_EQ (b.sync.getLastSeq (), 4);
    EXPECT_EQ (record->seq.load (), 4); // the receiving side did not publish back

    a.sync.applyTick (); // its own record
    EXPECT_EQ (a.processor.hostEvents.gestureBegins.load (), 0);

    b.set ("release", 700.0f); // and back the other way
    a.sync.applyTick ();
    EXPECT_FLOAT_EQ (a.value ("release"), 700.0f);
    EXPECT_FLOAT_EQ (a.value ("attack"), 42.0f);
}

TEST_F (ParamSync, RecordsAreExchangedOnlyBetweenActivityWithin2000Ms)
{
    for (const std::int64_t offset : {0, 2000, -2000, 2001, -2001, 60000})
    {
        SCOPED_TRACE (offset);
        const bool applies = std::abs (offset) <= 2000;

        FakeWallClock::set (kStart + 100'000);
        b.play ();
        b.sync.applyTick (); // b active at kStart + 100000

        FakeWallClock::set (kStart + 100'000 + offset);
        a.play ();
        const auto before = b.value ("amount");
        const auto first = before < 20.0f ? 30.0f : 10.0f;
        a.set ("amount", first);
        ASSERT_EQ (record->publisherActiveMs.load (), kStart + 100'000 + offset);

        b.sync.applyTick ();
        EXPECT_EQ (b.value ("amount") != before, applies);
        EXPECT_EQ (b.sync.getLastSeq (), record->seq.load ()); // seen either way

        a.set ("amount", first + 2.0f); // not active again: published with the same activity time
        b.sync.applyTick ();
        EXPECT_EQ (b.value ("amount") == first + 2.0f, applies);
    }
}

TEST_F (ParamSync, NothingIsExchangedOutsideTheRules)
{
    struct Row
    {
        const char* name;
        std::function<void (ParamSyncReceiver& publisher, ParamSyncReceiver& reader)> arrange;
        const char* changedId;
        bool published, applied;
    };

    const Row rows[] = {
        {"baseline", [] (auto&, auto&) {}, "attack", true, true},
        {"publisher idle since enabling",
         [] (auto& p, auto&)
         {
             p.sync.setEnabled (false);
             p.sync.setEnabled (true);
         },
         "attack", false, false},
        {"reader idle since enabling",
         [] (auto&, auto& r)
         {
             r.sync.setEnabled (false);
             r.sync.setEnabled (true);
         },
         "attack", true, false},
        {"publisher offline", [] (auto& p, auto&) { p.sync.setNonRealtime (true); }, "attack", false, false},
        {"reader offline", [] (auto&, auto& r) { r.sync.setNonRealtime (true); }, "attack", true, false},
        {"reader disabled", [] (auto&, auto& r) { r.sync.setEnabled (false); }, "attack", true, false},
        {"publisher disabled", [] (auto& p, auto&) { p.sync.setEnabled (false); }, "attack", false, false},
        {"bypass", [] (auto&, auto&) {}, "bypass", false, false},
        {"receiver", [] (auto&, auto&) {}, "receiver", false, false},
        {"meter_source", [] (auto&, auto&) {}, "meter_source", false, false},
        {"sync_enabled", [] (auto&, auto&) {}, "sync_enabled", false, false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ParamSyncReceiver publisher, reader;
        publisher.play ();
        reader.play ();
        reader.sync.applyTick ();
        row.arrange (publisher, reader);

        const auto seqBefore = record->seq.load ();
        const auto attackBefore = reader.value ("attack");

        if (std::string (row.changedId) == "attack")
        {
            publisher.set ("attack", 77.0f);
        }
        else
        {
            auto& changed = publisher.processor.parameter (row.changedId);
            changed.setValueNotifyingHost (changed.getValue () < 0.5f ? 1.0f : 0.0f);
        }

        EXPECT_EQ (record->seq.load () != seqBefore, row.published);
        reader.sync.applyTick ();
        EXPECT_EQ (reader.value ("attack") == 77.0f, row.applied);
        EXPECT_EQ (reader.value ("attack") == attackBefore, !row.applied);
    }
}

TEST_F (ParamSync, EnablingMarksTheCurrentRecordAsSeen)
{
    a.set ("attack", 55.0f);

    ParamSyncReceiver late (coordination_test::receiverIISync (), false);
    late.play ();
    late.sync.setEnabled (true);
    EXPECT_EQ (late.sync.getLastSeq (), record->seq.load ());
    EXPECT_FALSE (late.sync.isJoined ());

    late.play ();
    late.sync.applyTick ();
    EXPECT_TRUE (late.sync.isJoined ());
    EXPECT_NE (late.value ("attack"), 55.0f);

    a.set ("attack", 66.0f); // published after enabling: applied
    late.sync.applyTick ();
    EXPECT_FLOAT_EQ (late.value ("attack"), 66.0f);

    late.sync.setEnabled (false);
    EXPECT_TRUE (late.sync.isJoined ()); // kept when switched off
}

TEST_F (ParamSync, ValuesWithin0001NormalisedCauseNoChange)
{
    struct Row
    {
        float attackDeltaMs; // attack's range is 1000 ms wide: 1 ms = 0.001 normalised
        bool changes;
    };

    for (const auto row :
         {Row{0.0f, false}, Row{0.9f, false}, Row{-0.9f, false}, Row{1.2f, true}, Row{-1.2f, true}})
    {
        SCOPED_TRACE (row.attackDeltaMs);
        b.set ("attack", 500.0f);
        b.processor.hostEvents.gestureBegins = 0;
        b.processor.hostEvents.valueChanges = 0;

        a.set ("attack", 500.0f + row.attackDeltaMs);
        a.set ("release", a.value ("release") + 100.0f);
        b.sync.applyTick ();

        EXPECT_EQ (b.value ("attack") != 500.0f, row.changes);
        EXPECT_EQ (b.processor.hostEvents.gestureBegins.load (), row.changes ? 2 : 1);
        EXPECT_EQ (b.processor.hostEvents.valueChanges.load (), row.changes ? 2 : 1);
        EXPECT_FLOAT_EQ (b.value ("release"), a.value ("release"));
        a.set ("release", 0.0f);
        b.sync.applyTick ();
    }
}

// What another process leaves in the record may be anything; the reader takes what is sound
// and never lets a non-finite value into a parameter.
TEST_F (ParamSync, ForeignRecordContentsAreHandledSafely)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN ();
    constexpr float inf = std::numeric_limits<float>::infinity ();
    constexpr auto minMs = std::numeric_limits<std::int64_t>::min ();
    constexpr auto maxMs = std::numeric_limits<std::int64_t>::max ();
    constexpr std::uint32_t foreignId = 0xBADC0DE;

    struct Row
    {
        const char* name;
        std::int32_t seq;
        std::uint32_t publisherId; // 0: b's own id
        std::int64_t activeMs;
        float attack, lookahead;
        bool applied;                      // the control value (release) is taken
        float attackAfter, lookaheadAfter; // NaN: unchanged
        bool seen;
    };

    const Row rows[] = {
        {"sound record", 8, foreignId, kStart, 20.0f, 2.0f, true, 20.0f, 2.0f, true},
        {"odd seq", 9, foreignId, kStart, 20.0f, 2.0f, false, nan, nan, false},
        {"negative even seq", -100, foreignId, kStart, 20.0f, 2.0f, true, 20.0f, 2.0f, true},
        {"NaN values are skipped", 12, foreignId, kStart, nan, nan, true, nan, nan, true},
        {"infinite values clamp", 14, foreignId, kStart, inf, -inf, true, 1000.0f, 0.0f, true},
        {"out of range values clamp", 16, foreignId, kStart, -1.0e30f, 99.0f, true, 0.0f, 5.0f, true},
        {"fractional choice", 18, foreignId, kStart, 30.0f, 3.4f, true, 30.0f, 3.0f, true},
        {"own id", 20, 0, kStart, 20.0f, 2.0f, false, nan, nan, true},
        {"never active", 22, foreignId, 0, 20.0f, 2.0f, false, nan, nan, true},
        {"activity at the bottom of time", 24, foreignId, minMs, 20.0f, 2.0f, false, nan, nan, true},
        {"activity at the top of time", 26, foreignId, maxMs, 20.0f, 2.0f, false, nan, nan, true},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        b.set ("attack", 100.0f);
        b.set ("lookahead", 1.0f);
        b.set ("release", 300.0f);
        const auto lastSeqBefore = b.sync.getLastSeq ();

        record->seq = row.seq;
        record->publisherId = row.publisherId == 0 ? b.sync.getInstanceId () : row.publisherId;
        record->publisherActiveMs = row.activeMs;
        const float values[9] = {row.attack, 600.0f, nan, -inf, 7.0f, nan, 12.0f, inf, row.lookahead};
        for (int i = 0; i < 9; ++i)
            record->values[i] = values[i];

        b.sync.applyTick ();

        EXPECT_EQ (b.value ("release") == 600.0f, row.applied);
        EXPECT_FLOAT_EQ (b.value ("attack"), std::isnan (row.attackAfter) ? 100.0f : row.attackAfter);
        EXPECT_FLOAT_EQ (b.value ("lookahead"), std::isnan (row.lookaheadAfter) ? 1.0f : row.lookaheadAfter);
        EXPECT_EQ (b.sync.getLastSeq (), row.seen ? row.seq : lastSeqBefore);

        for (auto* p : b.processor.getParameters ())
            EXPECT_TRUE (std::isfinite (p->getValue ()) && p->getValue () >= 0.0f && p->getValue () <= 1.0f)
                << p->getName (64);

        record->seq = 0;
        b.sync.applyTick ();
    }
}

TEST_F (ParamSync, PublisherGivesUpOnASequenceThatStaysOddAndWrapsAtTheTop)
{
    record->seq = 41; // a publisher died while writing
    a.set ("attack", 99.0f);
    EXPECT_EQ (record->seq.load (), 41);
    EXPECT_EQ (record->values[0].load (), 0.0f);
    b.sync.applyTick ();
    EXPECT_NE (b.value ("attack"), 99.0f);

    record->seq = std::numeric_limits<std::int32_t>::max () - 1;
    a.set ("attack", 98.0f);
    EXPECT_EQ (record->seq.load (), std::numeric_limits<std::int32_t>::min ());
    b.sync.applyTick ();
    EXPECT_FLOAT_EQ (b.value ("attack"), 98.0f);

    a.set ("attack", 90.0f);
    EXPECT_EQ (record->seq.load (), std::numeric_limits<std::int32_t>::min () + 2);
    b.sync.applyTick ();
    EXPECT_FLOAT_EQ (b.value ("attack"), 90.0f);
}

namespace
{
using Edition = ParamSyncEdition;

// A beacon stamp as the record's last word holds it: the tag above the activity time in
// 100 ms units of the wall clock, modulo 2^16.
std::uint32_t stampOf (std::uint16_t tag, std::int64_t activeMs)
{
    return ((std::uint32_t) tag << 16) | (std::uint32_t) ((activeMs / 100) & 0xffff);
}

std::atomic<std::uint32_t>& beaconOf (QWSharedMemory& record, const Edition& edition)
{
    return *edition.fieldsOf (record.base).beacon;
}

// Whatever stands beside the Receiver under test: its 500 ms tick at a wall-clock time, and,
// where it can be asked, whether it shows the joined look.
struct Other
{
    std::function<void (std::int64_t nowMs)> tick;
    std::function<bool ()> joined; // null: nothing to ask
};

using MakeOther = std::function<Other (ParamSyncReceiver& own, const juce::String& objectPrefix)>;

// Another Receiver in this process, playing at every tick unless it stopped 3 s before.
MakeOther receiverBeside (const Edition& edition, bool syncOn = true, bool offline = false,
                          bool stopped = false)
{
    return [&edition, syncOn, offline, stopped] (ParamSyncReceiver&, const juce::String&)
    {
        auto r = std::make_shared<ParamSyncReceiver> (edition, syncOn);
        r->sync.setNonRealtime (offline);

        if (stopped)
        {
            FakeWallClock::set (kStart - 3000);
            r->play ();
            r->sync.applyTick ();
            FakeWallClock::set (kStart);
        }

        return Other{[r, stopped] (std::int64_t)
                     {
                         if (!stopped)
                             r->play ();
                         r->sync.applyTick ();
                     },
                     [r] { return r->sync.isJoined (); }};
    };
}

// A stamp written into the word by hand before each tick, as a Receiver elsewhere would:
// behindMs before the tick, under another tag than the Receiver's, or its own.
MakeOther stampByHand (std::int64_t behindMs, bool ownTag = false, bool noTag = false)
{
    return [=] (ParamSyncReceiver& own, const juce::String&)
    {
        auto record = std::make_shared<QWSharedMemory> ("tvelmar3_ParamSyncII_v2", 64);
        const auto mine = ParamSyncBeacon::tagOf (own.sync.getInstanceId ());
        const std::uint16_t tag = ownTag ? mine : noTag ? 0 : (mine == 0x5a5a ? 0x1234 : 0x5a5a);

        return Other{[record, tag, behindMs] (std::int64_t nowMs)
                     {
                         beaconOf (*record, coordination_test::receiverIISync ())
                             .store (stampOf (tag, nowMs - behindMs), std::memory_order_relaxed);
                     },
                     nullptr};
    };
}

// A Receiver II with sync on in a process of its own.
Other peerProcess (ParamSyncReceiver&, const juce::String& objectPrefix)
{
    auto peer = std::make_shared<coordination_test::PeerProcess> (objectPrefix);
    EXPECT_NE (peer->call ("sync II"), "error");

    return Other{[peer] (std::int64_t nowMs)
                 {
                     peer->call ("clock " + std::to_string (nowMs));
                     peer->call ("syncblock");
                     peer->call ("tick");
                 },
                 [peer] { return peer->call ("joined") == "1"; }};
}
} // namespace

// The joined look: the record's last word, the beacon, holds a recent stamp of another
// Receiver of the same edition that plays with sync on, in this process or another. A lone
// Receiver is never joined, however long it plays, nor one beside a Receiver that cannot take
// its changes.
TEST (ParamSyncJoined, OnlyWhileTheBeaconShowsAnotherReceiverOfTheEditionInStep)
{
    const auto& II = coordination_test::receiverIISync ();
    const auto& I = coordination_test::receiverISync ();

    struct Row
    {
        const char* name;
        const Edition& own;
        MakeOther other; // null: none
        bool joined;
    };
    const Row rows[] = {
        {"alone", II, nullptr, false},
        {"beside another in this process", II, receiverBeside (II), true},
        {"beside another in a process of its own", II, peerProcess, true},
        {"a stamp from another process, written by hand", II, stampByHand (0), true},
        {"a stamp 2000 ms behind", II, stampByHand (2000), true},
        {"a stale stamp, 2200 ms behind", II, stampByHand (2200), false},
        {"its own stamp only", II, stampByHand (0, true), false},
        {"a word without a tag", II, stampByHand (0, false, true), false},
        {"beside one with sync off", II, receiverBeside (II, false), false},
        {"beside one rendering offline", II, receiverBeside (II, true, true), false},
        {"beside one that stopped playing", II, receiverBeside (II, true, false, true), false},
        {"beside a first-edition one", II, receiverBeside (I), false},
        {"two first-edition ones", I, receiverBeside (I), true},
        {"a first-edition one beside a Receiver II", I, receiverBeside (II), false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        OwnSharedObjects objects;
        FakeWallClock clock (kStart);
        ParamSyncReceiver own (row.own);
        ASSERT_TRUE (own.sync.hasRecord ());
        const auto other = row.other != nullptr ? row.other (own, objects.prefix) : Other{};

        for (int tick = 0; tick < 4; ++tick)
        {
            const auto now = kStart + 500 * tick;
            FakeWallClock::set (now);
            if (other.tick != nullptr)
                other.tick (now);
            own.play ();
            own.sync.applyTick ();
        }

        EXPECT_EQ (own.sync.isJoined (), row.joined);
        if (other.joined != nullptr)
        {
            EXPECT_EQ (other.joined (), row.joined) << "the other";
        }
    }
}

// The stamp a Receiver leaves in its edition's record, which other processes and other builds
// read: outside the sequence lock, so ticking alone publishes nothing.
TEST (ParamSyncJoined, StampIsTheTagAboveTheActivityTimeInTheRecordsLastWord)
{
    OwnSharedObjects objects;
    FakeWallClock clock (kStart + 1234);
    RecordII recordII ("tvelmar3_ParamSyncII_v2");
    RecordI recordI ("tvelmar3_ParamSync_v4");
    ParamSyncReceiver second, first (coordination_test::receiverISync ());

    for (auto* r : {&second, &first})
    {
        r->play ();
        r->sync.applyTick ();
    }

    const auto tagOf = [] (ParamSyncReceiver& r) { return ParamSyncBeacon::tagOf (r.sync.getInstanceId ()); };
    const auto word = [] (QWSharedMemory& shm, std::size_t offset) {
        return reinterpret_cast<std::atomic<std::uint32_t>*> (static_cast<char*> (shm.base) + offset)
            ->load ();
    };

    EXPECT_EQ (word (recordII.shm, 60), stampOf (tagOf (second), kStart + 1234));
    EXPECT_EQ (word (recordI.shm, 44), stampOf (tagOf (first), kStart + 1234));
    EXPECT_EQ (recordII->seq.load (), 0);
    EXPECT_EQ (recordI->seq.load (), 0);

    for (const std::uint32_t id : {0u, 0x10001u, 0xffffffffu, 0x12345678u})
        EXPECT_NE (ParamSyncBeacon::tagOf (id), 0) << id;
}

// Another Receiver counts until its last stamp is out of step with this one's activity: it
// keeps counting through ticks that find this one's own stamp (the ticks of two processes
// need not alternate), and once it is gone the look turns plain a little over 2 s later.
TEST (ParamSyncJoined, AnotherCountsUntilItsLastStampIsOutOfStep)
{
    OwnSharedObjects objects;
    FakeWallClock clock (kStart);
    ParamSyncReceiver own;
    auto other = std::make_unique<ParamSyncReceiver> ();
    const auto joinedAt = [&] (std::int64_t ms)
    {
        FakeWallClock::set (ms);
        own.play ();
        own.sync.applyTick ();
        return own.sync.isJoined ();
    };

    other->play ();
    other->sync.applyTick ();
    EXPECT_TRUE (joinedAt (kStart));
    EXPECT_TRUE (joinedAt (kStart + 500)) << "a tick that found its own stamp";
    EXPECT_TRUE (joinedAt (kStart + 1000)) << "and another";

    other.reset ();
    EXPECT_TRUE (joinedAt (kStart + 2000));
    EXPECT_FALSE (joinedAt (kStart + 2200));

    other = std::make_unique<ParamSyncReceiver> ();
    other->play ();
    other->sync.applyTick ();
    EXPECT_TRUE (joinedAt (kStart + 2400)) << "a new one";
}

TEST (ParamSyncLifecycle, MissingOrShortRecordLeavesSyncIdle)
{
    OwnSharedObjects objects;
    FakeWallClock clock (kStart);
    QWSharedMemory shortObject ("tvelmar3_ParamSyncII_v2", 48); // a five-value record's size
    ASSERT_EQ (shortObject.size, 48);

    ParamSyncReceiver r;
    EXPECT_FALSE (r.sync.hasRecord ());
    EXPECT_TRUE (r.sync.isEnabled ());

    r.play ();
    r.set ("attack", 123.0f);
    r.sync.applyTick ();
    r.sync.setEnabled (false);
    EXPECT_FALSE (r.sync.isEnabled ());
    r.sync.setEnabled (true);

    const auto* bytes = static_cast<const unsigned char*> (shortObject.base);
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ (bytes[i], 0) << i;
}

TEST (ParamSyncLifecycle, DestroyedManagerStopsListening)
{
    OwnSharedObjects objects;
    FakeWallClock clock (kStart);
    CoordinationTestProcessor processor;
    RecordII record ("tvelmar3_ParamSyncII_v2");

    auto sync =
        std::make_unique<ParametersSyncManager> (processor.apvts, coordination_test::receiverIISync ());
    sync->setEnabled (true);
    sync->noteBlock ();
    processor.setRealValue ("attack", 20.0f);
    EXPECT_EQ (record->seq.load (), 2);

    sync.reset ();
    processor.setRealValue ("attack", 30.0f); // would reach a destroyed listener otherwise
    EXPECT_EQ (record->seq.load (), 2);
}

TEST (ParamSyncEditions, FirstAndSecondEditionsNeverExchangeValues)
{
    OwnSharedObjects objects;
    FakeWallClock clock (kStart);
    ParamSyncReceiver a2, b2, a1 (coordination_test::receiverISync ()),
        b1 (coordination_test::receiverISync ());

    for (auto* r : {&a2, &b2, &a1, &b1})
    {
        r->play ();
        r->sync.applyTick ();
    }

    RecordII recordII ("tvelmar3_ParamSyncII_v2");
    RecordI recordI ("tvelmar3_ParamSync_v4");
    EXPECT_EQ (recordII.shm.size, 64);
    EXPECT_EQ (recordI.shm.size, 48);

    a2.set ("attack", 111.0f);
    a2.set ("carve_depth", 20.0f);
    for (auto* r : {&b2, &a1, &b1})
        r->sync.applyTick ();

    EXPECT_FLOAT_EQ (b2.value ("attack"), 111.0f);
    EXPECT_FLOAT_EQ (b2.value ("carve_depth"), 20.0f);
    EXPECT_EQ (recordI->seq.load (), 0);
    EXPECT_NE (a1.value ("attack"), 111.0f);
    EXPECT_NE (b1.value ("attack"), 111.0f);

    a1.set ("attack", 222.0f);
    a1.set ("lookahead", 3.0f);
    a1.set ("carve_depth", 2.0f); // not a first-edition value: not published
    EXPECT_EQ (recordI->seq.load (), 4);
    EXPECT_FLOAT_EQ (recordI->values[0].load (), 222.0f);
    EXPECT_FLOAT_EQ (recordI->values[4].load (), 3.0f);

    for (auto* r : {&a2, &b2, &b1})
        r->sync.applyTick ();

    EXPECT_FLOAT_EQ (b1.value ("attack"), 222.0f);
    EXPECT_FLOAT_EQ (b1.value ("lookahead"), 3.0f);
    EXPECT_NE (b1.value ("carve_depth"), 2.0f);
    EXPECT_FLOAT_EQ (b2.value ("attack"), 111.0f);
    EXPECT_FLOAT_EQ (b2.value ("lookahead"), 0.0f);
    EXPECT_EQ (recordII->seq.load (), 4);
}

// A record published in one process is applied in another at its next tick, both ways, but
// not when their activity lies more than 2000 ms apart.
TEST (ParamSyncAcrossProcesses, PublishedInOneProcessAppliedInAnother)
{
    OwnSharedObjects objects;
    FakeWallClock clock (kStart);
    ParamSyncReceiver local;
    local.play ();
    local.sync.applyTick ();

    coordination_test::PeerProcess peer (objects.prefix);
    ASSERT_EQ (peer.call ("clock " + std::to_string (kStart + 500)), "ok");
    ASSERT_NE (peer.call ("sync II"), "error");
    ASSERT_EQ (peer.call ("syncblock"), "ok");
    EXPECT_EQ (peer.callInt ("set attack 42"), 2);

    local.sync.applyTick ();
    EXPECT_FLOAT_EQ (local.value ("attack"), 42.0f);

    peer.call ("clock " + std::to_string (kStart + 2501));
    peer.call ("syncblock");
    EXPECT_EQ (peer.callInt ("set release 600"), 4);
    local.sync.applyTick ();
    EXPECT_NE (local.value ("release"), 600.0f);
    EXPECT_EQ (local.sync.getLastSeq (), 4);

    FakeWallClock::set (kStart + 3000);
    local.play ();
    local.set ("amount", 20.0f);
    ASSERT_EQ (peer.call ("tick"), "ok");
    EXPECT_EQ (peer.call ("get amount"), "20");
    EXPECT_EQ (peer.call ("get release"), "300"); // the latest record wins

    // A first-edition Receiver in a third process does not follow.
    coordination_test::PeerProcess firstEdition (objects.prefix);
    firstEdition.call ("clock " + std::to_string (kStart + 3000));
    firstEdition.call ("sync I");
    firstEdition.call ("syncblock");
    local.set ("attack", 43.0f);
    firstEdition.call ("tick");
    EXPECT_EQ (firstEdition.call ("get attack"), "10");
}

namespace
{
// The record of one edition, seen through the manager's own field map.
struct EditionRecord
{
    explicit EditionRecord (const ParamSyncEdition& e)
        : shm (e.objectName, e.recordSize)
        , fields (e.fieldsOf (shm.base))
    {
    }
    std::int32_t seq () const { return fields.seq->load (); }

    QWSharedMemory shm;
    ParamSyncRecordFields fields;
};

// What a publisher leaves when it dies after its entry and some of its stores.
void dieMidRecord (EditionRecord& record, std::int32_t oddSeq)
{
    record.fields.seq->store (oddSeq);
    record.fields.publisherId->store (0xDEADu);
    record.fields.values[0].store (-1.0f);
    record.fields.values[1].store (777.0f);
}

const ParamSyncEdition* const bothEditions[] = {&coordination_test::receiverIISync (),
                                                &coordination_test::receiverISync ()};
} // namespace

// A writer that died between its entry and its last store leaves seq odd. Once one odd value
// has stood for a second of monotonic time, the next publish takes the record over from that
// very value; until then publishers give up and the tick retries them. The half-written
// record is never applied, and an odd value that keeps moving is never taken.
TEST (ParamSyncAbandonedWriter, AnOddSeqThatStandsASecondIsTakenOverByTheNextPublish)
{
    struct Row
    {
        const char* name;
        std::int32_t deadSeq;
        std::function<void (EditionRecord&, int tick)> betweenTicks; // also moves the clocks
        int takenAtTick;                                             // -1: never
    };

    const Row rows[] = {
        {"stands", 5, [] (auto&, int) { FakeWallClock::advance (500); }, 2},
        {"stands, ticks 999 ms then 1 ms apart", 5,
         [] (auto&, int tick) { FakeWallClock::advance (tick == 1 ? 999 : 1); }, 2},
        {"stands at the top of the range", std::numeric_limits<std::int32_t>::max (),
         [] (auto&, int) { FakeWallClock::advance (500); }, 2},
        {"a live writer moves it on", 5,
         [] (auto& r, int)
         {
             FakeWallClock::advance (500);
             r.fields.seq->store (r.seq () + 2);
         },
         -1},
        {"only the wall clock jumps", 5,
         [] (auto&, int) { FakeWallClock::set (FakeWallClock::get () + 3'600'000); }, -1},
    };

    for (const auto* edition : bothEditions)
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (std::string (edition->objectName) + ": " + row.name);
            OwnSharedObjects objects;
            FakeWallClock clock (kStart);
            ParamSyncReceiver a (*edition), b (*edition);
            EditionRecord record (*edition);
            auto tickBoth = [&]
            {
                a.play ();
                b.play ();
                a.sync.applyTick ();
                b.sync.applyTick ();
            };
            tickBoth ();
            const auto releaseBefore = b.value ("release");

            dieMidRecord (record, row.deadSeq);
            a.set ("attack", 42.0f);
            EXPECT_EQ (record.seq (), row.deadSeq) << "a publish while another writer holds the record";
            EXPECT_TRUE (a.sync.isPublishPending ());

            int takenAt = -1;
            for (int tick = 0; tick < 6 && takenAt < 0; ++tick)
            {
                if (tick > 0)
                    row.betweenTicks (record, tick);
                const auto held = record.seq ();
                tickBoth ();
                EXPECT_FLOAT_EQ (b.value ("release"), releaseBefore) << "half-written values applied";
                if (record.seq () != held)
                    takenAt = tick;
            }

            EXPECT_EQ (takenAt, row.takenAtTick);
            if (row.takenAtTick < 0)
                continue;

            // The record went from the dead odd value to the next odd one, then to complete,
            // with every field the taker's; the other applied it at once.
            EXPECT_EQ (record.seq (), (std::int32_t) ((std::uint32_t) row.deadSeq + 3));
            EXPECT_EQ (record.fields.publisherId->load (), a.sync.getInstanceId ());
            EXPECT_FLOAT_EQ (record.fields.values[1].load (), a.value ("release"));
            EXPECT_FALSE (a.sync.isPublishPending ());
            EXPECT_FLOAT_EQ (b.value ("attack"), 42.0f);
            EXPECT_FLOAT_EQ (b.value ("release"), releaseBefore);

            // From there on publishing is as before, both ways.
            b.set ("release", 600.0f);
            EXPECT_EQ (record.seq (), (std::int32_t) ((std::uint32_t) row.deadSeq + 5));
            a.sync.applyTick ();
            EXPECT_FLOAT_EQ (a.value ("release"), 600.0f);
        }
    }
}

// A host killed in the middle of a publish, in a process of its own: a change made on a
// Receiver in a second process reaches the Receiver in this one after the takeover, for each
// edition's record.
class ParamSyncAfterAKilledWriter : public ::testing::TestWithParam<const char*>
{
};

TEST_P (ParamSyncAfterAKilledWriter, AChangeOnOneReceiverReachesTheOther)
{
    const std::string edition = GetParam ();
    const auto& syncEdition =
        edition == "I" ? coordination_test::receiverISync () : coordination_test::receiverIISync ();
    OwnSharedObjects objects;
    FakeWallClock clock (kStart);
    ParamSyncReceiver local (syncEdition);
    EditionRecord record (syncEdition);

    coordination_test::PeerProcess other (objects.prefix);
    ASSERT_EQ (other.call ("clock " + std::to_string (kStart)), "ok");
    ASSERT_NE (other.call ("sync " + edition), "error");
    auto tickBoth = [&] (int ms)
    {
        ASSERT_EQ (other.call ("advance " + std::to_string (ms)), "ok");
        ASSERT_EQ (other.call ("syncblock"), "ok");
        ASSERT_EQ (other.call ("tick"), "ok");
        FakeWallClock::advance (ms);
        local.play ();
        local.sync.applyTick ();
    };
    tickBoth (0);
    EXPECT_EQ (other.callInt ("set attack 30"), 2);
    local.sync.applyTick ();
    ASSERT_FLOAT_EQ (local.value ("attack"), 30.0f);
    const auto releaseBefore = local.value ("release");

    {
        coordination_test::PeerProcess dying (objects.prefix);
        ASSERT_EQ (dying.callInt ("die " + edition), 3);
        dying.kill ();
    }
    EXPECT_EQ (record.seq (), 3);

    other.call ("set attack 42"); // gives up on the held record
    int ticks = 0;
    while (ticks < 8 && local.value ("attack") != 42.0f)
    {
        tickBoth (500);
        ++ticks;
        EXPECT_FLOAT_EQ (local.value ("release"), releaseBefore) << "half-written values applied";
    }

    EXPECT_FLOAT_EQ (local.value ("attack"), 42.0f);
    EXPECT_LE (ticks, 3) << "ticks 500 ms apart until the change arrived";
    EXPECT_EQ (record.seq (), 6);

    local.set ("amount", 20.0f);
    EXPECT_EQ (record.seq (), 8);
    ASSERT_EQ (other.call ("tick"), "ok");
    EXPECT_EQ (other.call ("get amount"), "20");
}

INSTANTIATE_TEST_SUITE_P (BothEditions, ParamSyncAfterAKilledWriter, ::testing::Values ("II", "I"),
                          [] (const auto& row) { return std::string ("Edition") + row.param; });
