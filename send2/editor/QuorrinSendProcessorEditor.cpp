/*
 * Runs the plug-in window: it binds knobs, switches and the preset menu to the processor's
 * parameters and shows two live meters. User changes travel through the attachments into the
 * parameter state, while meter values come the other way, read from the processor's atomics on a
 * display tick. The constructor builds the look first, then the controls, then the attachments,
 * and starts the ticks last; the destructor takes this apart in roughly the opposite order.
 * Controls borrow the look by raw pointer, so it must outlive their use of it.
 */
#include "QuorrinSendProcessorEditor.h"

#include "LayoutPlaces.h"
#include "QuorrinSendAudioProcessor.h"
#include "Send2EditorLayout.h"
#include "SendIIParameters.h"
#include "SendParameterIDs.h"
#include "SliderTextEntry.h"

#include <exception>

namespace
{
const juce::Colour kTextBoxBackground{0xff1a1a1a};
constexpr double kTicksPerSecond = 60.0;

namespace layout = Send2EditorLayout;
} // namespace

// The parameters a preset stores: the compressor, the equaliser and their order. Bus, gate,
// pre-process and send bypass are left out, so they are not part of the list given to the preset
// store. The vector is built on the first call and lives until the program ends, so the reference
// stays valid.
const std::vector<juce::String>& QuorrinSendProcessorEditor::presetParamIds ()
{
    static const std::vector<juce::String> ids{
        SendIIParameters::compEnabled,  SendIIParameters::compThreshold, SendIIParameters::compMakeup,
        SendIIParameters::compLimit,    SendIIParameters::eqEnabled,     SendIIParameters::compressorFirst,
        SendIIParameters::lowShelfFreq, SendIIParameters::lowShelfGain,  SendIIParameters::peakFreq,
        SendIIParameters::peakGain,     SendIIParameters::peakQ,         SendIIParameters::highShelfFreq,
        SendIIParameters::highShelfGain};
    return ids;
}

// Trailing slashes are trimmed before the path is added, so a root given with or without one
// yields a single slash at the join.
juce::URL QuorrinSendProcessorEditor::manualURL ()
{
    // The site's root is a build setting shared with the Receivers.
    return juce::URL (juce::String (QUORRIN_SITE_URL).trimCharactersAtEnd ("/") + "/manual-plus");
}

