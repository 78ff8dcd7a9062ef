#pragma once

#include "CustomLookAndFeel.h"
#include "EditorBackground.h"
#include "InputMeter.h"
#include "MainQueueMeterDrive.h"
#include "ProductVersion.h"
#include "Send1Artwork.h"
#include "Send1EditorLayout.h"
#include "SendSelectorComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QuorrinSendAudioProcessor;

namespace send1
{
/** The first-edition Send editor: a fixed 333 x 600 window with the bus choice as four radio
    buttons, the gate slider laid over the input meter (its track covers the meter exactly),
    the caption "GATE" and the version text. No presets, no links.
    [message thread] only.
*/
class QuorrinSendProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int kWidth = Send1EditorLayout::width;
    static constexpr int kHeight = Send1EditorLayout::height;
    static constexpr const char* kVersionText = "version " QUORRIN_PRODUCT_VERSION;
    static constexpr const char* kBackgroundResource = "quorrinSendBGv2_png";

    explicit QuorrinSendProcessorEditor (QuorrinSendAudioProcessor& processor,
                                         EmbeddedResources artwork = bundleArtwork ());
    ~QuorrinSendProcessorEditor () override;

    void parentHierarchyChanged () override {}
    void paint (juce::Graphics&) override;
    void resized () override;

    /** The tick the drive runs: while on screen, the input meter follows the processor and
        a changed frame is shown at once. */
    void displayTick ();

    // For tests.
    SendSelectorComponent* getSendSelector () noexcept { return sendSelector.get (); }
    InputMeter* getInputMeter () noexcept { return inputMeter.get (); }
    juce::Slider& getGateSlider () noexcept { return gateSlider; }
    juce::Label& getGateLabel () noexcept { return gateLabel; }
    juce::Label& getVersionLabel () noexcept { return versionLabel; }
    CustomLookAndFeel& getLook () noexcept { return *customLookAndFeel; }
    const MainQueueMeterDrive& getMeterDrive () const noexcept { return meterDrive; }

private:
    void setupLabel (juce::Label&, const juce::String& text);
    void setupGateSlider ();

    EmbeddedResources artwork;
    std::unique_ptr<CustomLookAndFeel> customLookAndFeel;
    std::unique_ptr<SendSelectorComponent> sendSelector;
    std::unique_ptr<InputMeter> inputMeter;
    MainQueueMeterDrive meterDrive;
    juce::Slider gateSlider;
    juce::Label gateLabel;
    juce::Label versionLabel;
    QuorrinSendAudioProcessor& audioProcessor;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gateAttachment;
    EditorBackground background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorrinSendProcessorEditor)
};
} // namespace send1
