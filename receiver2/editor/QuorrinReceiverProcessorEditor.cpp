/*
 * Sets up the plugin window: it creates the controls, ties them to the processor's parameters
 * through attachments and refreshes the meters from a 60 Hz tick. Order matters in the
 * constructor: the look comes before the controls that use it, the attachments after the controls
 * are set up, the size once the meters exist, and the tick last. Each tick reads the processor's
 * levels, marks only what changed and flushes those repaints together. The destructor stops the
 * tick first, then drops the attachments, the look and the meters.
 */
#include "QuorrinReceiverProcessorEditor.h"

#include "LayoutPlaces.h"
#include "Receiver2EditorLayout.h"
#include "Receiver2Parameters.h"
#include "ReceiverParameterIDs.h"
#include "SliderTextEntry.h"
#include "UsagePing.h"

#include <cmath>
#include <exception>

namespace ids = ReceiverParameterIDs;
using own = Receiver2Parameters;
namespace layout = Receiver2EditorLayout;

namespace
{
// Opaque dark grey: alpha ff, then 1a each for red, green and blue.
constexpr juce::uint32 kTextBoxBackground = 0xff1a1a1a;
} // namespace

// The processor must outlive the editor, since the preset store, the indicators, the attachments
// and the display tick all work on it.
QuorrinReceiverProcessorEditor::QuorrinReceiverProcessorEditor (QuorrinReceiverAudioProcessor& p,
                                                                EmbeddedResources art)
    : AudioProcessorEditor (p)
    , artwork (art)
    , presetStore (p.apvts, presetLayout ())
    , presetMenu (presetBox, presetStore, *this)
    , receiverProcessor (p)
    , indicators (p, syncButton, lookaheadBox, updateLink)
{
    // The link handlers below read openLink when clicked, not when they are set up, so they use
    // whatever function it holds at that moment.
    openLink = [] (const juce::URL& url) { url.launchInDefaultBrowser (); };

    // Made before the controls are set up, since they are given a pointer to it. They do not own
    // it, so clearCustomLookAndFeel has to detach them before it is destroyed.
    customLookAndFeel = std::make_unique<receiver2::CustomLookAndFeel> (artwork);
    auto* look = customLookAndFeel.get ();

    // Both meters must exist before setSize, because resized places them.
    vuMeter = std::make_unique<VUMeter> (artwork);
    addAndMakeVisible (*vuMeter);
    sidechainMeter = std::make_unique<SidechainMeter> (artwork);
    addAndMakeVisible (*sidechainMeter);

    presetBox.setTextWhenNothingSelected ("MENU");
    presetBox.addListener (this);
    for (auto* box : {&presetBox, &lookaheadBox})
    {
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        box->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        box->setColour (juce::ComboBox::textColourId, juce::Colours::white);
    }
    presetBox.setLookAndFeel (look);
    addAndMakeVisible (presetBox);
    loadPresetList ();

    amountKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The look picks its strip by this name; another name would bring the stock rotary drawing.
    amountKnob.setName ("BigKnob");
    setupTextBox (amountKnob, layout::amountValueBoxWidth, layout::valueBoxHeight, " dB");
    amountKnob.setLookAndFeel (look);
    addAndMakeVisible (amountKnob);

    setupSmallKnob (attackKnob, " ms");
    setupSmallKnob (releaseKnob, " ms");

    // setupSmallKnob sets the name and the text box, so both are changed after it. Renamed too
    // early, the knob would end up as "SmallKnob" and lose its stepped frames.
    setupSmallKnob (receiverKnob, {});
    receiverKnob.setName ("ReceiveKnob");
    receiverKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, layout::stepValueBoxWidth,
                                  layout::valueBoxHeight);
    receiverKnob.setNumDecimalPlacesToDisplay (0);

    for (auto* knob : {&carveFreqKnob, &carveDepthKnob, &carveWidthKnob})
    {
        // As with the receiver knob, the name and box size must follow the set-up call. No suffix
        // is passed: the depth parameter's own text already ends in "dB".
        setupSmallKnob (*knob, {});
        knob->setName ("CarveKnob");
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, layout::stepValueBoxWidth,
                               layout::valueBoxHeight);
    }

    thresholdSlider.setSliderStyle (juce::Slider::LinearVertical);
    // Both the drawing and the layout of the strip depend on this name.
    thresholdSlider.setName ("Threshold");
    setupTextBox (thresholdSlider, layout::thresholdValueBox.w, layout::thresholdValueBox.h, " dB");
    thresholdSlider.setLookAndFeel (look);
    addAndMakeVisible (thresholdSlider);

    // The look tests for "SyncButton" and "MeterSwitch"; the other two names fall through to the
    // plain key. findControl can look up all four by these names.
    const std::pair<juce::ToggleButton*, const char*> toggles[] = {{&syncButton, "SyncButton"},
                                                                   {&bypassButton, "BypassButton"},
                                                                   {&carveButton, "CarveButton"},
                                                                   {&meterSwitch, "MeterSwitch"}};
    for (const auto& [button, name] : toggles)
    {
        button->setName (name);
        button->setClickingTogglesState (true);
        button->setLookAndFeel (look);
        addAndMakeVisible (*button);
    }

    lookaheadBox.setName ("Lookahead");
    // This property, not the name, makes the look draw the box flat.
    lookaheadBox.getProperties ().set ("qwCompactCombo", true);
    lookaheadBox.setLookAndFeel (look);
    indicators.setUp (); // the box's items must exist before its attachment
    addAndMakeVisible (lookaheadBox);

    versionLabel.setText (kVersionText, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setLookAndFeel (look);
    addAndMakeVisible (versionLabel);

    manualLink.setText ("Manual", juce::dontSendNotification);
    manualLink.setJustificationType (juce::Justification::centred);
    manualLink.setLookAndFeel (look);
    manualLink.onClick = [this] { openLink (manualURL ()); };
    addAndMakeVisible (manualLink);

    updateLink.setLookAndFeel (look);
    updateLink.onClick = [this] { openLink (updateURL ()); };
    // Added without being made visible, unlike the other controls; the indicators were given the
    // link in the initialiser list.
    addChildComponent (updateLink);

    auto& state = p.apvts;
    // An attachment sets its control to the parameter's present value at once and then keeps the
    // two in step. A slider attachment also installs the parameter's range and text conversion on
    // the slider.
    attackAttachment = std::make_unique<SliderAttachment> (state, ids::attack, attackKnob);
    releaseAttachment = std::make_unique<SliderAttachment> (state, ids::release, releaseKnob);
    amountAttachment = std::make_unique<SliderAttachment> (state, ids::amount, amountKnob);
    thresholdAttachment = std::make_unique<SliderAttachment> (state, ids::threshold, thresholdSlider);
    receiverAttachment = std::make_unique<SliderAttachment> (state, ids::receiver, receiverKnob);
    carveFreqAttachment = std::make_unique<SliderAttachment> (state, own::carveFreq, carveFreqKnob);
    carveDepthAttachment = std::make_unique<SliderAttachment> (state, own::carveDepth, carveDepthKnob);
    carveWidthAttachment = std::make_unique<SliderAttachment> (state, own::carveWidth, carveWidthKnob);
    // Comes after the receiver knob's attachment, whose constructor sets the slider's text
    // conversion functions and would overwrite earlier ones.
    SliderTextEntry::acceptChoiceNumbers (receiverKnob, &p.parameters.common.receiver);
    syncAttachment = std::make_unique<ButtonAttachment> (state, ids::syncEnabled, syncButton);
    bypassAttachment = std::make_unique<ButtonAttachment> (state, ids::bypass, bypassButton);
    carveAttachment = std::make_unique<ButtonAttachment> (state, own::eqCarve, carveButton);
    meterSourceAttachment = std::make_unique<ButtonAttachment> (state, own::meterSource, meterSwitch);
    lookaheadAttachment = std::make_unique<ComboBoxAttachment> (state, ids::lookahead, lookaheadBox);

    setResizable (false, false);
    // This calls resized, so the controls and both meters have to exist by now.
    setSize (layout::width, layout::height);

    // Started last, so that a tick finds a complete editor. The callback holds this, so the drive
    // must be stopped before the editor is taken apart.
    meterDrive.start (60.0, [this] { runDisplayTick (); });
}

