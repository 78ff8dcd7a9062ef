/*
 * Saves and restores the processor's state and checks what a restore may change. A state is a blob
 * of a 4-byte magic, a 4-byte text length, XML text and a closing zero byte; its root holds one
 * PARAM with id and value per parameter. The tests take blobs from a processor, build them from
 * text or damage them, hand them to setStateInformation and compare the parameters before and
 * after. They also follow the side effects of a restore: sync switch, presence, latency and, one
 * block later, the delay.
 */
#include "ProcessorTestSupport.h"
#include "Receiver2Edition.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace receiver2_test;

namespace
{
// The 13 parameters, in the order valuesOf returns them. An id left out is not covered by the
// comparisons or the range check, so a new parameter belongs here and in setNonDefaults.
const char* const kIds[] = {"receiver",   "sync_enabled", "attack",     "release",  "amount",
                            "threshold",  "bypass",       "lookahead",  "eq_carve", "meter_source",
                            "carve_freq", "carve_depth",  "carve_width"};

// Normalised values from 0 to 1 rather than real units, so whole vectors can be compared with ==
// and one range check fits each id.
std::vector<float> valuesOf (const QuorrinReceiverAudioProcessor& p)
{
    std::vector<float> v;
    for (const char* id : kIds)
        v.push_back (p.apvts.getParameter (id)->getValue ());
    return v;
}

juce::MemoryBlock stateOf (QuorrinReceiverAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// xmlText has to be well-formed, because the parse result is dereferenced as it is. Its root may
// be anything, which is how the wrong-root cases are made.
juce::MemoryBlock blobOfText (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    auto xml = juce::parseXML (xmlText);
    StateBlob::write (*xml, block);
    return block;
}

void restore (QuorrinReceiverAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData (), (int) block.getSize ());
}

/** A state whose every parameter differs from its default. */
void setNonDefaults (QuorrinReceiverAudioProcessor& p)
{
    setReal (p, "receiver", 2);
    setReal (p, "sync_enabled", 1);
    setReal (p, "attack", 123);
    setReal (p, "release", 777);
    setReal (p, "amount", 22.5f);
    setReal (p, "threshold", -12);
    setReal (p, "bypass", 1);
    setReal (p, "lookahead", 4);
    setReal (p, "eq_carve", 1);
    setReal (p, "meter_source", 1);
    setReal (p, "carve_freq", 3500);
    setReal (p, "carve_depth", 20.3f);
    setReal (p, "carve_width", 2.5f);
}
} // namespace

TEST (ReceiverState, RoundTripIntoAFreshInstance)
{
    Receiver source{receiver2::edition ()};
    setNonDefaults (*source.processor);
    const auto block = stateOf (*source.processor);

    // Reads the blob without a processor, so a mistake made the same way in saving and in
    // restoring cannot hide.
    auto xml = StateBlob::read (block.getData (), (int) block.getSize ());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName (), "Parameters");
    EXPECT_EQ (xml->getNumChildElements (), 13);
    for (auto* child : xml->getChildIterator ())
    {
        EXPECT_EQ (child->getTagName (), "PARAM");
        EXPECT_EQ (child->getNumAttributes (), 2);
    }
    // Real values: choice indices, 0 or 1 for switches, units for the rest.
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "receiver")->getDoubleAttribute ("value"), 2.0);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "lookahead")->getDoubleAttribute ("value"), 4.0);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "eq_carve")->getDoubleAttribute ("value"), 1.0);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "carve_freq")->getDoubleAttribute ("value"), 3500.0, 1.0e-3);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "attack")->getDoubleAttribute ("value"), 123.0);

    Receiver target{receiver2::edition ()};
    restore (*target.processor, block);
    auto& p = *target.processor;
    EXPECT_EQ (valuesOf (p), valuesOf (*source.processor));
    EXPECT_EQ (p.getNumbering ().assigned, 3);
    EXPECT_TRUE (p.getSync ().isEnabled ());
    // Index 4 is 500 ms, which at 48000 Hz makes the 24000 samples expected below.
    EXPECT_EQ (p.getPresence ().lookaheadMs.load (), 500);
    // Restored while stopped and never prepared: latency at 48000 Hz at once.
    EXPECT_EQ (p.getLatencySamples (), 24000);
    // Saving again gives the same bytes, so the order of the PARAMs and the number format survive
    // a restore too.
    EXPECT_EQ (stateOf (p), block);
}

