/*
 * Wraps one plug-in instance as a small host: it prepares it, feeds it stereo blocks at a given
 * timeline position, and reads or sets parameters by name, ID or text. The constructor leaves the
 * plug-in prepared, and process relies on the work buffer and block limit set by the latest
 * prepare. Parameter access goes through one lookup that throws when nothing matches.
 */
#include "HostedPlugin.h"

#include <stdexcept>

HostedPlugin::HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance, double sampleRate,
                            int maxBlockSize)
    : plugin (std::move (instance))
    , transport (sampleRate)
    , rate (sampleRate)
    , maxBlock (maxBlockSize)
{
    // Buses are enabled before prepare, which sizes the work buffer from the resulting channel
    // counts.
    plugin->enableAllBuses ();
    plugin->setPlayHead (&transport);
    prepare (sampleRate, maxBlockSize);
}

HostedPlugin::~HostedPlugin ()
{
    plugin->releaseResources ();
    // The plug-in holds a bare pointer to the transport member, so it is detached before that
    // member goes away.
    plugin->setPlayHead (nullptr);
}

// A name match on any parameter wins over an ID match, and the first hit is returned. IDs may
// carry a prefix: one ending in "#gain" or ":gain" is found by "gain".
juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& nameOrId) const
{
    for (auto* p : plugin->getParameters ())
        if (p->getName (1024) == nameOrId)
            return p;

    for (auto* p : plugin->getParameters ())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
        {
            const auto id = hosted->getParameterID ();
            if (id == nameOrId || id.endsWith (":" + nameOrId) || id.endsWith ("#" + nameOrId))
                return p;
        }

    return nullptr;
}

juce::AudioProcessorParameter& HostedPlugin::parameter (const juce::String& nameOrId) const
{
    if (auto* p = findParameter (nameOrId))
        return *p;

    throw std::runtime_error (("no parameter \"" + nameOrId + "\" in " + plugin->getName ()).toStdString ());
}

// The gesture calls bracket the change as a user's edit in a host would be; value is in 0..1.
void HostedPlugin::setParameterNormalised (const juce::String& nameOrId, float value)
{
    auto& p = parameter (nameOrId);
    p.beginChangeGesture ();
    p.setValueNotifyingHost (value);
    p.endChangeGesture ();
}

// The plug-in's own parser turns the text into the normalised value.
void HostedPlugin::setParameterText (const juce::String& nameOrId, const juce::String& text)
{
    auto& p = parameter (nameOrId);
    setParameterNormalised (nameOrId, p.getValueForText (text));
}

float HostedPlugin::parameterNormalised (const juce::String& nameOrId) const
{
    return parameter (nameOrId).getValue ();
}

juce::String HostedPlugin::parameterText (const juce::String& nameOrId) const
{
    auto& p = parameter (nameOrId);
    return p.getText (p.getValue (), 1024);
}

void HostedPlugin::prepare (double sampleRate, int maxBlockSize)
{
    rate = sampleRate;
    maxBlock = maxBlockSize;
    // Resources are released first so that prepare can be called again with another rate or block
    // size.
    plugin->releaseResources ();
    plugin->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    work.setSize (juce::jmax (2, plugin->getTotalNumInputChannels (), plugin->getTotalNumOutputChannels ()),
                  maxBlockSize);
}

void HostedPlugin::process (juce::AudioBuffer<float>& stereo, std::int64_t positionSamples)
{
    const int n = stereo.getNumSamples ();
    jassert (n <= maxBlock);

    // Set before processBlock, since the plug-in asks the play head for its position during that
    // call.
    transport.setPositionSamples (positionSamples);

    // The view borrows the work buffer's channels at this block's length, without copying samples.
    // It is cleared because work still holds the previous block's output; input channels beyond
    // the caller's therefore receive silence.
    juce::AudioBuffer<float> view (work.getArrayOfWritePointers (), work.getNumChannels (), n);
    view.clear ();
    for (int c = 0; c < juce::jmin (stereo.getNumChannels (), view.getNumChannels ()); ++c)
        view.copyFrom (c, 0, stereo, c, 0, n);

    // Events the plug-in left in the buffer must not come back as input in the next block.
    midi.clear ();
    plugin->processBlock (view, midi);

    for (int c = 0; c < juce::jmin (stereo.getNumChannels (), view.getNumChannels ()); ++c)
        stereo.copyFrom (c, 0, view, c, 0, n);
}

juce::String HostedPlugin::savedStateText ()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // The raw state is the fallback when neither wrapper below is recognised. A VST3 host's state
    // is XML whose IComponent element holds the plug-in's part as base64.
    juce::MemoryBlock inner = state;
    if (auto xml =
            juce::AudioProcessor::getXmlFromBinary (state.getData (), static_cast<int> (state.getSize ())))
        if (auto* component = xml->getChildByName ("IComponent"))
            inner.fromBase64Encoding (component->getAllSubText ());

    // An LV2 host keeps it as Turtle, the plug-in's own block as JUCE's base64 text under
    // "<plug-in URI>:StateString".
    const auto turtle = state.toString ();
    // The payload is the first quoted string after the key, so the cut runs from one quote mark to
    // the next.
    if (turtle.contains (":StateString"))
        inner.fromBase64Encoding (turtle.fromFirstOccurrenceOf (":StateString", false, false)
                                      .fromFirstOccurrenceOf ("\"", false, false)
                                      .upToFirstOccurrenceOf ("\"", false, false));

    // Keep the printable bytes: the state is a binary header around XML text.
    juce::String text;
    for (size_t i = 0; i < inner.getSize (); ++i)
    {
        const auto c = static_cast<char> (inner[i]);
        // Other bytes, line breaks included, become spaces, so the text has one character per
        // state byte.
        text += (c >= 32 && c < 127) ? juce::String::charToString (c) : juce::String (" ");
    }
    return text;
}
