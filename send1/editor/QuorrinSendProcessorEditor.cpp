/*
 * Builds the Send editor's controls, puts them in their fixed places and moves the input meter
 * with the processor's level. The constructor makes the look first because the controls are handed
 * it, then ties the gate slider to its parameter, sizes the window and starts the drive, whose
 * ticks run displayTick. The destructor goes the other way: ticks stop first, and the look goes
 * only when the controls have let go of it. Gate and label setup and the layout pass catch
 * standard exceptions, so a failure there does not stop the editor from opening.
 */
#include "QuorrinSendProcessorEditor.h"

#include "LayoutPlaces.h"
#include "QuorrinSendAudioProcessor.h"
#include "Send1EditorLayout.h"
#include "SendParameterIDs.h"

#include <exception>

namespace send1
{
namespace
{
const juce::Colour kTextBoxBackground{0xff1a1a1a};
constexpr double kTicksPerSecond = 60.0;
namespace layout = Send1EditorLayout;
} // namespace

QuorrinSendProcessorEditor::QuorrinSendProcessorEditor (QuorrinSendAudioProcessor& p, EmbeddedResources art)
    : AudioProcessorEditor (p)
    , artwork (art)
    , audioProcessor (p)
    , background (art, kBackgroundResource)
{
    customLookAndFeel = std::make_unique<CustomLookAndFeel> (artwork);

    sendSelector = std::make_unique<SendSelectorComponent> (p.apvts, SendParameterIDs::bus, "Send");
    sendSelector->setLookAndFeel (customLookAndFeel.get ());
    addAndMakeVisible (*sendSelector);

    inputMeter = std::make_unique<InputMeter> (artwork);
    addAndMakeVisible (*inputMeter);

    // Added after the meter, so the slider lies in front of it.
    setupGateSlider ();
    setupLabel (gateLabel, "GATE");
    // Comes after the slider's own setup, because the attachment gives the slider the parameter's
    // range, skew included.
    gateAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        p.apvts, SendParameterIDs::gate, gateSlider);
    setupLabel (versionLabel, kVersionText);

    // setSize runs resized at once, so the controls it places must exist by now.
    setSize (kWidth, kHeight);
    meterDrive.start (kTicksPerSecond, [this] { displayTick (); });
}

QuorrinSendProcessorEditor::~QuorrinSendProcessorEditor ()
{
    // No tick may reach a meter that is about to go.
    meterDrive.stop ();
    // The attachment listens to the slider, so it goes while the slider still exists.
    gateAttachment.reset ();
    try
    {
        if (sendSelector != nullptr)
            sendSelector->setLookAndFeel (nullptr);
        // These three are plain members and outlive the look, which is reset below, so they must
        // drop their pointers to it first.
        for (auto* component :
             {static_cast<juce::Component*> (&gateSlider), static_cast<juce::Component*> (&gateLabel),
              static_cast<juce::Component*> (&versionLabel)})
            component->setLookAndFeel (nullptr);
        inputMeter.reset ();
        sendSelector.reset ();
        customLookAndFeel.reset ();
    }
    catch (const std::exception&)
    {
        // The rest then goes with the other members.
    }
}

void QuorrinSendProcessorEditor::setupGateSlider ()
{
    try
    {
        gateSlider.setSliderStyle (juce::Slider::LinearVertical);
        // The box takes 16 of the slider's 240 pixels and leaves the track 224, the height of the
        // meter behind it.
        gateSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, layout::gateValueBox.w,
                                    layout::gateValueBox.h);
        gateSlider.setRange (-60.0, 0.0);
        gateSlider.setTextValueSuffix (" dB");
        gateSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        gateSlider.setColour (juce::Slider::textBoxBackgroundColourId, kTextBoxBackground);
        // CustomLookAndFeel::getSliderLayout chooses the 40-pixel track by this exact name.
        gateSlider.setName ("Gate");
        gateSlider.setLookAndFeel (customLookAndFeel.get ());
        addAndMakeVisible (gateSlider);
    }
    catch (const std::exception&)
    {
        // The editor opens without the control rather than not at all.
    }
}

void QuorrinSendProcessorEditor::setupLabel (juce::Label& label, const juce::String& text)
{
    try
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setLookAndFeel (customLookAndFeel.get ());
        addAndMakeVisible (label);
    }
    catch (const std::exception&)
    {
        // The editor opens without the control rather than not at all.
    }
}

void QuorrinSendProcessorEditor::paint (juce::Graphics& g)
{
    // The editor itself keeps the default look, whose window colour fills in without artwork.
    background.paint (g, *this);
}

void QuorrinSendProcessorEditor::resized ()
{
    try
    {
        LayoutPlaces::apply ({{sendSelector.get (), layout::sendSelector},
                              {inputMeter.get (), layout::inputMeter},
                              {&gateSlider, layout::gateSlider},
                              {&gateLabel, layout::gateLabel},
                              {&versionLabel, layout::versionLabel}});
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a layout pass; the controls keep their last places.
    }
}

void QuorrinSendProcessorEditor::displayTick ()
{
    if (inputMeter == nullptr || !inputMeter->isShowing ())
        return;
    // A level that does not change what the meter shows ends the tick here, without a repaint.
    if (!inputMeter->setLevel (audioProcessor.inputLevel.load (std::memory_order_relaxed)))
        return;
    // The meter is marked before the flush, so that the flush has it to draw.
    MainQueueMeterDrive::markDirtyNow (*inputMeter);
    MainQueueMeterDrive::flushPendingRepaints (*this);
}
} // namespace send1
