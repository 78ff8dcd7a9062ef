#pragma once

#include "ClickableLabel.h"
#include "CustomLookAndFeel.h"
#include "EditorBackground.h"
#include "InputMeter.h"
#include "MainQueueMeterDrive.h"
#include "PresetFileStore.h"
#include "PresetMenu.h"
#include "ProductVersion.h"
#include "Send2EditorLayout.h"
#include "SendArtwork.h"
#include "VUMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class QuorrinSendAudioProcessor;

/** The Send II editor: a fixed 800 x 600 window with the channel strip (compressor and
    three-band equaliser), the bus choice, the gate slider drawn over the input meter, the
    compressor's gain-reduction meter, the preset box, the version text and the manual link.
    Every control is attached to a processor parameter; the editor keeps no setting itself.
    [message thread] only.
*/
class QuorrinSendProcessorEditor : public juce::AudioProcessorEditor, private juce::ComboBox::Listener
{
public:
    static constexpr int kWidth = Send2EditorLayout::width;
    static constexpr int kHeight = Send2EditorLayout::height;
    static constexpr const char* kVersionText = "version P-" QUORRIN_PRODUCT_VERSION;
    static constexpr const char* kPresetFolder = "QuorrinSend/Presets";
    static constexpr const char* kBackgroundResource = "sendbackgroundtwo_png";

    /** artwork: the bundle's images and font; documents: the folder that holds the preset
        folder (the user's Documents folder unless a test gives another). */
    explicit QuorrinSendProcessorEditor (
        QuorrinSendAudioProcessor& processor, EmbeddedResources artwork = send2::bundleArtwork (),
        juce::File documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    ~QuorrinSendProcessorEditor () override;

    void parentHierarchyChanged () override {}
    void paint (juce::Graphics&) override;
    void resized () override;

    /** The manual's page on the maker's site, the one the Receiver II editor opens too. */
    static juce::URL manualURL ();

    /** The thirteen channel-strip parameters a preset holds, in file order. */
    static const std::vector<juce::String>& presetParamIds ();

    /** Feeds both meters from the processor; returns true when either shown frame changed
        (those meters are repainted and marked dirty). The display tick calls it while the
        editor is on screen. */
    bool updateMeters ();

    // For tests and the benchmark.
    VUMeter& getGainReductionMeter () noexcept { return *gainReductionMeter; }
    InputMeter& getInputMeter () noexcept { return *inputMeter; }
    juce::ComboBox& getPresetBox () noexcept { return presetBox; }
    PresetMenu& getPresetMenu () noexcept { return *presetMenu; }
    PresetFileStore& getPresetStore () noexcept { return *presetStore; }
    juce::Slider& getGateSlider () noexcept { return gateSlider; }
    juce::ToggleButton& getCompButton () noexcept { return compButton; }
    ClickableLabel& getManualLabel () noexcept { return manualLabel; }
    send2::CustomLookAndFeel& getLook () noexcept { return *customLookAndFeel; }
    const MainQueueMeterDrive& getMeterDrive () const noexcept { return meterDrive; }
    /** The tick the drive runs: meters updated while on screen, changes shown at once. */
    void displayTick ();

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void setupKnob (juce::Slider&, const juce::String& name, int textBoxWidth, const juce::String& suffix);
    void setupBigKnob (juce::Slider&, const juce::String& suffix);
    void setupSmallKnob (juce::Slider&, const juce::String& suffix);
    void addWithLook (juce::Component&);
    std::vector<juce::Component*> componentsWithLook ();

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    MainQueueMeterDrive meterDrive;
    EmbeddedResources artwork;
    std::unique_ptr<send2::CustomLookAndFeel> customLookAndFeel;
    std::unique_ptr<VUMeter> gainReductionMeter;
    std::unique_ptr<InputMeter> inputMeter;
    juce::ComboBox presetBox;
    std::unique_ptr<PresetFileStore> presetStore;
    std::unique_ptr<PresetMenu> presetMenu;

    juce::Slider compThresholdSlider, compMakeupSlider, lowShelfGainSlider, lowShelfFreqSlider,
        peakGainSlider, peakFreqSlider, peakQSlider, highShelfGainSlider, highShelfFreqSlider, busSlider,
        gateSlider;
    juce::ToggleButton compButton, eqButton, preProcessButton, sendBypassButton, compLimitSwitch,
        directionSwitch;
    juce::Label versionLabel;
    ClickableLabel manualLabel;

    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;

    EditorBackground background;
    QuorrinSendAudioProcessor& audioProcessor;
    juce::RangedAudioParameter* compEnabledParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorrinSendProcessorEditor)
};