QuorrinReceiverProcessorEditor::~QuorrinReceiverProcessorEditor ()
{
    // Stopped before anything is released, because a tick uses the meters and the indicators.
    meterDrive.stop ();
    presetBox.removeListener (this);

    // The attachments refer to both the controls and the parameter tree, so they go while both
    // still exist.
    attackAttachment.reset ();
    releaseAttachment.reset ();
    amountAttachment.reset ();
    thresholdAttachment.reset ();
    receiverAttachment.reset ();
    meterSourceAttachment.reset ();
    carveFreqAttachment.reset ();
    carveDepthAttachment.reset ();
    carveWidthAttachment.reset ();
    lookaheadAttachment.reset ();
    syncAttachment.reset ();
    bypassAttachment.reset ();
    carveAttachment.reset ();

    try
    {
        clearCustomLookAndFeel ();
    }
    catch (...)
    {
        // Nothing may leave a destructor; what is left goes with the members.
    }

    vuMeter.reset ();
    sidechainMeter.reset ();
}

void QuorrinReceiverProcessorEditor::clearCustomLookAndFeel ()
{
    // An open menu may still be drawing with this look, so menus are closed before it goes. The
    // call closes all active JUCE menus, not only those of this editor.
    juce::PopupMenu::dismissAllActiveMenus ();
    // A control that is given the look in the constructor must be listed here too; JUCE asserts in
    // debug builds when a look is destroyed while a component still refers to it.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &attackKnob, &releaseKnob, &amountKnob, &thresholdSlider, &receiverKnob, &meterSwitch,
             &carveFreqKnob, &carveDepthKnob, &carveWidthKnob, &syncButton, &bypassButton, &carveButton,
             &versionLabel, &manualLink, &updateLink, &presetBox, &lookaheadBox})
        c->setLookAndFeel (nullptr);
    // Passing null brings back JUCE's own default look, so the default cannot be left pointing at
    // a destroyed object.
    if (&juce::LookAndFeel::getDefaultLookAndFeel () == customLookAndFeel.get ())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    customLookAndFeel.reset ();
}

