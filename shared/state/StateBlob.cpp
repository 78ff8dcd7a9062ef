#include "StateBlob.h"

#include "SavedStateGuard.h"

#include <limits>

void StateBlob::write (const juce::XmlElement& element, juce::MemoryBlock& dest)
{
    dest.reset ();
    {
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) kMagic);
        out.writeInt (0); // the length, filled in below
        element.writeTo (out, juce::XmlElement::TextFormat ().singleLine ());
        out.writeByte (0);
    }

    const auto textLength = (std::uint32_t) (dest.getSize () - (size_t) kHeaderSize - 1);
    // Little-endian whatever the machine, as the stored format requires.
    auto* bytes = static_cast<juce::uint8*> (dest.getData ());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (textLength >> (8 * i));
}

std::unique_ptr<juce::XmlElement> StateBlob::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kHeaderSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return {};

    // No block of int size holds 2^31 bytes of text: such a length is damage, not a cut-off
    // state (the framework's own reader takes it as negative and refuses it too).
    const std::uint32_t storedLength = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength == 0 || storedLength > (std::uint32_t) std::numeric_limits<int>::max ())
        return {};

    // The text ends at its first 0 byte; damaged or too deeply nested text is refused here
    // rather than handed to JUCE's decoder and parser.
    const int available = std::min ((int) storedLength, sizeInBytes - kHeaderSize);
    return SavedStateGuard::parseXml (bytes + kHeaderSize, (size_t) available);
}

void StateBlob::save (juce::AudioProcessorValueTreeState& tree, juce::MemoryBlock& dest)
{
    if (auto xml = tree.copyState ().createXml ())
        write (*xml, dest);
}

bool StateBlob::restore (juce::AudioProcessorValueTreeState& tree, const void* data, int sizeInBytes)
{
    auto xml = read (data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName ().equalsIgnoreCase (tree.state.getType ().toString ()))
        return false;

    // A value that is no finite number would reach the audio path as NaN or infinity: such a
    // child is dropped, so its parameter keeps its value.
    SavedStateGuard::removeNonFiniteValues (*xml);
    tree.replaceState (completeRestoredTree (tree, juce::ValueTree::fromXml (*xml)));
    return true;
}

juce::ValueTree StateBlob::completeRestoredTree (juce::AudioProcessorValueTreeState& tree,
                                                 juce::ValueTree restored)
{
    static const juce::Identifier idKey ("id"), valueKey ("value"), paramType ("PARAM");

    // A parameter the state lacks keeps its current value, and the next save lists it again.
    for (auto* parameter : tree.processor.getParameters ())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || restored.getChildWithProperty (idKey, ranged->getParameterID ()).isValid ())
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idKey, ranged->getParameterID (), nullptr);
        child.setProperty (valueKey, ranged->convertFrom0to1 (ranged->getValue ()), nullptr);
        restored.appendChild (child, nullptr);
    }

    return restored;
}
