#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** The parameters of a plug-in in an LV2 host, as input control ports.

    Hosts show and store what they hold themselves. JUCE's LV2 client offers parameters as
    patch properties, and Ardour 7 shows a property only as the value it last set itself (0
    before that, and 0 again after a session is reopened), whatever the plug-in runs with.
    Control ports it reads, stores and restores: so every parameter is one, after JUCE's own
    ports, in the processor's order, carrying the parameter's value in its own units (the
    bundle's description declares them; cmake/lv2/fix-lv2-description.sh).

    - Host to plug-in: a port that the host changed since the last block sets its parameter
      (clamped to its range, a value that is not a finite number left out). Before the first
      block the ports count as holding the defaults the description declares, so the values
      a plug-in restored or took for itself stand until the host sets another. A saved state
      keeps the port values the plug-in had seen; after a restore the ports count as holding
      those, so a value the host set after the plug-in's last block (and saved as its port
      value) still reaches the restored plug-in, and one the plug-in changed since does not
      fall back to the host's older value.
    - Plug-in to host: a parameter whose value leaves what the host holds (the editor,
      settings sync, a restore, the instance number the plug-in took) is written to the host
      as Ardour's "finalize" message of its automation extension, which sets the control of
      a port marked "automationController"; other hosts pass it over. A value that is not a
      finite number is never written, as no port can hold it. JUCE's patch:Set
      messages for the parameters are taken out of the output, since no host knows those
      properties any more.

    [instantiate thread] constructor, connect, restore; [audio thread] beforeRun, afterRun,
    which neither allocate nor lock; [any thread] save.
*/
class Lv2ParameterPorts
{
public:
    /** The factory hands over each processor it makes; the LV2 entry point takes the one made
        for the instance it creates on this thread. Returns processor. */
    static juce::AudioProcessor* noteCreated (juce::AudioProcessor* processor) noexcept;
    /** The processor last handed over on this thread (once), or null. */
    static juce::AudioProcessor* takeCreated () noexcept;

    /** JUCE's LV2 client numbers its ports: audio inputs, audio outputs, the atom input and
        output, latency, free-wheeling and enabled. */
    static std::uint32_t firstParameterPort (const juce::AudioProcessor&) noexcept;
    static std::uint32_t atomOutputPort (const juce::AudioProcessor&) noexcept;

    Lv2ParameterPorts (juce::AudioProcessor&, const LV2_URID_Map&, const char* pluginUri);

    /** True when port is a parameter's; its value is read from data at each block. */
    bool connect (std::uint32_t port, void* data) noexcept;

    /** Before the plug-in runs a block: the host's changed ports into the parameters. */
    void beforeRun () noexcept;

    /** After the plug-in ran a block into output (capacity: the bytes from output's start that
        the host gave, as the output's size said before the block): its patch:Set messages
        for the parameters removed, the values the host does not hold yet appended. */
    void afterRun (LV2_Atom_Sequence* output, std::uint32_t capacity) noexcept;

    /** Stores the port values seen last, beside the plug-in's own state. */
    LV2_State_Status save (LV2_State_Store_Function, LV2_State_Handle) const;
    /** Takes back stored port values, if the state holds any; others keep what they were. */
    void restore (LV2_State_Retrieve_Function, LV2_State_Handle);

    std::uint32_t numPorts () const noexcept { return (std::uint32_t) ports.size (); }

private:
    struct Port
    {
        juce::RangedAudioParameter* parameter = nullptr;
        LV2_URID property = 0; // JUCE's patch property of the parameter
        const float* data = nullptr;
        std::atomic<float> lastSeen{0.0f}; // the port's value at the last block
        float hostHolds = 0.0f;            // what the host was last seen or told to hold
        float tolerance = 0.0f;            // differences below it are rounding
        // The parameter as its own type, whose value in its units is a plain load.
        juce::AudioParameterFloat* asFloat = nullptr;
        juce::AudioParameterChoice* asChoice = nullptr;
        juce::AudioParameterBool* asBool = nullptr;

        Port () = default;
        Port (Port&& other) noexcept
            : parameter (other.parameter)
            , property (other.property)
            , data (other.data)
            , lastSeen (other.lastSeen.load ())
            , hostHolds (other.hostHolds)
            , tolerance (other.tolerance)
            , asFloat (other.asFloat)
            , asChoice (other.asChoice)
            , asBool (other.asBool)
        {
        }
    };

    /** The parameter's value in its port's units. JUCE keeps a float parameter in its own
        units and converts it for getValue (a power for a skewed range), too dear for every
        port at every block. */
    static float valueOf (const Port&) noexcept;
    /** Returns the time of the last event it kept (0 without one). */
    std::int64_t removeParameterMessages (LV2_Atom_Sequence&) const noexcept;
    bool isParameterMessage (const LV2_Atom& body) const noexcept;
    bool appendFinalize (LV2_Atom_Sequence&, std::uint32_t capacity, std::int64_t frame, std::uint32_t port,
                         float value) const noexcept;

    /** What a block looks at first, per port in the same order, packed: the value its port held
        at the last block (a value that is not a number makes the next block look closer). */
    struct Watched
    {
        const float* data = nullptr; // null for a port that is no parameter's
        float seen = 0.0f;
    };

    std::vector<Port> ports;
    std::vector<Watched> watched;
    std::uint32_t first = 0;
    struct
    {
        LV2_URID atomObject, atomBlank, atomInt, atomFloat, atomUrid, atomSequence;
        LV2_URID patchSet, patchProperty;
        LV2_URID finalize, parameter, value;
        LV2_URID atomString, portValues;
    } urids{};
};
