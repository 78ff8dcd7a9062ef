// One table of damaged saved states handed to each of the four plug-ins while it plays with a
// partner of its edition (Send II with Receiver II, Send with Receiver): nothing crashes, no
// parameter or sample becomes non-finite, and the pair goes on publishing and ducking.
#include "ParametersSyncManager.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "Receiver1Edition.h"
#include "Receiver2Edition.h"
#include "SendFirstEdition.h"
#include "SendIIEdition.h"
#include "SendTestSupport.h"
#include "StateBlob.h"
#include "UsagePing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Both spellings of each, and a number beyond float.
const char* const kNotFinite[] = {"nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e39"};
const char* const kHuge[] = {"1e30", "-1e30", "3.4e38", "99999999999999999999"};
const char* const kWrongTypes[] = {"", "abc", "0.5 dB", "[1,2]", "true"};

enum class Plugin
{
    receiverII,
    receiverI,
    sendII,
    sendI
};

const char* nameOf (Plugin plugin)
{
    switch (plugin)
    {
        case Plugin::receiverII:
            return "ReceiverII";
        case Plugin::receiverI:
            return "Receiver";
        case Plugin::sendII:
            return "SendII";
        case Plugin::sendI:
            return "Send";
    }
    return "";
}

void PrintTo (Plugin plugin, std::ostream* out)
{
    *out << nameOf (plugin);
}

bool isSend (Plugin plugin)
{
    return plugin == Plugin::sendII || plugin == Plugin::sendI;
}

bool isSecondEdition (Plugin plugin)
{
    return plugin == Plugin::receiverII || plugin == Plugin::sendII;
}

/** A Send and a Receiver of one process on one bus, played block by block at one position. */
class Pair
{
public:
    explicit Pair (bool secondEdition)
        : send (secondEdition ? send2::edition () : send1::edition ())
        , receiver (secondEdition ? receiver2::edition () : receiver1::edition ())
    {
        for (juce::AudioProcessor* p : {(juce::AudioProcessor*) &send, (juce::AudioProcessor*) &receiver})
        {
            p->setPlayHead (&head);
            p->setRateAndBufferSizeDetails (48000.0, kBlock);
            p->prepareToPlay (48000.0, kBlock);
        }
    }

    ~Pair ()
    {
        send.setPlayHead (nullptr);
        receiver.setPlayHead (nullptr);
    }

    /** Plays the voice through the Send and steady music through the Receiver; returns the
        Receiver's output peak over the last block, or -1 when a sample was not finite. */
    float play (int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < kBlock; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    voice.setSample (c, i, i % 2 == 0 ? 0.5f : -0.5f);
                    music.setSample (c, i, 0.5f);
                }

            send.processBlock (voice, midi);
            receiver.processBlock (music, midi);
            head.position += kBlock;
            send_test::ScopedClocks::advance (10);

            peak = 0.0f;
            for (const auto* buffer : {&voice, &music})
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < kBlock; ++i)
                    {
                        const auto v = buffer->getSample (c, i);
                        if (!std::isfinite (v))
                            return -1.0f;
                        if (buffer == &music)
                            peak = std::max (peak, std::abs (v));
                    }
        }
        return peak;
    }

    /** Records in all rings: a damaged "bus" may move the Send to another row. */
    std::uint64_t published () const
    {
        std::uint64_t total = 0;
        for (const auto& ring : send.getBus ().getSegment ()->buses)
            total += ring.writeCount.load ();
        return total;
    }

    static constexpr int kBlock = 512;
    QuorrinSendAudioProcessor send;
    QuorrinReceiverAudioProcessor receiver;
    send_test::FixedPlayHead head;
    juce::AudioBuffer<float> voice{2, kBlock}, music{2, kBlock};
    juce::MidiBuffer midi;
};

std::vector<float> valuesOf (juce::AudioProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.getParameters ())
        v.push_back (param->getValue ());
    return v;
}

bool allInRange (const std::vector<float>& values)
{
    return std::all_of (values.begin (), values.end (),
                        [] (float v) { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; });
}

/** A damaged state: its bytes, and whether every parameter must keep its value. */
struct Damage
{
    std::string what;
    juce::MemoryBlock blob;
    bool keepsValues;
};

class DamagedState : public ::testing::TestWithParam<Plugin>
{
protected:
    DamagedState () { UsagePing::pingSent.store (true); } // a test Receiver never pings