// The order of the steps matters: addWithLook needs the look, the attachments need configured
// controls, and setSize needs the meters because it runs resized.
QuorrinSendProcessorEditor::QuorrinSendProcessorEditor (QuorrinSendAudioProcessor& p, EmbeddedResources art,
                                                        juce::File documents)
    : AudioProcessorEditor (p)
    , artwork (art)
    , background (art, kBackgroundResource)
    , audioProcessor (p)
{
    // Made before any control, since addWithLook passes this pointer on and a null one would leave
    // the control with an inherited look.
    customLookAndFeel = std::make_unique<send2::CustomLookAndFeel> (artwork);

    gainReductionMeter = std::make_unique<VUMeter> (artwork);
    addAndMakeVisible (*gainReductionMeter);
    inputMeter = std::make_unique<InputMeter> (artwork);
    addAndMakeVisible (*inputMeter);

    presetBox.setTextWhenNothingSelected ("MENU");
    presetBox.addListener (this);
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    presetBox.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    addWithLook (presetBox);
    // Made before the menu, which is given a reference to the store.
    presetStore = std::make_unique<PresetFileStore> (
        p.apvts, PresetFileStore::Layout{kPresetFolder, presetParamIds (), "PARAMETERS"}, documents);
    presetMenu = std::make_unique<PresetMenu> (presetBox, *presetStore, *this);
    presetMenu->loadPresetList ();

    setupBigKnob (compThresholdSlider, {});
    setupBigKnob (compMakeupSlider, " dB");
    setupSmallKnob (lowShelfGainSlider, " dB");
    setupSmallKnob (lowShelfFreqSlider, " Hz");
    setupSmallKnob (peakGainSlider, " dB");
    setupSmallKnob (peakFreqSlider, " Hz");
    setupSmallKnob (peakQSlider, {});
    setupSmallKnob (highShelfGainSlider, " dB");
    setupSmallKnob (highShelfFreqSlider, " Hz");
    for (auto* gain : {&lowShelfGainSlider, &peakGainSlider, &highShelfGainSlider, &compMakeupSlider})
        gain->setDoubleClickReturnValue (true, 0.0);

    // Calls setupKnob directly because the bus knob has its own value box width, and because the
    // name "SendKnob" selects the stepped frames in CustomLookAndFeel.
    setupKnob (busSlider, "SendKnob", layout::busValueBoxWidth, {});
    busSlider.setNumDecimalPlacesToDisplay (0);

    gateSlider.setSliderStyle (juce::Slider::LinearVertical);
    // The name is functional: CustomLookAndFeel::getSliderLayout compares it with "Gate" to choose
    // the strip layout.
    gateSlider.setName ("Gate");
    gateSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, layout::gateValueBox.w,
                                layout::gateValueBox.h);
    gateSlider.setTextValueSuffix (" dB");
    gateSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    gateSlider.setColour (juce::Slider::textBoxBackgroundColourId, kTextBoxBackground);
    addWithLook (gateSlider);

    // The names decide the drawing. "CompLimitSwitch" contains "Switch" and is drawn as a switch,
    // while "CompButton" is drawn as a key. "DirectionSwitch" is also inverted, so with
    // compressorFirst on it shows its off image.
    const std::pair<juce::ToggleButton*, const char*> toggles[] = {{&compButton, "CompButton"},
                                                                   {&eqButton, "EqButton"},
                                                                   {&preProcessButton, "PreProcessButton"},
                                                                   {&sendBypassButton, "SendBypassButton"},
                                                                   {&compLimitSwitch, "CompLimitSwitch"},
                                                                   {&directionSwitch, "DirectionSwitch"}};
    for (auto& [toggle, name] : toggles)
    {
        toggle->setName (name);
        toggle->setClickingTogglesState (true);
        addWithLook (*toggle);
    }

    versionLabel.setText (kVersionText, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    addWithLook (versionLabel);
    manualLabel.setText ("Manual", juce::dontSendNotification);
    manualLabel.setJustificationType (juce::Justification::centred);
    addWithLook (manualLabel);
    manualLabel.onClick = [] { manualURL ().launchInDefaultBrowser (); };

    auto& state = p.apvts;
    const std::pair<const char*, juce::Slider*> sliders[] = {
        {SendIIParameters::compThreshold, &compThresholdSlider},
        {SendIIParameters::compMakeup, &compMakeupSlider},
        {SendIIParameters::lowShelfGain, &lowShelfGainSlider},
        {SendIIParameters::lowShelfFreq, &lowShelfFreqSlider},
        {SendIIParameters::peakGain, &peakGainSlider},
        {SendIIParameters::peakFreq, &peakFreqSlider},
        {SendIIParameters::peakQ, &peakQSlider},
        {SendIIParameters::highShelfGain, &highShelfGainSlider},
        {SendIIParameters::highShelfFreq, &highShelfFreqSlider},
        {SendParameterIDs::bus, &busSlider},
        {SendParameterIDs::gate, &gateSlider}};
    // An attachment gives the slider the parameter's range and current value, then keeps the two
    // in step. It holds references to both, so it has to go before either of them.
    for (auto& [id, slider] : sliders)
        sliderAttachments.push_back (std::make_unique<SliderAttachment> (state, id, *slider));
    // Follows the attachments because SliderAttachment installs its own text conversion on the
    // slider and would replace anything set earlier.
    SliderTextEntry::acceptChoiceNumbers (busSlider, &p.parameters.common.bus);

    const std::pair<const char*, juce::ToggleButton*> buttons[] = {
        {SendIIParameters::compEnabled, &compButton},
        {SendIIParameters::eqEnabled, &eqButton},
        {SendIIParameters::compLimit, &compLimitSwitch},
        {SendIIParameters::compressorFirst, &directionSwitch},
        {SendIIParameters::preProcess, &preProcessButton},
        {SendIIParameters::sendBypass, &sendBypassButton}};
    for (auto& [id, button] : buttons)
        buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, id, *button));

    // Without a strip the pointer keeps its null value, which updateMeters treats as a compressor
    // that is off.
    if (const auto& strip = p.parameters.strip)
        compEnabledParameter = &strip->compEnabled;

    // Triggers resized, which places the controls and both meters, so these must exist by now.
    setSize (kWidth, kHeight);
    // Comes last, so the first tick finds the meters and the compressor pointer in place. The
    // callback captures this, which is why the destructor stops the drive first.
    meterDrive.start (kTicksPerSecond, [this] { displayTick (); });
}

