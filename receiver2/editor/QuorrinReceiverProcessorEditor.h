#pragma once

#include "ClickableLabel.h"
#include "CustomLookAndFeel.h"
#include "MainQueueMeterDrive.h"
#include "PresetFileStore.h"
#include "PresetMenu.h"
#include "ProductVersion.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "ReceiverEditorIndicators.h"
#include "SidechainMeter.h"
#include "TextBoxTypingRoom.h"
#include "VUMeter.h"

#include <array>
#include <functional>
#include <memory>

/** The fixed 800 x 600 window of Receiver II: film-strip knobs, the threshold slider over
    the sidechain meter, image toggles, the gain-reduction meter, the preset box, the
    lookahead box that shows whether the Sends have caught up, and the manual and update
    links. A 60 Hz display tick updates the meters and indicators, repainting only what
    changed. [message thread] only; the host deletes it before the processor.
*/
class QuorrinReceiverProcessorEditor : public juce::AudioProcessorEditor, private juce::ComboBox::Listener
{
public:
    static constexpr juce::uint32 kUpdateAvailableColour = ReceiverEditorIndicators::kUpdateAvailableColour;
    static constexpr juce::uint32 kLookaheadPendingColour = ReceiverEditorIndicators::kLookaheadPendingColour;
    static constexpr const char* kVersionText = "version P-" QUORRIN_PRODUCT_VERSION;

    /** artwork: the bundle's embedded images and font (none in builds without them). */
    QuorrinReceiverProcessorEditor (QuorrinReceiverAudioProcessor&, EmbeddedResources artwork);
    ~QuorrinReceiverProcessorEditor () override;

    void parentHierarchyChanged () override {}
    void paint (juce::Graphics&) override;
    void resized () override;

    /** The nine preset IDs, in file order. */
    static const std::vector<juce::String>& presetParamIds ();
    /** The presets' folder under Documents, shared by both Receiver editions. */
    static PresetFileStore::Layout presetLayout ();

    void loadPresetList () { presetMenu.loadPresetList (); }
    void savePreset (const juce::String& name) { presetMenu.savePreset (name); }
    void launchSavePresetDialog () { presetMenu.launchSavePresetDialog (); }

    /** One display tick; returns whether anything shown changed. */
    bool runDisplayTick ();

    /** Opens a link; the default hands it to the system's browser. Replaceable so that
        tests see which address a click would open. */
    std::function<void (const juce::URL&)> openLink;
    /** The addresses the two links open. */
    static juce::URL manualURL ();
    static juce::URL updateURL ();

    // Read access for tests and the picture check.
    VUMeter& getVUMeter () noexcept { return *vuMeter; }
    SidechainMeter& getSidechainMeter () noexcept { return *sidechainMeter; }
    juce::ComboBox& getLookaheadBox () noexcept { return lookaheadBox; }
    juce::ComboBox& getPresetBox () noexcept { return presetBox; }
    ClickableLabel& getManualLink () noexcept { return manualLink; }
    ClickableLabel& getUpdateLink () noexcept { return updateLink; }
    PresetMenu& getPresetMenu () noexcept { return presetMenu; }
    PresetFileStore& getPresetStore () noexcept { return presetStore; }
    receiver2::CustomLookAndFeel& getLook () noexcept { return *customLookAndFeel; }
    MainQueueMeterDrive& getMeterDrive () noexcept { return meterDrive; }
    bool isBackgroundLoaded () const noexcept { return backgroundImage.isValid (); }
    /** The child component of that name and, for the knobs sharing a name, that order. */
    juce::Component* findControl (const juce::String& name, int index = 0) const;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void setupSmallKnob (juce::Slider&, const juce::String& suffix);
    void setupTextBox (juce::Slider&, int width, int height, const juce::String& suffix);
    void clearCustomLookAndFeel ();
    void mark (juce::Component&);
    bool isLive (const juce::Component& meter) const;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    EmbeddedResources artwork;
    MainQueueMeterDrive meterDrive;
    std::unique_ptr<receiver2::CustomLookAndFeel> customLookAndFeel;
    std::unique_ptr<VUMeter> vuMeter;
    std::unique_ptr<SidechainMeter> sidechainMeter;
    juce::ComboBox presetBox;
    PresetFileStore presetStore;
    PresetMenu presetMenu;

    juce::Slider amountKnob, attackKnob, releaseKnob, receiverKnob, carveFreqKnob, carveDepthKnob,
        carveWidthKnob, thresholdSlider;
    // The threshold's 52-pixel text box hangs over its 36-pixel slider: room while typing.
    TextBoxTypingRoom thresholdTypingRoom{thresholdSlider};
    juce::ToggleButton syncButton, bypassButton, carveButton, meterSwitch;
    juce::Label versionLabel;
    ClickableLabel manualLink, updateLink;

    std::unique_ptr<SliderAttachment> attackAttachment, releaseAttachment, amountAttachment,
        thresholdAttachment, receiverAttachment, carveFreqAttachment, carveDepthAttachment,
        carveWidthAttachment;
    std::unique_ptr<ButtonAttachment> syncAttachment, bypassAttachment, carveAttachment,
        meterSourceAttachment;

    juce::ComboBox lookaheadBox;
    std::unique_ptr<ComboBoxAttachment> lookaheadAttachment;

    juce::Image backgroundImage;
    QuorrinReceiverAudioProcessor& receiverProcessor;
    bool changedThisTick = false;
    ReceiverEditorIndicators indicators;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorrinReceiverProcessorEditor)
};
