#pragma once

#include "CoordinationTestProcessor.h"
#include "ParamSyncTestEditions.h"
#include "ParametersSyncManager.h"

/** A Receiver as far as settings sync goes: a parameter tree and its sync manager. */
struct ParamSyncReceiver
{
    explicit ParamSyncReceiver (const ParamSyncEdition& edition = coordination_test::receiverIISync (),
                                bool enabled = true)
        : sync (processor.apvts, edition)
    {
        sync.setEnabled (enabled);
    }

    /** One processed block, noticed by the next activity check. */
    void play () { sync.noteBlock (); }

    float value (const char* id) { return processor.realValue (id); }
    void set (const char* id, float realValue) { processor.setRealValue (id, realValue); }

    CoordinationTestProcessor processor;
    ParametersSyncManager sync;
};
