/*
 * Keeps a plug-in's parameters and its LV2 control ports in step. Before a block, beforeRun moves
 * ports the host changed into their parameters; after it, afterRun strips the client's own
 * parameter messages from the output and appends a message for values the host does not hold. Both
 * directions share the ports list, where lastSeen is the port's side and hostHolds the host's, so
 * a value just taken from the host is not echoed back. connect has to give a port its data before
 * it is read, and save and restore carry lastSeen across sessions.
 */
#include "Lv2ParameterPorts.h"

#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace
{
// One slot per thread, so plug-ins created at the same time on different threads do not take each
// other's processor.
thread_local juce::AudioProcessor* lastCreated = nullptr;

// Ardour's automation extension (libs/ardour/ardour/lv2_extensions.h of Ardour).
constexpr const char* kAutomateFinalize = "http://ardour.org/lv2/automate#finalize";
constexpr const char* kAutomateParameter = "http://ardour.org/lv2/automate#parameter";
constexpr const char* kAutomateValue = "http://ardour.org/lv2/automate#value";

/** One "finalize" message as an event of a sequence: an object with an Int and a Float. */
struct FinalizeEvent
{
    LV2_Atom_Event event;
    LV2_Atom_Object_Body object;
    LV2_Atom_Property_Body parameterKey;
    std::int32_t parameter;
    std::int32_t parameterPad;
    LV2_Atom_Property_Body valueKey;
    float value;
    std::int32_t valuePad;
};
// Event header 16, object body 8, then twice a property header of 16 and a value padded from 4 to
// 8: 16 + 8 + 24 + 24 = 72.
static_assert (sizeof (FinalizeEvent) == 72, "an event of whole 64-bit words, as sequences keep them");

std::uint8_t* sequenceEvents (LV2_Atom_Sequence& sequence) noexcept
{
    return reinterpret_cast<std::uint8_t*> (&sequence + 1);
}

// The atom's size counts from the sequence body, not from the first event: an empty sequence has
// size 8, the body alone, and ends where its events would begin.
std::uint8_t* sequenceEnd (LV2_Atom_Sequence& sequence) noexcept
{
    return reinterpret_cast<std::uint8_t*> (&sequence.body) + sequence.atom.size;
}
} // namespace

juce::AudioProcessor* Lv2ParameterPorts::noteCreated (juce::AudioProcessor* processor) noexcept
{
    lastCreated = processor;
    return processor;
}

juce::AudioProcessor* Lv2ParameterPorts::takeCreated () noexcept
{
    return std::exchange (lastCreated, nullptr);
}

std::uint32_t Lv2ParameterPorts::firstParameterPort (const juce::AudioProcessor& processor) noexcept
{
    // With two inputs and two outputs the audio ports are 0 to 3, the five others 4 to 8, and the
    // first parameter is port 9.
    return (std::uint32_t) (processor.getTotalNumInputChannels () + processor.getTotalNumOutputChannels () +
                            5);
}

std::uint32_t Lv2ParameterPorts::atomOutputPort (const juce::AudioProcessor& processor) noexcept
{
    return (std::uint32_t) (processor.getTotalNumInputChannels () + processor.getTotalNumOutputChannels () +
                            1);
}

Lv2ParameterPorts::Lv2ParameterPorts (juce::AudioProcessor& processor, const LV2_URID_Map& map,
                                      const char* pluginUri)
    : first (firstParameterPort (processor))
{
    // URIs become integers here because mapping may lock or allocate; the audio thread then
    // compares numbers.
    const auto urid = [&map] (const char* uri) { return map.map (map.handle, uri); };
    urids.atomObject = urid (LV2_ATOM__Object);
    urids.atomBlank = urid (LV2_ATOM__Blank);
    urids.atomInt = urid (LV2_ATOM__Int);
    urids.atomFloat = urid (LV2_ATOM__Float);
    urids.atomUrid = urid (LV2_ATOM__URID);
    urids.atomSequence = urid (LV2_ATOM__Sequence);
    urids.patchSet = urid (LV2_PATCH__Set);
    urids.patchProperty = urid (LV2_PATCH__property);
    urids.finalize = urid (kAutomateFinalize);
    urids.parameter = urid (kAutomateParameter);
    urids.value = urid (kAutomateValue);
    urids.atomString = urid (LV2_ATOM__String);
    urids.portValues = urid ((juce::String (pluginUri) + "#portValues").toRawUTF8 ());

    for (auto* parameter : processor.getParameters ())
    {
        // A parameter that is not ranged still takes an entry, so that port first + i remains
        // parameter i.
        Port port;
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            port.parameter = ranged;
            port.asFloat = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            port.asChoice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            port.asBool = dynamic_cast<juce::AudioParameterBool*> (ranged);
            // The property under which JUCE's client sends the parameter's changes.
            const auto property =
                juce::String (pluginUri) + ":" + juce::URL::addEscapeChars (ranged->getParameterID (), true);
            port.property = urid (property.toRawUTF8 ());
            port.hostHolds = ranged->convertFrom0to1 (ranged->getDefaultValue ());
            port.lastSeen.store (port.hostHolds);
            const auto& range = ranged->getNormalisableRange ();
            // A range of 20 to 20000 gives about 0.02, which absorbs float rounding in the
            // conversions.
            port.tolerance = std::abs (range.end - range.start) * 1.0e-6f;
        }
        ports.push_back (std::move (port));
    }
    watched.resize (ports.size ());
    for (std::size_t i = 0; i < ports.size (); ++i)
        watched[i].seen = ports[i].lastSeen.load ();
}

