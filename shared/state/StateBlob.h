#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

/** The host-saved state of every plug-in: the framework's packed XML form.

    Layout (little-endian): the magic "VC2!" (0x21324356), the byte length of the XML text,
    the XML text on one line with the standard declaration, a 0 byte. The Receivers store
    their parameter tree; the Sends' tree also carries the property "lookaheadMs".

    write and read are pure functions [any thread]; save and restore work on a parameter
    tree under its lock [message thread, or the host's state thread].
*/
class StateBlob
{
public:
    static constexpr std::uint32_t kMagic = 0x21324356;
    static constexpr int kHeaderSize = 8;

    /** Replaces the contents of dest with the blob of the element. */
    static void write (const juce::XmlElement& element, juce::MemoryBlock& dest);

    /** The element of a blob, or null when the bytes are no blob: 8 bytes or fewer, another
        magic, a length of 0 or of 2^31 and more (more than any block can hold; the framework
        reads it as negative), text that SavedStateGuard refuses or that is not XML. A stored
        length larger than the block is cut to the bytes present; the text ends at the first
        0 byte. Nothing outside the given bytes is read. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    /** The tree's state (every parameter's current value flushed into it) as a blob. */
    static void save (juce::AudioProcessorValueTreeState& tree, juce::MemoryBlock& dest);

    /** Replaces the tree's state with the blob's when its element has the tree's type (in any
        case); returns false and changes nothing otherwise. A parameter the blob lacks, or
        whose value is no finite number, keeps its current value, and the next save lists it. */
    static bool restore (juce::AudioProcessorValueTreeState& tree, const void* data, int sizeInBytes);

private:
    static juce::ValueTree completeRestoredTree (juce::AudioProcessorValueTreeState& tree,
                                                 juce::ValueTree restored);
};
