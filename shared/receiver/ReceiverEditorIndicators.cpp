/*
 * Polls the processor and the update flag, and changes a component only when the state differs
 * from the one last applied. Each apply step compares the current state with its own shown field;
 * these start at -1, which matches neither 0 nor 1, so the pass that setUp makes applies them all.
 * setUp has to run before the first tick, because it fills the lookahead box and takes the first
 * states. Later ticks hand the components that changed to the caller's callback. The two static
 * functions build the link addresses.
 */
#include "ReceiverEditorIndicators.h"

#include "UsagePing.h"

ReceiverEditorIndicators::ReceiverEditorIndicators (QuorrinReceiverAudioProcessor& p,
                                                    juce::ToggleButton& sync, juce::ComboBox& lookahead,
                                                    ClickableLabel& update)
    : processor (p)
    , syncButton (sync)
    , lookaheadBox (lookahead)
    , updateLink (update)
{
}

void ReceiverEditorIndicators::setUp ()
{
    // The IDs follow the order of the lookahead parameter's choices, so an ID is the choice index
    // plus 1: "500 ms**" is choice 4 and has ID 5. The headings take no ID.
    lookaheadBox.addItem ("OFF", 1);
    lookaheadBox.addItem ("50 ms", 2);
    lookaheadBox.addSectionHeading ("Light scrubbing lag*");
    lookaheadBox.addItem ("100 ms*", 3);
    lookaheadBox.addItem ("200 ms*", 4);
    lookaheadBox.addSectionHeading ("Heavy scrubbing lag**");
    lookaheadBox.addItem ("500 ms**", 5);
    lookaheadBox.addItem ("1000 ms**", 6);

    updateLink.setText ("update available", juce::dontSendNotification);
    updateLink.setJustificationType (juce::Justification::centredRight);
    updateLink.setColour (juce::Label::textColourId, juce::Colour (kUpdateAvailableColour));
    updateLink.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateLink.setVisible (false);

    // The results are dropped here, since setUp marks nothing.
    applySyncJoined ();
    applyLookaheadEnabled (false);
    applyLookaheadColour ();
    applyUpdateAvailable ();
}

void ReceiverEditorIndicators::tick (const std::function<void (juce::Component&)>& mark)
{
    if (applySyncJoined ())
        mark (syncButton);
    if (applyLookaheadEnabled (true))
        mark (lookaheadBox);
    // The box can be marked twice in one tick, when both its enabled state and its colour change.
    if (applyLookaheadColour ())
        mark (lookaheadBox);
    if (applyUpdateAvailable ())
        mark (updateLink);
}

bool ReceiverEditorIndicators::applySyncJoined ()
{
    const int joined = processor.isSyncJoined () ? 1 : 0;
    if (joined == shownSyncJoined)
        return false;
    shownSyncJoined = joined;
    // Setting a property triggers no repaint by itself; the returned true is what gets the button
    // marked.
    syncButton.getProperties ().set ("psyncJoined", joined == 1);
    return true;
}

bool ReceiverEditorIndicators::applyLookaheadEnabled (bool closePopup)
{
    // While the host plays, a new lookahead would wait for the next prepare. Hosts keep
    // calling blocks while stopped, so the box is open whenever the processor takes a new
    // lookahead at once: the play head says stopped, or no block came for 250 ms.
    const bool enabled = !processor.isHostPlaying ();
    if ((enabled ? 1 : 0) == shownLookaheadEnabled)
        return false;

    shownLookaheadEnabled = enabled ? 1 : 0;
    // Closes an open list, so that no choice can be made from it once the host plays.
    if (!enabled && closePopup && lookaheadBox.isPopupActive ())
        lookaheadBox.hidePopup ();
    const float alpha = enabled ? 1.0f : kDisabledAlpha;
    lookaheadBox.setEnabled (enabled);
    if (lookaheadBox.getAlpha () != alpha)
        lookaheadBox.setAlpha (alpha);
    return true;
}

bool ReceiverEditorIndicators::applyLookaheadColour ()
{
    const bool inSync = processor.areLookaheadSendsInSync ();
    if ((inSync ? 1 : 0) == shownInSync)
        return false;

    shownInSync = inSync ? 1 : 0;
    lookaheadBox.setColour (juce::ComboBox::textColourId,
                            inSync ? juce::Colours::white : juce::Colour (kLookaheadPendingColour));
    return true;
}

bool ReceiverEditorIndicators::applyUpdateAvailable ()
{
    // Once shown, the notice stays until the editor closes.
    if (shownUpdateAvailable == 1)
        return false;
    const int available = UsagePing::updateAvailable.load (std::memory_order_acquire) ? 1 : 0;
    if (available == shownUpdateAvailable)
        return false;
    // Going from -1 to 1 in setUp shows the link but returns false; going from 0 to 1 in a later
    // tick returns true.
    const bool first = shownUpdateAvailable < 0;
    shownUpdateAvailable = available;
    updateLink.setVisible (available == 1);
    return available == 1 && !first;
}

juce::URL ReceiverEditorIndicators::sitePage (const juce::String& path)
{
    // Trailing slashes are cut because the path brings its own leading one; otherwise "/manual"
    // would follow a double slash.
    return juce::URL (UsagePing::Settings::fromBuild ().siteURL.trimCharactersAtEnd ("/") + path);
}

juce::URL ReceiverEditorIndicators::updateURL ()
{
    // The ping vetted the address before it raised the flag; the flag is read first.
    if (UsagePing::updateAvailable.load (std::memory_order_acquire) && UsagePing::updateURL.isNotEmpty ())
        return juce::URL (UsagePing::updateURL);
    return juce::URL (UsagePing::getSoftwarePageURL ());
}