float Lv2ParameterPorts::valueOf (const Port& port) noexcept
{
    if (port.asFloat != nullptr)
        return port.asFloat->get ();
    if (port.asChoice != nullptr)
        return (float) port.asChoice->getIndex ();
    if (port.asBool != nullptr)
        return port.asBool->get () ? 1.0f : 0.0f;
    return port.parameter->convertFrom0to1 (port.parameter->getValue ());
}

bool Lv2ParameterPorts::connect (std::uint32_t port, void* data) noexcept
{
    if (port < first || port - first >= ports.size ())
        return false;
    auto& p = ports[port - first];
    p.data = static_cast<const float*> (data);
    if (p.parameter != nullptr)
        watched[port - first].data = p.data;
    // True even for an entry without a parameter: the index is still not one of JUCE's.
    return true;
}

void Lv2ParameterPorts::beforeRun () noexcept
{
    for (std::size_t i = 0; i < watched.size (); ++i)
    {
        auto& look = watched[i];
        if (look.data == nullptr)
            continue;
        // Most blocks move no port.
        const float value = *look.data;
        if (value == look.seen)
            continue;
        // Noted before the tolerance check, so a tiny move is looked at once. lastSeen stays put
        // meanwhile, so slow drift adds up: with a tolerance of 0.02 and lastSeen 100, a port at
        // 100.015 is passed over and 100.03 goes through.
        look.seen = value;

        auto& port = ports[i];
        if (!std::isfinite (value) ||
            std::abs (value - port.lastSeen.load (std::memory_order_relaxed)) <= port.tolerance)
            continue;

        port.lastSeen.store (value, std::memory_order_relaxed);
        // The raw port value is kept, not the clamped one. If the host sends 12 to a range ending
        // at 10, the parameter becomes 10, and afterRun sees the difference and tells the host 10.
        port.hostHolds = value;
        const float normalised = juce::jlimit (0.0f, 1.0f, port.parameter->convertTo0to1 (value));
        if (normalised != port.parameter->getValue ())
            port.parameter->setValueNotifyingHost (normalised);
    }
}

bool Lv2ParameterPorts::isParameterMessage (const LV2_Atom& body) const noexcept
{
    if ((body.type != urids.atomObject && body.type != urids.atomBlank) ||
        body.size < sizeof (LV2_Atom_Object_Body))
        return false;
    const auto& object = reinterpret_cast<const LV2_Atom_Object&> (body);
    if (object.body.otype != urids.patchSet)
        return false;

    LV2_ATOM_OBJECT_FOREACH (&object, property)
    {
        if (property->key != urids.patchProperty || property->value.type != urids.atomUrid)
            continue;
        const auto urid = reinterpret_cast<const LV2_Atom_URID&> (property->value).body;
        for (const auto& port : ports)
            if (port.parameter != nullptr && port.property == urid)
                return true;
    }
    return false;
}

// Compacts the sequence in place: kept events slide down over removed ones, and the size shrinks
// to match.
std::int64_t Lv2ParameterPorts::removeParameterMessages (LV2_Atom_Sequence& sequence) const noexcept
{
    std::int64_t lastFrame = 0;
    auto* write = sequenceEvents (sequence);
    auto* const end = sequenceEnd (sequence);
    for (auto* read = write; read + sizeof (LV2_Atom_Event) <= end;)
    {
        const auto& event = *reinterpret_cast<const LV2_Atom_Event*> (read);
        const auto length = (std::uint32_t) sizeof (LV2_Atom_Event) + lv2_atom_pad_size (event.body.size);
        // An event that claims more bytes than remain ends the walk, and it and what follows are
        // dropped. A body of 20 bytes is padded to 24 and needs 40 with its header.
        if (length > (std::uint32_t) (end - read))
            break;
        if (!isParameterMessage (event.body))
        {
            lastFrame = event.time.frames;
            if (write != read)
                std::memmove (write, read, length);
            write += length;
        }
        read += length;
    }
    sequence.atom.size = (std::uint32_t) (write - reinterpret_cast<std::uint8_t*> (&sequence.body));
    return lastFrame;
}