    /** Every damage of one plug-in's state, made from its good state. */
    static std::vector<Damage> damagesOf (juce::AudioProcessor& p)
    {
        std::vector<std::string> ids;
        for (auto* param : p.getParameters ())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                ids.push_back (ranged->getParameterID ().toStdString ());
        EXPECT_EQ (ids.size (), (size_t) p.getParameters ().size ());

        juce::MemoryBlock good;
        p.getStateInformation (good);
        const auto goodXml = StateBlob::read (good.getData (), (int) good.getSize ());

        std::vector<Damage> out;
        const auto add = [&] (const std::string& what, const std::function<void (juce::XmlElement&)>& damage,
                              bool keepsValues)
        {
            auto xml = std::make_unique<juce::XmlElement> (*goodXml);
            damage (*xml);
            Damage d{what, {}, keepsValues};
            StateBlob::write (*xml, d.blob);
            out.push_back (std::move (d));
        };
        // An empty id stands for every parameter.
        const auto setValue = [] (const std::string& id, const char* text)
        {
            return [id, text] (juce::XmlElement& xml)
            {
                for (auto* child : xml.getChildIterator ())
                    if (id.empty () || child->getStringAttribute ("id") == juce::String (id))
                        child->setAttribute ("value", text);
            };
        };

        for (const auto& id : ids)
            for (const char* text : kNotFinite)
                add (id + " = " + text, setValue (id, text), true);
        for (const char* text : kNotFinite)
            add (std::string ("every value = ") + text, setValue ({}, text), true);
        for (const auto& id : ids)
            for (const char* text : kHuge)
                add (id + " = " + text, setValue (id, text), false);
        for (const char* text : kWrongTypes)
            add (std::string ("every value = '") + text + "'", setValue ({}, text), true);

        add (
            "another root", [] (juce::XmlElement& xml) { xml.setTagName ("Garbage"); }, true);
        add (
            "parameters nested in parameters",
            [] (juce::XmlElement& xml)
            {
                auto* first = xml.getFirstChildElement ();
                first->addChildElement (new juce::XmlElement (*first));
            },
            true);

        // Raw bytes: JUCE's parser would overflow its stack on these before any check of ours.
        Damage deep{"nested 300 000 deep", {}, true};
        const auto deepText =
            juce::String::repeatedString ("<a>", 300000) + juce::String::repeatedString ("</a>", 300000);
        StateBlob::write (juce::XmlElement ("x"), deep.blob);
        deep.blob.setSize (8);
        deep.blob.append (deepText.toRawUTF8 (), deepText.getNumBytesAsUTF8 () + 1);
        const auto length = (std::uint32_t) deepText.getNumBytesAsUTF8 ();
        deep.blob.copyFrom (&length, 4, 4);
        out.push_back (std::move (deep));

        // The blob around good text damaged: no state at all.
        const auto raw = [&] (const std::string& what, const std::function<void (juce::MemoryBlock&)>& damage)
        {
            Damage d{what, good, true};
            damage (d.blob);
            out.push_back (std::move (d));
        };
        const auto putLength = [] (juce::uint32 stored)
        { return [stored] (juce::MemoryBlock& b) { b.copyFrom (&stored, 4, 4); }; };
        raw ("no bytes", [] (juce::MemoryBlock& b) { b.reset (); });
        raw ("another magic", [] (juce::MemoryBlock& b) { b[0] = 'X'; });
        raw ("length 0", putLength (0));
        raw ("length 0xFFFFFFFF", putLength (0xFFFFFFFFu));
        raw ("cut in the text", [] (juce::MemoryBlock& b) { b.setSize (b.getSize () / 2); });
        return out;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;
    send_test::ScopedClocks clocks;
};

TEST_P (DamagedState, EveryDamageKeepsThePairFiniteAndDucking)
{
    Pair pair (isSecondEdition (GetParam ()));
    const auto ducked = 0.5f * std::pow (10.0f, -6.0f / 20.0f);
    ASSERT_GE (pair.play (1), 0.0f); // the Receiver's first block settles its column
    ASSERT_LT (pair.play (80), ducked);

    juce::AudioProcessor& target =
        isSend (GetParam ()) ? (juce::AudioProcessor&) pair.send : (juce::AudioProcessor&) pair.receiver;
    const auto damages = damagesOf (target);

    juce::MemoryBlock goodReceiver, goodSend;
    pair.receiver.getStateInformation (goodReceiver);
    pair.send.getStateInformation (goodSend);

    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.what);
        const auto before = valuesOf (target);
        const auto publishedBefore = pair.published ();

        target.setStateInformation (damage.blob.getData (), (int) damage.blob.getSize ());

        const auto after = valuesOf (target);
        EXPECT_TRUE (allInRange (after));
        if (damage.keepsValues)
        {
            EXPECT_EQ (after, before);
        }

        const auto peak = pair.play (80);
        EXPECT_GE (peak, 0.0f) << "a sample was not finite";
        EXPECT_GT (pair.published (), publishedBefore);
        if (damage.keepsValues)
        {
            EXPECT_LT (peak, ducked) << "no longer ducking";
        }

        // Back to the good states for the next row.
        pair.receiver.setStateInformation (goodReceiver.getData (), (int) goodReceiver.getSize ());
        pair.send.setStateInformation (goodSend.getData (), (int) goodSend.getSize ());
    }
}

INSTANTIATE_TEST_SUITE_P (EveryPlugIn, DamagedState,
                          ::testing::Values (Plugin::receiverII, Plugin::receiverI, Plugin::sendII,
                                             Plugin::sendI),
                          [] (const ::testing::TestParamInfo<Plugin>& plugin)
                          { return nameOf (plugin.param); });
} // namespace
