// Instance numbering and settings sync through the real bundles, as a user meets them
// when inserting several Receivers into one project.

#include "DemoScene.h"
#include "E2eBundles.h"
#include "MessagePump.h"
#include "SharedBusView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
/** The number a new instance takes from a counter that holds c (wrapping at 4). */
int nextNumber (int counter)
{
    return (counter % 4 + 4) % 4 + 1;
}

/** Plays Receivers together in real time, blocks of the given size, calling onBlock after
    each round with the elapsed seconds; stops when it returns false or at the time limit. */
void playTogether (std::vector<HostedPlugin*> plugins, const DemoScene& scene, double seconds,
                   const std::function<bool (double)>& onBlock = {})
{
    const int block = plugins.front ()->maxBlockSize ();
    const auto start = juce::Time::getMillisecondCounterHiRes ();
    juce::AudioBuffer<float> buffer (2, block);

    for (int pos = 0; pos + block <= scene.numSamples () && pos < seconds * DemoScene::kSampleRate;
         pos += block)
    {
        MessagePump::runUntil (static_cast<juce::uint32> (start + pos * 1000.0 / DemoScene::kSampleRate));
        for (auto* p : plugins)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, scene.music (), c, pos, block);
            p->process (buffer, pos);
        }
        if (onBlock && !onBlock ((juce::Time::getMillisecondCounterHiRes () - start) / 1000.0))
            return;
    }
}
} // namespace

namespace
{
/** Scans a bundle as a host does before inserting it (JUCE's VST3 scan builds an instance,
    which takes a number like any other). */
void scanFirst (const juce::File& bundle)
{
    juce::PluginDescription description;
    juce::String error;
    ASSERT_TRUE (E2eBundles::loader ().describe (bundle, description, error)) << error;
}
} // namespace

