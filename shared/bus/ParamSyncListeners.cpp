/*
 * Ties one callback to an edition's parameters in the tree: add and remove walk the same synced
 * IDs, and parameterChanged passes a change on, in the thread that made it, unless its ID is
 * listed as never published.
 */
#include "ParamSyncListeners.h"

ParamSyncListeners::ParamSyncListeners (juce::AudioProcessorValueTreeState& tree, const ParamSyncEdition& e,
                                        Callback onPublishableChange)
    : apvts (tree)
    , edition (e)
    , onChange (std::move (onPublishableChange))
{
}

void ParamSyncListeners::add ()
{
    for (int i = 0; i < edition.numValues; ++i)
        apvts.addParameterListener (edition.syncedIds[(size_t) i], this);
}

void ParamSyncListeners::remove ()
{
    for (int i = 0; i < edition.numValues; ++i)
        apvts.removeParameterListener (edition.syncedIds[(size_t) i], this);
}

bool ParamSyncListeners::isNeverPublished (const juce::String& parameterID) const noexcept
{
    // Slots the edition leaves null hold no ID, so they are skipped before the comparison.
    for (const auto* id : edition.neverPublishIds)
        if (id != nullptr && parameterID == id)
            return true;

    return false;
}

void ParamSyncListeners::parameterChanged (const juce::String& parameterID, float)
{
    if (!isNeverPublished (parameterID))
        onChange (parameterID);
}
