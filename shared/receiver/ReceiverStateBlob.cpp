#include "ReceiverStateBlob.h"

#include "SavedStateGuard.h"

void ReceiverStateBlob::write (const juce::XmlElement& element, juce::MemoryBlock& dest)
{
    dest.reset();
    {
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) kMagic);
        out.writeInt (0);
        element.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    const auto textLength = (juce::uint32) dest.getSize() - (juce::uint32) (kHeaderSize + 1);
    // Little-endian whatever the machine, as the stored format requires.
    auto* bytes = static_cast<juce::uint8*> (dest.getData());
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (textLength >> (8 * i));
}

std::unique_ptr<juce::XmlElement> ReceiverStateBlob::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < kHeaderSize + 1)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return {};

    const auto storedLength = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0)
        return {};

    // The text ends at its first 0 byte; damaged or too deeply nested text is refused here
    // rather than handed to JUCE's decoder and parser.
    const int available = std::min (storedLength, sizeInBytes - kHeaderSize);
    return SavedStateGuard::parseXml (bytes + kHeaderSize, (size_t) available);
}

void ReceiverStateBlob::save (juce::AudioProcessorValueTreeState& tree, juce::MemoryBlock& dest)
{
    if (auto xml = tree.copyState().createXml())
        write (*xml, dest);
}

bool ReceiverStateBlob::restore (juce::AudioProcessorValueTreeState& tree, const void* data, int sizeInBytes)
{
    auto xml = read (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("Parameters"))
        return false;

    // A value that is no finite number would reach the audio path as NaN or infinity: such a
    // child is dropped, so its parameter keeps its value.
    SavedStateGuard::removeNonFiniteValues (*xml);
    tree.replaceState (completeRestoredTree (tree, juce::ValueTree::fromXml (*xml)));
    return true;
}

juce::ValueTree ReceiverStateBlob::completeRestoredTree (juce::AudioProcessorValueTreeState& tree,
                                                         juce::ValueTree restored)
{
    static const juce::Identifier idKey ("id"), valueKey ("value"), paramType ("PARAM");

    // A parameter the state lacks keeps its current value, and the next save lists it again.
    for (auto* parameter : tree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || restored.getChildWithProperty (idKey, ranged->getParameterID()).isValid())
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idKey, ranged->getParameterID(), nullptr);
        child.setProperty (valueKey, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        restored.appendChild (child, nullptr);
    }

    return restored;
}
