/*
 * Builds the Receiver's window, ties its controls to the processor's parameters and keeps the
 * meter and indicators current. User changes travel through the attachments to the parameter tree,
 * except for the preset box and "Save", which reach presetMenu through the listener callbacks. In
 * the other direction, meterDrive calls runDisplayTick, which polls the processor, marks what
 * changed and flushes the repaints once. Construction order matters: controls first, then
 * attachments, then the size, and the tick last; the destructor stops the tick before it takes
 * anything apart.
 */
#include "QuorrinReceiverProcessorEditor.h"

#include "LayoutPlaces.h"
#include "Receiver1EditorLayout.h"
#include "ReceiverParameterIDs.h"

#include <cmath>

namespace receiver1
{
namespace ids = ReceiverParameterIDs;
namespace layout = Receiver1EditorLayout;

namespace
{
constexpr juce::uint32 kTextBoxBackground = 0xff1a1a1a;
constexpr juce::uint32 kSaveButtonColour = 0xff2a2a2a;
} // namespace

// The initialisers run in the order the header declares the members, so presetBox, syncButton,
// lookaheadBox and updateLink already exist when presetMenu and indicators receive them.
QuorrinReceiverProcessorEditor::QuorrinReceiverProcessorEditor (QuorrinReceiverAudioProcessor& p,
                                                                EmbeddedResources art)
    : AudioProcessorEditor (p)
    , artwork (art)
    , presetStore (p.apvts, presetLayout ())
    , presetMenu (presetBox, presetStore, *this, false)
    , receiverProcessor (p)
    , indicators (p, syncButton, lookaheadBox, updateLink)
{
    // Both link handlers call this member at the moment of the click, so replacing it later
    // redirects the manual and the update link alike.
    openLink = [] (const juce::URL& url) { url.launchInDefaultBrowser (); };

    customLookAndFeel = std::make_unique<CustomLookAndFeel> (artwork);
    auto* look = customLookAndFeel.get ();

    receiverSelector = std::make_unique<ReceiverSelectorComponent> (p.apvts, ids::receiver);
    receiverSelector->setLookAndFeel (look);
    addAndMakeVisible (*receiverSelector);

    vuMeter = std::make_unique<VUMeter> (artwork);
    addAndMakeVisible (*vuMeter);

    presetBox.setTextWhenNothingSelected ("Select Preset");
    presetBox.addListener (this);
    for (auto* box : {&presetBox, &lookaheadBox})
    {
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        box->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        box->setColour (juce::ComboBox::textColourId, juce::Colours::white);
    }
    presetBox.setLookAndFeel (look);
    addAndMakeVisible (presetBox);

    saveButton.setButtonText ("Save");
    saveButton.addListener (this);
    saveButton.setLookAndFeel (look);
    saveButton.setColour (juce::TextButton::buttonColourId, juce::Colour (kSaveButtonColour));
    saveButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    addAndMakeVisible (saveButton);

    loadPresetList ();

    // These names are more than labels: the look picks a slider's film strip by them, and
    // findControl searches for them.
    setupSlider (attackKnob, "Attack");
    setupSlider (releaseKnob, "Release");
    setupSlider (amountKnob, "Amount");
    setupSlider (thresholdSlider, "Threshold");

    const std::pair<juce::Label*, const char*> labels[] = {
        {&attackCaption, "ATTACK"},       {&releaseCaption, "RELEASE"},  {&amountCaption, "AMOUNT"},
        {&thresholdCaption, "THRESHOLD"}, {&syncCaption, "PARAMS SYNC"}, {&lookaheadCaption, "LOOKAHEAD"},
        {&versionLabel, kVersionText}};
    for (const auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setLookAndFeel (look);
        addAndMakeVisible (*label);
    }

    manualLink.setText ("Manual", juce::dontSendNotification);
    manualLink.setJustificationType (juce::Justification::centred);
    manualLink.setLookAndFeel (look);
    manualLink.onClick = [this] { openLink (manualURL ()); };
    addAndMakeVisible (manualLink);

    updateLink.setLookAndFeel (look);
    updateLink.onClick = [this] { openLink (ReceiverEditorIndicators::updateURL ()); };
    // Added without being made visible: a JUCE component starts hidden, and indicators holds a
    // reference to this link.
    addChildComponent (updateLink);

    bypassButton.setButtonText ("BYPASS");
    // The name makes the look draw the sync images; bypassButton gets no name here and so falls
    // through to the switch with its text below.
    syncButton.setName ("Sync");
    for (auto* button : {&bypassButton, &syncButton})
    {
        button->setClickingTogglesState (true);
        button->setLookAndFeel (look);
        addAndMakeVisible (*button);
    }

    lookaheadBox.setName ("Lookahead");
    lookaheadBox.getProperties ().set ("qwCompactCombo", true);
    lookaheadBox.setLookAndFeel (look);
    indicators.setUp (); // the box's items must exist before its attachment
    addAndMakeVisible (lookaheadBox);

    auto& state = p.apvts;
    // An attachment gives its slider the parameter's range and current value, so these come after
    // setupSlider, whose threshold range is only a starting one.
    for (const auto& [slider, id] : {std::pair<juce::Slider*, const char*>{&attackKnob, ids::attack},
                                     {&releaseKnob, ids::release},
                                     {&amountKnob, ids::amount},
                                     {&thresholdSlider, ids::threshold}})
        sliderAttachments.push_back (std::make_unique<SliderAttachment> (state, id, *slider));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, ids::bypass, bypassButton));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, ids::syncEnabled, syncButton));
    lookaheadAttachment = std::make_unique<ComboBoxAttachment> (state, ids::lookahead, lookaheadBox);

    setResizable (false, false);
    // Calls resized at once, which places receiverSelector and vuMeter, so both must have been
    // created by now.
    setSize (kWidth, kHeight);

    // Started last, since a tick uses the indicators, the meter and the controls they refer to.
    meterDrive.start (60.0, [this] { runDisplayTick (); });
}