TEST (Numbering, FourReceiversInOneHostTakeNumbersOneToFour)
{
    scanFirst (E2eBundles::receiverVst3 ());

    // The counter lives as long as the machine and earlier runs moved it: each instance's
    // number follows from the value it finds (a missing object starts at 0). Read just
    // before each insert, so that another program's instance (a build's LV2 manifest step
    // constructs one) cannot shift the expectation.
    std::vector<std::unique_ptr<HostedPlugin>> receivers;
    std::set<int> numbers;
    int counter = 0;
    for (int k = 0; k < 4; ++k)
    {
        counter = SharedBusView::counter ("tvelmar3_RecAssignment").value_or (0);
        receivers.push_back (E2eBundles::load (E2eBundles::receiverVst3 (), 480));
        ASSERT_TRUE (receivers.back ());
        MessagePump::runFor (10);

        const auto text = receivers.back ()->parameterText ("Receive ");
        EXPECT_EQ (text, "Recv  " + juce::String (nextNumber (counter)))
            << "instance " << k << ": counter " << counter << " before, "
            << SharedBusView::counter ("tvelmar3_RecAssignment").value_or (-1) << " after";
        numbers.insert (text.getTrailingIntValue ());
    }
    EXPECT_EQ (numbers, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ (SharedBusView::counter ("tvelmar3_RecAssignment"), std::optional<int> ((counter + 1) % 4));

    // A user's choice restarts the sequence: after choosing number n, the next new Receiver
    // takes n + 1. The choice must differ from the instance's number, or nothing changes.
    // (The host hands the change to the plug-in from its message loop.)
    const int own = receivers[0]->parameterText ("Receive ").getTrailingIntValue ();
    const int chosen = (own + 1) % 4 + 1; // two numbers further on
    receivers[0]->setParameterNormalised ("Receive ", static_cast<float> (chosen - 1) / 3.0f);
    const auto expectedCounter = std::optional<int> (chosen % 4);
    MessagePump::runUntilTrue (
        [&] { return SharedBusView::counter ("tvelmar3_RecAssignment") == expectedCounter; }, 1000);
    EXPECT_EQ (receivers[0]->parameterText ("Receive "), "Recv  " + juce::String (chosen));
    EXPECT_EQ (SharedBusView::counter ("tvelmar3_RecAssignment"), expectedCounter);

    auto fifth = E2eBundles::load (E2eBundles::receiverVst3 (), 480);
    ASSERT_TRUE (fifth);
    EXPECT_EQ (fifth->parameterText ("Receive "), "Recv  " + juce::String (nextNumber (chosen)));
}

TEST (Numbering, SendsCountOnTheirOwnCounter)
{
    scanFirst (E2eBundles::sendVst3 ());
    const int receivers = SharedBusView::counter ("tvelmar3_RecAssignment").value_or (0);
    std::set<int> numbers;
    std::vector<std::unique_ptr<HostedPlugin>> sends;
    for (int k = 0; k < 2; ++k)
    {
        const int counter = SharedBusView::counter ("tvelmar3_BusAssignment").value_or (0);
        sends.push_back (E2eBundles::load (E2eBundles::sendVst3 (), 256));
        ASSERT_TRUE (sends.back ());
        MessagePump::runFor (10);
        EXPECT_EQ (sends.back ()->parameterText ("Send "), "Send  " + juce::String (nextNumber (counter)));
        numbers.insert (sends.back ()->parameterText ("Send ").getTrailingIntValue ());
    }
    EXPECT_EQ (numbers.size (), 2u) << "two Sends share a number";
    EXPECT_EQ (SharedBusView::counter ("tvelmar3_RecAssignment").value_or (0), receivers);
}

TEST (SettingsSync, PlayingReceiversFollowEachOthersAttackWithinATick)
{
    const auto scene = DemoScene::standard ();
    auto a = E2eBundles::load (E2eBundles::receiverVst3 (), 512);
    auto b = E2eBundles::load (E2eBundles::receiverVst3 (), 512);
    ASSERT_TRUE (a && b);

    a->setParameterNormalised ("Sync Parameters", 1.0f);
    b->setParameterNormalised ("Sync Parameters", 1.0f);
    MessagePump::runFor (10);
    const auto attackBefore = b->parameterNormalised ("Attack");

    // Both must have been seen playing by their sync tick (every 500 ms) before exchanging.
    playTogether ({a.get (), b.get ()}, scene, 1.2);

    a->setParameterText ("Attack", "250");
    const auto wanted = a->parameterNormalised ("Attack");
    ASSERT_GT (std::abs (wanted - attackBefore), 0.01f);

    double followedAfter = -1.0;
    const auto changedAt = juce::Time::getMillisecondCounterHiRes ();
    playTogether ({a.get (), b.get ()}, scene, 1.5,
                  [&] (double)
                  {
                      if (std::abs (b->parameterNormalised ("Attack") - wanted) < 1.0e-3f)
                      {
                          followedAfter = (juce::Time::getMillisecondCounterHiRes () - changedAt) / 1000.0;
                          return false;
                      }
                      return true;
                  });
    ASSERT_GE (followedAfter, 0.0) << "the second Receiver never took the new attack";
    // One 500 ms sync tick, plus the block that carries the change in and scheduling slack.
    EXPECT_LE (followedAfter, 0.7) << "more than one 500 ms tick";
    std::cout << "[ measured ] the second Receiver took the new attack after " << followedAfter * 1000.0
              << " ms\n";
    EXPECT_NEAR (b->parameterText ("Attack").getDoubleValue (), 250.0, 0.5);

    // The other way round, and the first keeps what it had: no echo back.
    b->setParameterText ("Release", "900");
    playTogether ({a.get (), b.get ()}, scene, 1.0);
    EXPECT_NEAR (a->parameterText ("Release").getDoubleValue (), 900.0, 0.5);
    EXPECT_NEAR (a->parameterText ("Attack").getDoubleValue (), 250.0, 0.5);

    // With sync off, a change stays put. The switch reaches the plug-in's message thread
    // within one handover tick.
    b->setParameterNormalised ("Sync Parameters", 0.0f);
    MessagePump::runFor (50);
    a->setParameterText ("Attack", "40");
    playTogether ({a.get (), b.get ()}, scene, 1.0);
    EXPECT_NEAR (b->parameterText ("Attack").getDoubleValue (), 250.0, 0.5);
}

namespace
{
/** A settings-sync record's sequence number, writable, as another process sees it. */
class SyncRecordSeq
{
public:
    explicit SyncRecordSeq (const char* objectName)
    {
        const auto name = juce::String ("/qw") + objectName;
        const int fd = ::shm_open (name.toRawUTF8 (), O_RDWR, 0);
        if (fd < 0)
            return;
        void* p = ::mmap (nullptr, sizeof (std::int32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close (fd);
        if (p != MAP_FAILED)
            seq = static_cast<std::atomic<std::int32_t>*> (p);
    }
    ~SyncRecordSeq ()
    {
        if (seq != nullptr)
            ::munmap (seq, sizeof (std::int32_t));
    }
    SyncRecordSeq (const SyncRecordSeq&) = delete;
    SyncRecordSeq& operator= (const SyncRecordSeq&) = delete;

    /** Enters the record as a publisher does and goes no further, as one that died. */
    std::int32_t enterAndDie ()
    {
        for (int attempt = 0; attempt < 1000000; ++attempt)
        {
            auto s = seq->load ();
            if ((s & 1) == 0 && seq->compare_exchange_strong (s, s + 1))
                return s + 1;
        }
        return 0;
    }

    std::atomic<std::int32_t>* seq = nullptr;
};
} // namespace

// A host that dies in the middle of publishing leaves a record odd. The Receivers take it
// over once it has stood for a second, and a change made meanwhile still arrives: for both
// editions, with the bundles' own timers on the wall clock.
TEST (SettingsSync, ReceiversFollowAgainAfterAPublisherDiedMidRecord)
{
    const auto scene = DemoScene::standard ();
    struct Pair
    {
        const char* objectName;
        std::unique_ptr<HostedPlugin> changed, follower;
        std::int32_t dead = 0;
        double takenOverAt = -1.0, followedAt = -1.0;
    };
    Pair pairs[2];
    pairs[0].objectName = "tvelmar3_ParamSyncII_v2";
    pairs[1].objectName = "tvelmar3_ParamSync_v4";
    for (auto& pair : pairs)
    {
        const auto bundle =
            &pair == &pairs[0] ? E2eBundles::receiverVst3 () : E2eBundles::firstReceiverVst3 ();
        pair.changed = E2eBundles::load (bundle, 512);
        pair.follower = E2eBundles::load (bundle, 512);
        ASSERT_TRUE (pair.changed && pair.follower);
        pair.changed->setParameterNormalised ("Sync Parameters", 1.0f);
        pair.follower->setParameterNormalised ("Sync Parameters", 1.0f);
    }
    MessagePump::runFor (10);
    const std::vector<HostedPlugin*> all{pairs[0].changed.get (), pairs[0].follower.get (),
                                         pairs[1].changed.get (), pairs[1].follower.get ()};
    playTogether (all, scene, 1.2);

    SyncRecordSeq records[2]{SyncRecordSeq (pairs[0].objectName), SyncRecordSeq (pairs[1].objectName)};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE (records[i].seq, nullptr) << pairs[i].objectName;
        pairs[i].dead = records[i].enterAndDie ();
        ASSERT_NE (pairs[i].dead, 0) << "the record stayed held";
    }
    const auto releaseBefore = pairs[0].follower->parameterText ("Release");
    for (auto& pair : pairs)
        pair.changed->setParameterText ("Attack", "250");
    const float wanted[2] = {pairs[0].changed->parameterNormalised ("Attack"),
                             pairs[1].changed->parameterNormalised ("Attack")};

    playTogether (all, scene, 6.0,
                  [&] (double seconds)
                  {
                      bool done = true;
                      for (int i = 0; i < 2; ++i)
                      {
                          auto& pair = pairs[i];
                          if (pair.takenOverAt < 0 && records[i].seq->load () != pair.dead)
                              pair.takenOverAt = seconds;
                          if (pair.followedAt < 0 &&
                              std::abs (pair.follower->parameterNormalised ("Attack") - wanted[i]) < 1.0e-3f)
                              pair.followedAt = seconds;
                          done = done && pair.followedAt >= 0;
                      }
                      return !done;
                  });

    for (auto& pair : pairs)
    {
        SCOPED_TRACE (pair.objectName);
        ASSERT_GE (pair.takenOverAt, 0.0) << "the record was never taken over";
        ASSERT_GE (pair.followedAt, 0.0) << "the change never arrived";
        // Seen odd at one 500 ms tick, taken at the tick a second later.
        EXPECT_LE (pair.takenOverAt, 2.2);
        // One 500 ms tick of the follower, plus scheduling slack.
        EXPECT_LE (pair.followedAt - pair.takenOverAt, 0.7);
        EXPECT_NEAR (pair.follower->parameterText ("Attack").getDoubleValue (), 250.0, 0.5);
        std::cout << "[ measured ] " << pair.objectName << ": record taken over " << pair.takenOverAt * 1000.0
                  << " ms after the writer died; the change arrived "
                  << (pair.followedAt - pair.takenOverAt) * 1000.0 << " ms after the takeover\n";
    }
    EXPECT_EQ (pairs[0].follower->parameterText ("Release"), releaseBefore);
}