QuorrinSendProcessorEditor::~QuorrinSendProcessorEditor ()
{
    // No tick may reach a meter that is about to go.
    meterDrive.stop ();
    presetBox.removeListener (this);
    // The attachments are dropped while their controls and parameters still exist, since they
    // unregister from both as they go.
    buttonAttachments.clear ();
    sliderAttachments.clear ();

    // An exception leaving a destructor would end the whole host process, so failures in this
    // teardown stop here.
    try
    {
        // An open menu may still be drawing with the look, so menus are dismissed before it is
        // destroyed.
        juce::PopupMenu::dismissAllActiveMenus ();
        // The controls are members and outlive the reset below, so their pointers to the look are
        // cleared first.
        for (auto* component : componentsWithLook ())
            component->setLookAndFeel (nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        customLookAndFeel.reset ();
        gainReductionMeter.reset ();
        inputMeter.reset ();
    }
    catch (...)
    {
        // The look and the meters then go with the other members.
    }
    // Sits after the try block, so it also runs when the teardown above was cut short.
    background.reset ();
}

// Must list the same controls that go through addWithLook, currently twenty. One missing here
// would keep a pointer to the look after the destructor has deleted it. The meters are absent
// because they take the artwork directly and are not given this look.
std::vector<juce::Component*> QuorrinSendProcessorEditor::componentsWithLook ()
{
    return {&compThresholdSlider,
            &compMakeupSlider,
            &lowShelfGainSlider,
            &lowShelfFreqSlider,
            &peakGainSlider,
            &peakFreqSlider,
            &peakQSlider,
            &highShelfGainSlider,
            &highShelfFreqSlider,
            &busSlider,
            &gateSlider,
            &compButton,
            &eqButton,
            &preProcessButton,
            &sendBypassButton,
            &compLimitSwitch,
            &directionSwitch,
            &versionLabel,
            &manualLabel,
            &presetBox};
}

// The component does not take ownership of the look. A control added through here also belongs in
// componentsWithLook.
void QuorrinSendProcessorEditor::addWithLook (juce::Component& component)
{
    component.setLookAndFeel (customLookAndFeel.get ());
    addAndMakeVisible (component);
}

// Shared set-up for the rotary sliders. The name is what CustomLookAndFeel::drawRotarySlider
// matches to pick the film strip and frame rule, so an unknown name falls back to the base look's
// drawing.
void QuorrinSendProcessorEditor::setupKnob (juce::Slider& slider, const juce::String& name, int textBoxWidth,
                                            const juce::String& suffix)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setName (name);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, layout::valueBoxHeight);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, kTextBoxBackground);
    if (suffix.isNotEmpty ())
        slider.setTextValueSuffix (suffix);
    addWithLook (slider);
}

void QuorrinSendProcessorEditor::setupBigKnob (juce::Slider& slider, const juce::String& suffix)
{
    setupKnob (slider, "BigKnob", layout::bigKnobValueBoxWidth, suffix);
}