QuorrinReceiverProcessorEditor::~QuorrinReceiverProcessorEditor ()
{
    // meterDrive is declared ahead of most controls and would be destroyed after them, so the
    // ticks are ended here, before any control goes.
    meterDrive.stop ();
    presetBox.removeListener (this);
    saveButton.removeListener (this);

    // The attachments listen to both the parameter and the control; dropping them first means no
    // parameter change reaches a control during the rest of the teardown.
    sliderAttachments.clear ();
    buttonAttachments.clear ();
    lookaheadAttachment.reset ();

    try
    {
        clearCustomLookAndFeel ();
        receiverSelector.reset ();
        vuMeter.reset ();
    }
    catch (...)
    {
        // Nothing may leave a destructor; what is left goes with the members.
    }
}

// Detaches the look from its users before deleting it, as JUCE components keep only a reference to
// their look. A control given the look in the constructor must also be listed here. Afterwards
// customLookAndFeel is null, so getLook may no longer be called.
void QuorrinReceiverProcessorEditor::clearCustomLookAndFeel ()
{
    // An open menu may still be drawing with this look, so menus are closed first.
    juce::PopupMenu::dismissAllActiveMenus ();
    if (receiverSelector != nullptr)
        receiverSelector->setLookAndFeel (nullptr);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &attackKnob, &releaseKnob, &amountKnob, &thresholdSlider, &bypassButton, &syncButton,
             &lookaheadBox, &attackCaption, &releaseCaption, &amountCaption, &thresholdCaption, &syncCaption,
             &lookaheadCaption, &versionLabel, &manualLink, &updateLink, &presetBox, &saveButton})
        c->setLookAndFeel (nullptr);
    // If this look was made the application's default, null puts JUCE's own default back before
    // the object is deleted.
    if (&juce::LookAndFeel::getDefaultLookAndFeel () == customLookAndFeel.get ())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    customLookAndFeel.reset ();
}

// The name selects the behaviour: "Threshold" becomes a vertical slider with its own range, any
// other name a rotary knob, and "Threshold" and "Amount" show dB. It needs customLookAndFeel to
// exist already.
void QuorrinReceiverProcessorEditor::setupSlider (juce::Slider& slider, const juce::String& name)
{
    const bool threshold = name == "Threshold";
    slider.setSliderStyle (threshold ? juce::Slider::LinearVertical
                                     : juce::Slider::RotaryHorizontalVerticalDrag);
    // The false leaves the value box editable, so values can be typed.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, layout::valueBoxWidth, layout::valueBoxHeight);
    if (threshold)
        slider.setRange (-50.0, 0.0);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (kTextBoxBackground));
    if (threshold || name == "Amount")
        slider.setTextValueSuffix (" dB");
    slider.setName (name);
    slider.setLookAndFeel (customLookAndFeel.get ());
    addAndMakeVisible (slider);
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. presetLayout copies the list into the store's layout.
const std::vector<juce::String>& QuorrinReceiverProcessorEditor::presetParamIds ()
{
    static const std::vector<juce::String> presetIds{ids::attack, ids::release, ids::amount, ids::threshold,
                                                     ids::lookahead};
    return presetIds;
}

