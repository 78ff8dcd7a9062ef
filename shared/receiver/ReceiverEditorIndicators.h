#pragma once

#include "ClickableLabel.h"
#include "QuorrinReceiverAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The indicators both Receiver editors show and the display tick keeps current: the sync
    toggle's joined look, the lookahead box (disabled while the host plays, coloured while a
    Send lags behind), the update link, and the addresses the two links open.

    Each apply step changes its components only when the shown state differs, and hands
    every component it changed to `mark`. [message thread] only.
*/
class ReceiverEditorIndicators
{
public:
    static constexpr juce::uint32 kUpdateAvailableColour = 0xff7ee0a1;
    static constexpr juce::uint32 kLookaheadPendingColour = 0xffffb52e;
    static constexpr float kDisabledAlpha = 0.4f;

    ReceiverEditorIndicators (QuorrinReceiverAudioProcessor&, juce::ToggleButton& syncButton,
                              juce::ComboBox& lookaheadBox, ClickableLabel& updateLink);

    /** Sets the lookahead box's items, the update link's text, look and first visibility,
        and every indicator as the tick would, without marking anything. */
    void setUp ();

    /** One tick's worth of indicator updates. */
    void tick (const std::function<void (juce::Component&)>& mark);

    /** The maker site's page at path (e.g. "/manual"). */
    static juce::URL sitePage (const juce::String& path);
    /** Where the update link leads: the address the ping vetted, or the "/software" page. */
    static juce::URL updateURL ();

private:
    bool applySyncJoined ();
    bool applyLookaheadEnabled (bool closePopup);
    bool applyLookaheadColour ();
    bool applyUpdateAvailable ();

    QuorrinReceiverAudioProcessor& processor;
    juce::ToggleButton& syncButton;
    juce::ComboBox& lookaheadBox;
    ClickableLabel& updateLink;
    int shownSyncJoined = -1;
    int shownLookaheadEnabled = -1;
    int shownInSync = -1;
    int shownUpdateAvailable = -1;
};