void QuorrinReceiverProcessorEditor::setupTextBox (juce::Slider& slider, int width, int height,
                                                   const juce::String& suffix)
{
    // The false leaves the box editable, so a value can be typed in.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, width, height);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (kTextBoxBackground));
    // An empty suffix is not set, so the slider keeps the one it has.
    if (suffix.isNotEmpty ())
        slider.setTextValueSuffix (suffix);
}

void QuorrinReceiverProcessorEditor::setupSmallKnob (juce::Slider& knob, const juce::String& suffix)
{
    // Callers that need another name or box size must set it after this call. The look must
    // already exist, as its pointer is passed on here.
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setName ("SmallKnob");
    setupTextBox (knob, layout::envelopeValueBoxWidth, layout::valueBoxHeight, suffix);
    knob.setLookAndFeel (customLookAndFeel.get ());
    addAndMakeVisible (knob);
}

const std::vector<juce::String>& QuorrinReceiverProcessorEditor::presetParamIds ()
{
    // The same nine IDs in the same order as the values of the settings sync. The receiver number,
    // the sync switch, bypass and the meter source are left out, so they are not among the
    // preset's parameters. Being static, the list can be returned by reference.
    static const std::vector<juce::String> presetIds{ids::attack,     ids::release,    ids::amount,
                                                     ids::threshold,  own::eqCarve,    own::carveFreq,
                                                     own::carveDepth, own::carveWidth, ids::lookahead};
    return presetIds;
}

PresetFileStore::Layout QuorrinReceiverProcessorEditor::presetLayout ()
{
    return {"QuorrinReceive/Presets", presetParamIds (), "PARAMETERS"};
}

void QuorrinReceiverProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    // The lookahead box needs no case here; its attachment carries its changes to the parameter.
    if (box == &presetBox)
        presetMenu.handleBoxChange ();
}

juce::URL QuorrinReceiverProcessorEditor::manualURL ()
{
    return ReceiverEditorIndicators::sitePage ("/manual-plus");
}

juce::URL QuorrinReceiverProcessorEditor::updateURL ()
{
    return ReceiverEditorIndicators::updateURL ();
}

bool QuorrinReceiverProcessorEditor::isLive (const juce::Component& meter) const
{
    // A meter in a hidden window skips its update; one not yet in a window (or drawn
    // headless) keeps its frame current for the first paint.
    return meter.isVisible () && (getPeer () == nullptr || meter.isShowing ());
}