void QuorrinSendProcessorEditor::setupSmallKnob (juce::Slider& slider, const juce::String& suffix)
{
    setupKnob (slider, "SmallKnob", layout::eqValueBoxWidth, suffix);
}

void QuorrinSendProcessorEditor::paint (juce::Graphics& g)
{
    background.paint (g, *this);
}

void QuorrinSendProcessorEditor::resized ()
{
    try
    {
        // Places the twenty controls with the look and the two meters. A control added to the
        // editor but not to this list would keep empty bounds and stay invisible.
        LayoutPlaces::apply ({{&compThresholdSlider, layout::thresholdKnob},
                              {&compMakeupSlider, layout::makeupKnob},
                              {&lowShelfGainSlider, layout::lowShelfGainKnob},
                              {&lowShelfFreqSlider, layout::lowShelfFreqKnob},
                              {&peakGainSlider, layout::peakGainKnob},
                              {&peakFreqSlider, layout::peakFreqKnob},
                              {&peakQSlider, layout::peakQKnob},
                              {&highShelfGainSlider, layout::highShelfGainKnob},
                              {&highShelfFreqSlider, layout::highShelfFreqKnob},
                              {&busSlider, layout::busKnob},
                              {&gateSlider, layout::gateSlider},
                              {&compButton, layout::compButton},
                              {&eqButton, layout::eqButton},
                              {&preProcessButton, layout::preProcessButton},
                              {&sendBypassButton, layout::sendBypassButton},
                              {&compLimitSwitch, layout::compLimitSwitch},
                              {&directionSwitch, layout::directionSwitch},
                              {&presetBox, layout::presetBox},
                              {gainReductionMeter.get (), layout::gainReductionMeter},
                              {inputMeter.get (), layout::inputMeter},
                              {&versionLabel, layout::versionLabel},
                              {&manualLabel, layout::manualLabel}});
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a layout pass; the controls keep their last places.
    }
}

// Moves both meters to the processor's latest values and returns true if at least one changed,
// which tells displayTick whether a flush is worthwhile. With the compressor off and the input
// steady, neither setter need report a change and nothing is repainted.
bool QuorrinSendProcessorEditor::updateMeters ()
{
    bool changed = false;
    if (gainReductionMeter != nullptr)
    {
        // The meter rests while the compressor is off, whatever the processor computes.
        const bool compressorOn = compEnabledParameter != nullptr && compEnabledParameter->getValue () > 0.5f;
        // Relaxed loads are enough, as each value stands alone and no other data is read on the
        // strength of it. Going to 0 when the compressor is off brings the needle back to rest
        // instead of freezing it at the last reduction.
        const float reduction =
            compressorOn ? audioProcessor.gainReductionDb.load (std::memory_order_relaxed) : 0.0f;
        if (gainReductionMeter->setValue (reduction))
        {
            MainQueueMeterDrive::markDirtyNow (*gainReductionMeter);
            changed = true;
        }
    }
    // Checked separately from the first meter, so a still needle does not hold back a moving input
    // level.
    if (inputMeter != nullptr &&
        inputMeter->setLevel (audioProcessor.inputLevel.load (std::memory_order_relaxed)))
    {
        MainQueueMeterDrive::markDirtyNow (*inputMeter);
        changed = true;
    }
    return changed;
}

void QuorrinSendProcessorEditor::displayTick ()
{
    // A hidden window skips the work. Nothing is lost, because the next visible tick reads the
    // current values and not a queue of old ones.
    if (!isShowing ())
        return;
    // Flushes once after both meters have been marked, so a tick that moves both needs one flush,
    // and a tick that moves neither needs none.
    if (updateMeters ())
        MainQueueMeterDrive::flushPendingRepaints (*this);
}

void QuorrinSendProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    // The constructor registers this listener before it creates presetMenu, hence the null check.
    // Other boxes are ignored.
    if (box == &presetBox && presetMenu != nullptr)
        presetMenu->handleBoxChange ();
}
