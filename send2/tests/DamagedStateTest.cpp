// Damaged saved states handed to a running Send II and Receiver II: nothing crashes, no
// parameter or sample becomes non-finite, and the pair goes on publishing and ducking.
#include "SendIIEdition.h"
#include "Receiver2Edition.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "ReceiverStateBlob.h"
#include "SendStateBlob.h"
#include "SendTestSupport.h"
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

/** A Send and a Receiver of one process on one bus, played block by block at one position. */
class Pair
{
public:
    Pair ()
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
    QuorrinSendAudioProcessor send{send2::edition ()};
    QuorrinReceiverAudioProcessor receiver{receiver2::edition ()};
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

class DamagedState : public ::testing::Test
{
protected:
    DamagedState () { UsagePing::pingSent.store (true); } // a test Receiver never pings

    /** Every damage of one plug-in's state, made from its good state. */
    template <typename Blob>
    static std::vector<Damage> damagesOf (juce::AudioProcessor& p)
    {
        std::vector<std::string> ids;
        for (auto* param : p.getParameters ())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                ids.push_back (ranged->getParameterID ().toStdString ());
        EXPECT_EQ (ids.size (), (size_t) p.getParameters ().size ());

        juce::MemoryBlock good;
        p.getStateInformation (good);
        const auto goodXml = Blob::read (good.getData (), (int) good.getSize ());

        std::vector<Damage> out;
        const auto add = [&] (const std::string& what, const std::function<void (juce::XmlElement&)>& damage,
                              bool keepsValues)
        {
            auto xml = std::make_unique<juce::XmlElement> (*goodXml);
            damage (*xml);
            Damage d{what, {}, keepsValues};
            Blob::write (*xml, d.blob);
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
        Blob::write (juce::XmlElement ("x"), deep.blob);
        deep.blob.setSize (8);
        deep.blob.append (deepText.toRawUTF8 (), deepText.getNumBytesAsUTF8 () + 1);
        const auto length = (std::uint32_t) deepText.getNumBytesAsUTF8 ();
        deep.blob.copyFrom (&length, 4, 4);
        out.push_back (std::move (deep));
        return out;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    OwnSharedObjects objects;
    send_test::ScopedClocks clocks;
};

TEST_F (DamagedState, EveryDamageKeepsBothPlugInsFiniteAndDucking)
{
    Pair pair;
    const auto ducked = 0.5f * std::pow (10.0f, -6.0f / 20.0f);
    ASSERT_GE (pair.play (1), 0.0f); // the Receiver's first block settles its column
    ASSERT_LT (pair.play (80), ducked);

    const auto receiverDamages = damagesOf<ReceiverStateBlob> (pair.receiver);
    const auto sendDamages = damagesOf<SendStateBlob> (pair.send);

    juce::MemoryBlock goodReceiver, goodSend;
    pair.receiver.getStateInformation (goodReceiver);
    pair.send.getStateInformation (goodSend);

    for (const bool toReceiver : {true, false})
        for (const auto& damage : toReceiver ? receiverDamages : sendDamages)
        {
            SCOPED_TRACE ((toReceiver ? "Receiver: " : "Send: ") + damage.what);
            juce::AudioProcessor& target = toReceiver ? (juce::AudioProcessor&) pair.receiver : pair.send;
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
} // namespace