void QuorrinReceiverProcessorEditor::mark (juce::Component& c)
{
    c.repaint ();
    MainQueueMeterDrive::markDirtyNow (c);
    // runDisplayTick clears this flag at its start and reads it at its end to decide whether to
    // flush.
    changedThisTick = true;
}

// Returns whether anything was marked for repaint. A meter's setter tells whether a repaint is
// needed, so a tick in which nothing moves asks for none.
bool QuorrinReceiverProcessorEditor::runDisplayTick ()
{
    changedThisTick = false;

    if (vuMeter != nullptr && isLive (*vuMeter))
    {
        float db = 0.0f;
        const auto& parameters = receiverProcessor.parameters;
        // In bypass db stays 0, so the meter is sent to its zero reading instead of holding the
        // last one. Otherwise the meter switch chooses the carve's reduction; with the switch off,
        // or with no carve parameters, the ducking gain reduction is shown.
        if (!parameters.common.bypass.get ())
            db = parameters.carve.has_value () && parameters.carve->meterSource.get ()
                     ? receiverProcessor.getCarveReductionDb ()
                     : receiverProcessor.getGainReductionDb ();
        // The meter is given a magnitude, so -6 dB and 6 dB read the same.
        if (vuMeter->setValue (std::abs (db)))
            mark (*vuMeter);
    }

    // A single value for display, read without ordering against other data, so a relaxed load is
    // enough.
    if (sidechainMeter != nullptr && isLive (*sidechainMeter))
        if (sidechainMeter->setLevel (receiverProcessor.sidechainLevel.load (std::memory_order_relaxed)))
            mark (*sidechainMeter);

    // The indicators report changes through the same mark function, so these count towards the
    // flush below and must come before it.
    indicators.tick ([this] (juce::Component& c) { mark (c); });

    // One flush serves the whole tick, after everything has been marked; an idle tick skips it.
    if (changedThisTick)
        MainQueueMeterDrive::flushPendingRepaints (*this);
    return changedThisTick;
}

void QuorrinReceiverProcessorEditor::paint (juce::Graphics& g)
{
    try
    {
        // Loaded at the first paint and then kept. If loading gives no valid image, the plain fill
        // below is used and the next paint tries again.
        if (!backgroundImage.isValid ())
            backgroundImage = artwork.loadImage ("quorrinBGv2_png");

        if (backgroundImage.isValid ())
        {
            if (!g.getClipBounds ().isEmpty ())
                g.drawImage (backgroundImage, getLocalBounds ().toFloat ());
        }
        else
        {
            g.fillAll (getLookAndFeel ().findColour (juce::ResizableWindow::backgroundColourId));
        }
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}

void QuorrinReceiverProcessorEditor::resized ()
{
    try
    {
        // The window cannot be resized, so the places are constants rather than worked out from
        // the present size. A new control needs an entry here, or it keeps empty bounds and does
        // not show.
        LayoutPlaces::apply ({{&syncButton, layout::syncButton},
                              {&bypassButton, layout::bypassButton},
                              {&receiverKnob, layout::receiverKnob},
                              {sidechainMeter.get (), layout::sidechainMeter},
                              {&thresholdSlider, layout::thresholdSlider},
                              {&attackKnob, layout::attackKnob},
                              {&releaseKnob, layout::releaseKnob},
                              {&presetBox, layout::presetBox},
                              {vuMeter.get (), layout::vuMeter},
                              {&meterSwitch, layout::meterSwitch},
                              {&amountKnob, layout::amountKnob},
                              {&lookaheadBox, layout::lookaheadBox},
                              {&carveButton, layout::carveButton},
                              {&carveFreqKnob, layout::carveFreqKnob},
                              {&carveDepthKnob, layout::carveDepthKnob},
                              {&carveWidthKnob, layout::carveWidthKnob},
                              {&versionLabel, layout::versionLabel},
                              {&updateLink, layout::updateLink},
                              {&manualLink, layout::manualLink}});
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a layout pass; the controls keep their last places.
    }
}

// The index counts only children with the given name, in child order, because the name test comes
// first and index goes down only on a match. "SmallKnob" with 0 finds the attack knob and with 1
// the release knob; 2, or a negative index, gives null.
juce::Component* QuorrinReceiverProcessorEditor::findControl (const juce::String& name, int index) const
{
    for (auto* child : getChildren ())
        if (child->getName () == name && index-- == 0)
            return child;
    return nullptr;
}
