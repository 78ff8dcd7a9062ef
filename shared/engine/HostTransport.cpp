/*
 * Stamps the time of a block and hands the follower the answer to whether that stamp is still
 * recent, on which both playing queries depend.
 */
#include "HostTransport.h"

#include "MillisecondCounter.h"

void HostTransport::stampBlock () noexcept
{
    lastBlockMsCounter.store (MillisecondCounter::nowNonZero (), std::memory_order_relaxed);
}

bool HostTransport::blockIsRecent () const noexcept
{
    return MillisecondCounter::isRecent (lastBlockMs ());
}

bool HostTransport::isHostPlaying () const noexcept
{
    return follower.isPlaying (blockIsRecent ());
}

bool HostTransport::isPlayingWhenRestoring () const noexcept
{
    return follower.isPlayingWhenRestoring (blockIsRecent ());
}
