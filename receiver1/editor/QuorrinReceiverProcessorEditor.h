#pragma once

#include "ClickableLabel.h"
#include "CustomLookAndFeel.h"
#include "MainQueueMeterDrive.h"
#include "PresetFileStore.h"
#include "PresetMenu.h"
#include "ProductVersion.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "Receiver1EditorLayout.h"
#include "ReceiverEditorIndicators.h"
#include "ReceiverSelectorComponent.h"
#include "TextBoxTypingRoom.h"
#include "VUMeter.h"

#include <functional>
#include <memory>
#include <vector>

namespace receiver1
{
/** The fixed 1000 x 600 window of the first-edition Receiver: attack, release and amount
    knobs, the threshold slider, the receiver selector, the gain-reduction meter, bypass and
    sync toggles, the lookahead box, the preset box with its "Save" button, captions, the
    version label and the manual and update links. A 60 Hz display tick updates the meter and
    indicators, repainting only what changed. [message thread] only; the host deletes it
    before the processor.
*/
class QuorrinReceiverProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::ComboBox::Listener,
                                       private juce::Button::Listener
{
public:
    static constexpr int kWidth = Receiver1EditorLayout::width;
    static constexpr int kHeight = Receiver1EditorLayout::height;
    static constexpr const char* kVersionText = "version " QUORRIN_PRODUCT_VERSION;

    QuorrinReceiverProcessorEditor (QuorrinReceiverAudioProcessor&, EmbeddedResources artwork);
    ~QuorrinReceiverProcessorEditor () override;

    void parentHierarchyChanged () override {}
    void paint (juce::Graphics&) override;
    void resized () override;

    /** The five preset IDs, in file order: the values first-edition sync keeps in step. */
    static const std::vector<juce::String>& presetParamIds ();
    /** The presets' folder under Documents, shared by both Receiver editions. */
    static PresetFileStore::Layout presetLayout ();

    void loadPresetList () { presetMenu.loadPresetList (); }
    void savePreset (const juce::String& name) { presetMenu.savePreset (name); }

    /** One display tick; returns whether anything shown changed. */
    bool runDisplayTick ();

    /** Opens a link; the default hands it to the system's browser. */
    std::function<void (const juce::URL&)> openLink;
    static juce::URL manualURL ();

    // Read access for tests and the picture check.
    VUMeter& getVUMeter () noexcept { return *vuMeter; }
    ReceiverSelectorComponent& getSelector () noexcept { return *receiverSelector; }
    juce::ComboBox& getPresetBox () noexcept { return presetBox; }
    juce::ComboBox& getLookaheadBox () noexcept { return lookaheadBox; }
    juce::TextButton& getSaveButton () noexcept { return saveButton; }
    ClickableLabel& getManualLink () noexcept { return manualLink; }
    ClickableLabel& getUpdateLink () noexcept { return updateLink; }
    PresetMenu& getPresetMenu () noexcept { return presetMenu; }
    CustomLookAndFeel& getLook () noexcept { return *customLookAndFeel; }
    MainQueueMeterDrive& getMeterDrive () noexcept { return meterDrive; }
    /** The child component of that name, or null. */
    juce::Component* findControl (const juce::String& name) const;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void setupSlider (juce::Slider&, const juce::String& name);
    void clearCustomLookAndFeel ();
    void mark (juce::Component&);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    EmbeddedResources artwork;
    std::unique_ptr<CustomLookAndFeel> customLookAndFeel;
    std::unique_ptr<VUMeter> vuMeter;
    MainQueueMeterDrive meterDrive;
    std::unique_ptr<ReceiverSelectorComponent> receiverSelector;
    juce::Slider attackKnob, releaseKnob, amountKnob, thresholdSlider;
    // The threshold's 70-pixel text box holds no more than a dozen characters: room while typing.
    TextBoxTypingRoom thresholdTypingRoom{thresholdSlider};
    juce::Label attackCaption, releaseCaption, amountCaption, thresholdCaption, syncCaption, lookaheadCaption;
    juce::Label versionLabel;
    ClickableLabel manualLink, updateLink;
    juce::ToggleButton bypassButton, syncButton;
    juce::ComboBox presetBox, lookaheadBox;
    juce::TextButton saveButton;
    PresetFileStore presetStore;
    PresetMenu presetMenu;
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::unique_ptr<ComboBoxAttachment> lookaheadAttachment;
    juce::Image backgroundImage;
    QuorrinReceiverAudioProcessor& receiverProcessor;
    ReceiverEditorIndicators indicators;
    bool changedThisTick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorrinReceiverProcessorEditor)
};
} // namespace receiver1