TEST (ReceiverState, LowerCaseRootIsAcceptedAndAMissingParamKeepsItsValue)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setReal (p, "carve_width", 3.0f);
    setReal (p, "attack", 300);

    restore (p, blobOfText ("<parameters><PARAM id=\"attack\" value=\"42\"/>"
                            "<PARAM id=\"nonsense\" value=\"5\"/><PARAM id=\"amount\"/></parameters>"));
    EXPECT_FLOAT_EQ (getReal (p, "attack"), 42.0f);
    EXPECT_FLOAT_EQ (getReal (p, "carve_width"), 3.0f) << "absent from the state: kept";
    EXPECT_FLOAT_EQ (getReal (p, "amount"), 15.0f) << "no value: the default";

    // Two saves supply the pointer and the size, which fit together because nothing changes in
    // between. Both temporaries live until the end of the full expression, so the data is still
    // there while read runs.
    auto xml = StateBlob::read (stateOf (p).getData (), (int) stateOf (p).getSize ());
    ASSERT_NE (xml, nullptr);
    auto* width = xml->getChildByAttribute ("id", "carve_width");
    ASSERT_NE (width, nullptr) << "the next save has the missing PARAM again";
    EXPECT_FLOAT_EQ ((float) width->getDoubleAttribute ("value"), 3.0f);
    EXPECT_NE (xml->getChildByAttribute ("id", "nonsense"), nullptr) << "unknown ids stay in the tree";
}

TEST (ReceiverState, ValuesThatAreNoFiniteNumberLeaveTheirParameterAlone)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setReal (p, "amount", 33);
    setReal (p, "attack", 200);
    setReal (p, "release", 900);
    // 1e39 is finite as a double but beyond the largest float, about 3.4e38, so it is no finite
    // number once narrowed. The threshold in the same state is good and is taken: a bad value
    // costs only its own parameter.
    restore (
        p, blobOfText (
               "<Parameters><PARAM id=\"amount\" value=\"nan\"/><PARAM id=\"attack\" value=\"1e39\"/>"
               "<PARAM id=\"release\" value=\"-inf\"/><PARAM id=\"threshold\" value=\"-20\"/></Parameters>"));
    EXPECT_FLOAT_EQ (getReal (p, "amount"), 33.0f);
    EXPECT_FLOAT_EQ (getReal (p, "attack"), 200.0f);
    EXPECT_FLOAT_EQ (getReal (p, "release"), 900.0f);
    EXPECT_FLOAT_EQ (getReal (p, "threshold"), -20.0f);
}