PresetFileStore::Layout QuorrinReceiverProcessorEditor::presetLayout ()
{
    return {"QuorrinReceive/Presets", presetParamIds (), "PARAMETERS"};
}

juce::URL QuorrinReceiverProcessorEditor::manualURL ()
{
    return ReceiverEditorIndicators::sitePage ("/manual");
}

// Only presetBox has this editor as a listener; lookaheadBox reports its changes through its
// attachment.
void QuorrinReceiverProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetBox)
        presetMenu.handleBoxChange ();
}

// Only saveButton is registered here; the two toggles reach their parameters through attachments.
void QuorrinReceiverProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        presetMenu.launchSavePresetDialog ();
}

// The one route by which a tick reports a change: it requests the repaint, tells the meter drive
// and sets the flag that runDisplayTick tests and returns.
void QuorrinReceiverProcessorEditor::mark (juce::Component& c)
{
    c.repaint ();
    MainQueueMeterDrive::markDirtyNow (c);
    changedThisTick = true;
}

bool QuorrinReceiverProcessorEditor::runDisplayTick ()
{
    // Cleared first, so the result speaks for this tick alone.
    changedThisTick = false;
    indicators.tick ([this] (juce::Component& c) { mark (c); });

    // A meter in a hidden window skips its update; one not yet in a window keeps its frame
    // current for the first paint.
    if (vuMeter != nullptr && vuMeter->isVisible () && (getPeer () == nullptr || vuMeter->isShowing ()))
    {
        // Bypass sends 0 to the meter whatever reduction the processor reports. Otherwise the sign
        // is dropped, so -6 dB and 6 dB both arrive as 6. The meter is marked only when setValue
        // returns true.
        const bool bypassed = receiverProcessor.parameters.common.bypass.get ();
        if (vuMeter->setValue (bypassed ? 0.0f : std::abs (receiverProcessor.getGainReductionDb ())))
            mark (*vuMeter);
    }

    // One flush serves the indicators and the meter together, and a tick that changed nothing
    // skips it.
    if (changedThisTick)
        MainQueueMeterDrive::flushPendingRepaints (*this);
    return changedThisTick;
}

void QuorrinReceiverProcessorEditor::paint (juce::Graphics& g)
{
    // Loaded at the first paint and kept; if loading fails, each later paint tries again and fills
    // with a plain colour meanwhile.
    if (!backgroundImage.isValid ())
        backgroundImage = artwork.loadImage ("quorrinBGv2_png");

    // The custom look is never set on the editor itself, so this colour comes from the look it
    // inherits or the default one.
    if (!backgroundImage.isValid ())
        g.fillAll (getLookAndFeel ().findColour (juce::ResizableWindow::backgroundColourId));
    else if (!g.getClipBounds ().isEmpty ())
        g.drawImage (backgroundImage, getLocalBounds ().toFloat ());
}

// Places come from fixed coordinates, not from the current size, which holds because the
// constructor makes the window non-resizable. The rectangles include the value boxes of the knobs
// and the threshold.
void QuorrinReceiverProcessorEditor::resized ()
{
    LayoutPlaces::apply ({{&presetBox, layout::presetBox},
                          {&saveButton, layout::saveButton},
                          {receiverSelector.get (), layout::receiverSelector},
                          {&attackKnob, layout::attackKnob},
                          {&attackCaption, layout::attackCaption},
                          {&releaseKnob, layout::releaseKnob},
                          {&releaseCaption, layout::releaseCaption},
                          {&thresholdSlider, layout::thresholdSlider},
                          {&thresholdCaption, layout::thresholdCaption},
                          {&amountKnob, layout::amountKnob},
                          {&amountCaption, layout::amountCaption},
                          {vuMeter.get (), layout::vuMeter},
                          {&bypassButton, layout::bypassButton},
                          {&syncButton, layout::syncButton},
                          {&syncCaption, layout::syncCaption},
                          {&lookaheadBox, layout::lookaheadBox},
                          {&lookaheadCaption, layout::lookaheadCaption},
                          {&versionLabel, layout::versionLabel},
                          {&updateLink, layout::updateLink},
                          {&manualLink, layout::manualLink}});
}

// Looks at direct children only, so controls inside receiverSelector are not found; when several
// share a name, the first in child order is returned.
juce::Component* QuorrinReceiverProcessorEditor::findControl (const juce::String& name) const
{
    for (auto* child : getChildren ())
        if (child->getName () == name)
            return child;
    return nullptr;
}
} // namespace receiver1
