#include "QuorrinReceiverProcessorEditor.h"

#include "ReceiverParameterIDs.h"

#include <cmath>

namespace receiver1
{
namespace ids = ReceiverParameterIDs;

namespace
{
constexpr juce::uint32 kTextBoxBackground = 0xff1a1a1a;
constexpr juce::uint32 kSaveButtonColour = 0xff2a2a2a;
} // namespace

QuorrinReceiverProcessorEditor::QuorrinReceiverProcessorEditor (QuorrinReceiverAudioProcessor& p,
                                                                EmbeddedResources art)
    : AudioProcessorEditor (p)
    , artwork (art)
    , presetStore (p.apvts, presetLayout ())
    , presetMenu (presetBox, presetStore, *this, false)
    , receiverProcessor (p)
    , indicators (p, syncButton, lookaheadBox, updateLink)
{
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
    addChildComponent (updateLink);

    bypassButton.setButtonText ("BYPASS");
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
    for (const auto& [slider, id] : {std::pair<juce::Slider*, const char*>{&attackKnob, ids::attack},
                                     {&releaseKnob, ids::release},
                                     {&amountKnob, ids::amount},
                                     {&thresholdSlider, ids::threshold}})
        sliderAttachments.push_back (std::make_unique<SliderAttachment> (state, id, *slider));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, ids::bypass, bypassButton));
    buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, ids::syncEnabled, syncButton));
    lookaheadAttachment = std::make_unique<ComboBoxAttachment> (state, ids::lookahead, lookaheadBox);

    setResizable (false, false);
    setSize (kWidth, kHeight);

    meterDrive.start (60.0, [this] { runDisplayTick (); });
}

QuorrinReceiverProcessorEditor::~QuorrinReceiverProcessorEditor ()
{
    meterDrive.stop ();
    presetBox.removeListener (this);
    saveButton.removeListener (this);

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
    }
}

void QuorrinReceiverProcessorEditor::clearCustomLookAndFeel ()
{
    juce::PopupMenu::dismissAllActiveMenus ();
    if (receiverSelector != nullptr)
        receiverSelector->setLookAndFeel (nullptr);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &attackKnob, &releaseKnob, &amountKnob, &thresholdSlider, &bypassButton, &syncButton,
             &lookaheadBox, &attackCaption, &releaseCaption, &amountCaption, &thresholdCaption, &syncCaption,
             &lookaheadCaption, &versionLabel, &manualLink, &updateLink, &presetBox, &saveButton})
        c->setLookAndFeel (nullptr);
    if (&juce::LookAndFeel::getDefaultLookAndFeel () == customLookAndFeel.get ())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    customLookAndFeel.reset ();
}

void QuorrinReceiverProcessorEditor::setupSlider (juce::Slider& slider, const juce::String& name)
{
    const bool threshold = name == "Threshold";
    slider.setSliderStyle (threshold ? juce::Slider::LinearVertical
                                     : juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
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

void QuorrinReceiverProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetBox)
        presetMenu.handleBoxChange ();
}

void QuorrinReceiverProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        presetMenu.launchSavePresetDialog ();
}

void QuorrinReceiverProcessorEditor::mark (juce::Component& c)
{
    c.repaint ();
    MainQueueMeterDrive::markDirtyNow (c);
    changedThisTick = true;
}

bool QuorrinReceiverProcessorEditor::runDisplayTick ()
{
    changedThisTick = false;
    indicators.tick ([this] (juce::Component& c) { mark (c); });

    // A meter in a hidden window skips its update; one not yet in a window keeps its frame
    // current for the first paint.
    if (vuMeter != nullptr && vuMeter->isVisible () && (getPeer () == nullptr || vuMeter->isShowing ()))
    {
        const bool bypassed = receiverProcessor.parameters.common.bypass.get ();
        if (vuMeter->setValue (bypassed ? 0.0f : std::abs (receiverProcessor.getGainReductionDb ())))
            mark (*vuMeter);
    }

    if (changedThisTick)
        MainQueueMeterDrive::flushPendingRepaints (*this);
    return changedThisTick;
}

void QuorrinReceiverProcessorEditor::paint (juce::Graphics& g)
{
    if (!backgroundImage.isValid ())
        backgroundImage = artwork.loadImage ("quorrinBGv2_png");

    if (!backgroundImage.isValid ())
        g.fillAll (getLookAndFeel ().findColour (juce::ResizableWindow::backgroundColourId));
    else if (!g.getClipBounds ().isEmpty ())
        g.drawImage (backgroundImage, getLocalBounds ().toFloat ());
}

void QuorrinReceiverProcessorEditor::resized ()
{
    const int w = getWidth ();
    const int h = getHeight ();
    const int third = w / 3;
    const int half = (w - third) / 2;
    const int middle = w - third - half;
    const int top = (h - 284) / 2;

    presetBox.setBounds ((w - 209) / 2 + 5, 145, 150, 23);
    saveButton.setBounds (presetBox.getRight () + 9, 145, 50, 23);
    if (receiverSelector != nullptr)
        receiverSelector->setBounds (static_cast<int> (static_cast<float> (third) / 2.0f - 125.0f - 5.0f),
                                     120, 250, 60);
    attackKnob.setBounds (160, top + 50, 127, 127);
    attackCaption.setBounds (attackKnob.getX (), attackKnob.getBottom () + 6, 127, 15);
    releaseKnob.setBounds (160, attackCaption.getBottom () + 20, 127, 127);
    releaseCaption.setBounds (releaseKnob.getX (), releaseKnob.getBottom () + 6, 127, 15);
    thresholdSlider.setBounds (40, top + 50, 80, releaseKnob.getBottom () - (top + 50));
    thresholdCaption.setBounds (thresholdSlider.getX (), thresholdSlider.getBottom () + 6, 80, 15);
    amountKnob.setBounds (third + middle / 2 - 127, h / 2 - 77, 254, 254);
    amountCaption.setBounds (amountKnob.getX (), amountKnob.getBottom () + 6, 254, 15);
    if (vuMeter != nullptr)
        vuMeter->setBounds (w - half + half / 2 - 125, h / 3 + 39, 250, 162);
    bypassButton.setBounds (w - half + half / 2 - 25, static_cast<int> ((2 * h / 3 - 23) + 87.5), 50, 46);
    syncButton.setBounds (bypassButton.getX (), bypassButton.getY () - 329, 50, 46);
    syncCaption.setBounds (syncButton.getX () - 19, syncButton.getY () - 9, 90, 15);
    lookaheadBox.setBounds (800, 200, 64, 18);
    lookaheadCaption.setBounds (lookaheadBox.getX () - 20, lookaheadBox.getY () - 17, 104, 15);
    versionLabel.setBounds (w - 80, h - 20, 80, 15);
    updateLink.setBounds (w - 120, versionLabel.getY () - 15, 120, 15);
    manualLink.setBounds (w - 82, 126, 80, 20);
}

juce::Component* QuorrinReceiverProcessorEditor::findControl (const juce::String& name) const
{
    for (auto* child : getChildren ())
        if (child->getName () == name)
            return child;
    return nullptr;
}
} // namespace receiver1