TEST (ReceiverState, DamagedBlocksChangeNoParameterButStillSyncAndAnnounce)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    setNonDefaults (p);
    const auto good = stateOf (p);

    Receiver fresh{receiver2::edition ()};
    auto& q = *fresh.processor;
    setReal (q, "attack", 500);
    const auto before = valuesOf (q);

    // Bytes 4 to 7 hold the text length, lowest byte first; 1u << 20 is stored as 00 00 10 00.
    auto withLength = [&] (juce::uint32 length)
    {
        auto b = good;
        for (int i = 0; i < 4; ++i)
            b[4 + i] = (char) (length >> (8 * i));
        return b;
    };

    // The first cases break the header, the next ones the text, and the last two are well-formed
    // XML with a root other than Parameters. 0xFFFFFF00 read as a signed number is -256.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"empty", juce::MemoryBlock ()},
        {"8 bytes", juce::MemoryBlock (good.getData (), 8)},
        {"other magic",
         [&]
         {
             auto b = good;
             b[1] = 'x';
             return b;
         }()},
        {"length 0", withLength (0)},
        {"negative length", withLength (0xFFFFFF00u)},
        {"not XML",
         [&]
         {
             auto b = good;
             // Stops short of the last byte, so the closing zero stays and just the text is
             // spoiled.
             for (size_t i = 8; i < good.getSize () - 1; ++i)
                 b[i] = 'z';
             return b;
         }()},
        {"cut XML", juce::MemoryBlock (good.getData (), good.getSize () / 2)},
        {"another root", blobOfText ("<Settings><PARAM id=\"attack\" value=\"42\"/></Settings>")},
        {"a bare PARAM", blobOfText ("<PARAM id=\"attack\" value=\"42\"/>")},
    };

    for (const auto& [what, block] : cases)
    {
        setReal (q, "sync_enabled", 0);
        q.setStateInformation (block.getData (), (int) block.getSize ());
        EXPECT_EQ (valuesOf (q), before) << what;
    }

    // The sync switch and the announcement run whatever the block held.
    setReal (q, "lookahead", 2);
    juce::MemoryBlock empty;
    // runPendingLookaheadUpdate is not called here: the restore itself announces the 100 ms as
    // 4800 samples, even for an empty block.
    q.setStateInformation (empty.getData (), 0);
    EXPECT_EQ (q.getLatencySamples (), 4800);
    EXPECT_EQ (q.getPresence ().lookaheadMs.load (), 100);

    // A stored length larger than the block is cut to the bytes present.
    Receiver third{receiver2::edition ()};
    restore (*third.processor, withLength (1u << 20));
    EXPECT_EQ (valuesOf (*third.processor), valuesOf (p));
}

TEST (ReceiverState, RestoreWhilePlayingLeavesTheLatencyAndWhileStoppedTheDelayFollows)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    prepare (p, 44100, 512);
    r.sampleRate = 44100;
    r.block (512);

    Receiver source{receiver2::edition ()};
    setReal (*source.processor, "lookahead", 3);
    const auto block = stateOf (*source.processor);

    // The last block has only just run, so the Receiver counts as playing: its presence shows 200
    // ms at once, while latency and delay stay at 0.
    restore (p, block);
    EXPECT_EQ (p.getLatencySamples (), 0);
    EXPECT_EQ (p.getPresence ().lookaheadMs.load (), 200);
    EXPECT_EQ (p.getDelayLine ().getDelaySamples (), 0);

    // 300 ms after the last block the Receiver counts as stopped, so the same state now moves the
    // latency to 44100 x 0.2 = 8820.
    TestClocks::advance (300);
    restore (p, block);
    EXPECT_EQ (p.getLatencySamples (), 8820);
    r.block (512);
    EXPECT_EQ (p.getDelayLine ().getDelaySamples (), 8820) << "the delay follows at the next block";
}

TEST (ReceiverState, ARestoreWhileBlocksRunTakesItsLatencyUnlessTheHostSaysItPlays)
{
    struct Row
    {
        const char* host;
        bool silent, playing;
        int latency;
    };
    const Row rows[] = {
        {"play head silent since loading (LV2 before the first roll)", true, false, 8820},
        {"play head says stopped", false, false, 8820},
        {"play head says playing", false, true, 0},
    };
    Receiver source{receiver2::edition ()};
    setReal (*source.processor, "lookahead", 3);
    const auto block = stateOf (*source.processor);

    for (const auto& row : rows)
    {
        Receiver r{receiver2::edition ()};
        auto& p = *r.processor;
        r.playHead.silent = row.silent;
        r.playHead.playing = row.playing;
        prepare (p, 44100, 512);
        r.sampleRate = 44100;
        r.block (512);

        // No time has passed since the block, so its age alone would say playing. What the play
        // head says, or its silence since loading, decides instead.
        restore (p, block);
        EXPECT_EQ (p.getLatencySamples (), row.latency) << row.host;
        r.block (512);
        EXPECT_EQ (p.getDelayLine ().getDelaySamples (), row.latency) << row.host;
    }
}

