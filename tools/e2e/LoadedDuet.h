#pragma once

#include "HostedPlugin.h"

#include <cstdint>
#include <memory>

/** A Send and a Receiver of one edition, in one format, loaded from the built bundles into our
    host, with what the tests do to both as a host does: play, or stand still while the host
    keeps running blocks. [message thread] (the test host runs audio and messages on one thread)
*/
struct LoadedDuet
{
    std::unique_ptr<HostedPlugin> send, receiver;

    /** Loads both, the Send for blocks of sendBlock and the Receiver for blocks of receiverBlock,
        or fails the calling test (then one of them is null). */
    static LoadedDuet load (bool firstEdition, bool lv2, double rate, int sendBlock, int receiverBlock);

    void setPlaying (bool playing);

    /** The transport stopped at position, both plug-ins running blocks of silence as a stopped
        host does, until the Receiver reports latencySamples (a lookahead chosen meanwhile takes
        effect then, without a prepare); fails the calling test if it never does. */
    void standStill (int sendBlock, int receiverBlock, std::int64_t position, int latencySamples);
};
