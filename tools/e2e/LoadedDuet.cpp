/*
 * Picks a matching pair of bundles, loads them through the shared loader and then drives both from
 * one message loop, the Send ahead of the Receiver in each round.
 */
#include "LoadedDuet.h"

#include "E2eBundles.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

LoadedDuet LoadedDuet::load (bool firstEdition, bool lv2, double rate, int sendBlock, int receiverBlock)
{
    const auto send = firstEdition ? (lv2 ? E2eBundles::firstSendLv2 () : E2eBundles::firstSendVst3 ())
                                   : (lv2 ? E2eBundles::sendLv2 () : E2eBundles::sendVst3 ());
    const auto receiver = firstEdition
                              ? (lv2 ? E2eBundles::firstReceiverLv2 () : E2eBundles::firstReceiverVst3 ())
                              : (lv2 ? E2eBundles::receiverLv2 () : E2eBundles::receiverVst3 ());
    juce::String error;
    LoadedDuet d;
    d.send = E2eBundles::loader ().load (send, rate, sendBlock, error);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and this
    // function must return the pair.
    EXPECT_NE (d.send, nullptr) << error;
    d.receiver = E2eBundles::loader ().load (receiver, rate, receiverBlock, error);
    EXPECT_NE (d.receiver, nullptr) << error;
    return d;
}

// Dereferences both pointers, so callers check the result of load first.
void LoadedDuet::setPlaying (bool playing)
{
    send->playHead ().setPlaying (playing);
    receiver->playHead ().setPlaying (playing);
}

void LoadedDuet::standStill (int sendBlock, int receiverBlock, std::int64_t position, int latencySamples)
{
    setPlaying (false);
    juce::AudioBuffer<float> sendSilence (2, sendBlock), receiverSilence (2, receiverBlock);
    int blocks = 0;
    const bool reported = MessagePump::runUntilTrue (
                              [&]
                              {
                                  // Cleared each round because process writes its output into the
                                  // same buffer; position stays fixed, as the transport is
                                  // stopped.
                                  sendSilence.clear ();
                                  send->process (sendSilence, position);
                                  receiverSilence.clear ();
                                  receiver->process (receiverSilence, position);
                                  // The increment comes first so that every round counts: a
                                  // latency that already matches in round 1 still runs through
                                  // round 8.
                                  return ++blocks >= 8 && receiver->latencySamples () == latencySamples;
                              },
                              2000) >= 0;
    EXPECT_TRUE (reported) << "the Receiver reports " << receiver->latencySamples () << ", not "
                           << latencySamples;
}