TEST (ReceiverState, SeededMutationsNeverCrashAndLeaveEveryParameterInRange)
{
    Receiver source{receiver2::edition ()};
    setNonDefaults (*source.processor);
    const auto good = stateOf (*source.processor);
    // Leaves out the 8 bytes of magic and length in front and the zero byte at the end, hence the
    // 9.
    const juce::String goodText =
        juce::String::fromUTF8 (static_cast<const char*> (good.getData ()) + 8, (int) good.getSize () - 9);

    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    // A fixed seed, and plain % instead of a library distribution, give the same sequence on each
    // run, so a failing iteration can be repeated.
    std::mt19937 rng (20261216);
    const char* fragments[] = {"nan", "inf",  "-inf",  "1e39",     "-1e39",        "<",
                               ">",   "\"",   "&amp;", "PARAM",    "Parameters",   "value",
                               "id",  "\xC3", "\x00",  "<PARAM/>", "</Parameters>"};
    int readable = 0;

    for (int iteration = 0; iteration < 4000; ++iteration)
    {
        juce::MemoryBlock block;
        if (iteration % 2 == 0)
        {
            // Byte-level damage of the whole blob.
            block = good;
            const int edits = 1 + (int) (rng () % 8);
            // A cut at 0 empties the block; the size check then ends the loop before % would
            // divide by zero.
            for (int e = 0; e < edits && block.getSize () > 0; ++e)
            {
                const size_t at = rng () % block.getSize ();
                switch (rng () % 4)
                {
                    case 0:
                        block[at] = (char) (rng () & 0xFF);
                        break;
                    case 1:
                        block[at] = (char) (block[at] ^ (1 << (rng () % 8)));
                        break;
                    case 2:
                        block.setSize (at);
                        break;
                    default:
                    {
                        // A whole or partial fragment ("\x00" inserts its terminating zero).
                        const char* fragment = fragments[rng () % std::size (fragments)];
                        const size_t length = std::max<size_t> (1, std::strlen (fragment));
                        block.insert (fragment, 1 + rng () % length, at);
                        break;
                    }
                }
            }
        }
        else
        {
            // Text-level damage that keeps the header right, so the parser and the tree see it.
            juce::String text = goodText;
            const int edits = 1 + (int) (rng () % 4);
            for (int e = 0; e < edits; ++e)
            {
                const int at = (int) (rng () % (juce::uint32) std::max (1, text.length ()));
                const char* fragment = fragments[rng () % std::size (fragments)];
                // Either up to 5 characters are replaced at one place, or the start of matching
                // values is swapped: with 12 drawn and nan picked, a value beginning with 123
                // becomes nan3.
                if (rng () % 2 == 0)
                    text = text.replaceSection (at, (int) (rng () % 6), fragment);
                else
                    text = text.replace ("value=\"" + juce::String ((int) (rng () % 30)),
                                         "value=\"" + juce::String (fragment));
            }
            // The stream trims block to the bytes written when it is destroyed at the end of this
            // branch, so block is complete only after that.
            juce::MemoryOutputStream out (block, false);
            out.writeInt ((int) StateBlob::kMagic);
            // The length counts UTF-8 bytes, not characters, and leaves out the zero byte written
            // last.
            out.writeInt ((int) text.getNumBytesAsUTF8 ());
            out.write (text.toRawUTF8 (), text.getNumBytesAsUTF8 ());
            out.writeByte (0);
        }

        // p is not reset between rounds, so a state lands on whatever earlier ones left. The
        // comparison is therefore with the values just before this restore.
        const auto before = valuesOf (p);
        p.setStateInformation (block.getData (), (int) block.getSize ());

        auto xml = StateBlob::read (block.getData (), (int) block.getSize ());
        // A blob counts as accepted if it can be read and has the right root in upper or lower
        // case. One that fails either test must leave p as it was.
        const bool accepted = xml != nullptr && xml->getTagName ().equalsIgnoreCase ("Parameters");
        readable += accepted ? 1 : 0;
        if (!accepted)
        {
            ASSERT_EQ (valuesOf (p), before) << "iteration " << iteration;
        }

        for (const char* id : kIds)
        {
            const float v = p.apvts.getParameter (id)->getValue ();
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f)
                << id << " = " << v << " at " << iteration;
        }
    }
    // If nearly all blobs were refused, the range check would pass without a restore having
    // changed anything, so a minimum of readable ones is required.
    EXPECT_GT (readable, 100) << "the mutator should also reach the tree";
}