bool Lv2ParameterPorts::appendFinalize (LV2_Atom_Sequence& sequence, std::uint32_t capacity,
                                        std::int64_t frame, std::uint32_t port, float value) const noexcept
{
    const auto used = (std::uint32_t) sizeof (LV2_Atom) + sequence.atom.size;
    // The first test keeps the subtraction from wrapping. An empty sequence uses 8 + 8 = 16 bytes,
    // so a capacity of 88 has room for exactly one message of 72.
    if (used > capacity || capacity - used < sizeof (FinalizeEvent))
        return false;

    FinalizeEvent message{};
    // The time of the last kept event, so that times in the sequence do not go backwards.
    message.event.time.frames = frame;
    message.event.body.type = urids.atomObject;
    message.event.body.size = (std::uint32_t) (sizeof (FinalizeEvent) - sizeof (LV2_Atom_Event));
    message.object.id = 0;
    message.object.otype = urids.finalize;
    message.parameterKey.key = urids.parameter;
    message.parameterKey.value.type = urids.atomInt;
    message.parameterKey.value.size = sizeof (std::int32_t);
    message.parameter = (std::int32_t) port;
    message.valueKey.key = urids.value;
    message.valueKey.value.type = urids.atomFloat;
    message.valueKey.value.size = sizeof (float);
    message.value = value;

    // After every event the plug-in wrote, not before the last of them.
    std::memcpy (sequenceEnd (sequence), &message, sizeof (message));
    sequence.atom.size += (std::uint32_t) sizeof (message);
    return true;
}

void Lv2ParameterPorts::afterRun (LV2_Atom_Sequence* output, std::uint32_t capacity) noexcept
{
    if (output == nullptr || output->atom.type != urids.atomSequence ||
        output->atom.size < sizeof (LV2_Atom_Sequence_Body) ||
        sizeof (LV2_Atom) + output->atom.size > capacity)
        return;

    // Removal comes first because it frees room for the messages appended below.
    const auto frame = removeParameterMessages (*output);

    for (std::uint32_t i = 0; i < ports.size (); ++i)
    {
        auto& port = ports[i];
        if (port.parameter == nullptr)
            continue;
        const float value = valueOf (port);
        // A port cannot hold a value that is not a finite number: told, it would differ from
        // what the host holds at every block, and be told again at every block.
        if (!std::isfinite (value) || std::abs (value - port.hostHolds) <= port.tolerance)
            continue;
        // A full buffer leaves the rest for the next block.
        if (!appendFinalize (*output, capacity, frame, first + i, value))
            break;
        // Set only once the message is in the buffer, so a value that found no room still differs
        // and is tried again at the next block.
        port.hostHolds = value;
    }
}

LV2_State_Status Lv2ParameterPorts::save (LV2_State_Store_Function store, LV2_State_Handle handle) const
{
    // "<parameter ID>=<value>" per port, separated by blanks: one line, as some hosts keep
    // only the first line of a text.
    juce::String text;
    // lastSeen is written, not the parameter's current value, so restore can tell a port the host
    // has moved since from a parameter the plug-in moved.
    for (const auto& port : ports)
        if (port.parameter != nullptr)
            text << (text.isEmpty () ? "" : " ") << port.parameter->getParameterID () << "="
                 << juce::String (port.lastSeen.load (std::memory_order_relaxed), 9);

    return store (handle, urids.portValues, text.toRawUTF8 (), text.getNumBytesAsUTF8 () + 1,
                  urids.atomString, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

void Lv2ParameterPorts::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const auto* data = static_cast<const char*> (retrieve (handle, urids.portValues, &size, &type, &flags));
    if (data == nullptr || type != urids.atomString)
        return;

    // Whatever a host hands back: only entries that name a port and give a finite value
    // count, read as bytes (no text decoding) and without the locale's decimal sign.
    const std::string_view all (data, std::min<std::size_t> (size, 1u << 16));
    const auto text = all.substr (0, std::min (all.size (), all.find ('\0')));
    for (std::size_t start = 0; start < text.size ();)
    {
        auto end = text.find (' ', start);
        if (end == std::string_view::npos)
            end = text.size ();
        const auto entry = text.substr (start, end - start);
        // For "a=1 b=0.5" the first entry ends at 3 and the next starts at 4; the second ends at
        // 9, start becomes 10 and the loop stops. Two blanks in a row give an empty entry, which
        // has no equals sign and is skipped.
        start = end + 1;

        const auto equals = entry.find ('=');
        if (equals == std::string_view::npos)
            continue;
        const auto id = entry.substr (0, equals);
        const auto number = entry.substr (equals + 1);
        float value = 0.0f;
        const auto [rest, error] = std::from_chars (number.data (), number.data () + number.size (), value);
        // The number must fill the entry to its end, so "1.5x" is left out whole.
        if (error != std::errc () || rest != number.data () + number.size () || !std::isfinite (value))
            continue;

        for (auto& port : ports)
            if (port.parameter != nullptr && port.parameter->getParameterID ().toStdString () == id)
            {
                port.lastSeen.store (value);
                // Say 3 was stored, the plug-in's own state gives 5 and the host's port reads 3:
                // beforeRun finds no change from lastSeen and leaves 5, then afterRun tells the
                // host 5. Had the host's port read 4, 4 would win.
                port.hostHolds = value;
                // The host's port may hold another value: the next block compares it afresh.
                watched[(std::size_t) (&port - ports.data ())].seen =
                    std::numeric_limits<float>::quiet_NaN ();
            }
    }
}
