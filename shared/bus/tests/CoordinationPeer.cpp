// A helper process for the cross-process coordination tests. It reads one command per line
// on stdin, runs it on instances of its own and answers one line on stdout; at the end of
// its input it destroys its instances (releasing what they hold) and exits.

#include "BusAssignmentManager.h"
#include "CoordinationTestProcessor.h"
#include "CoordinationTestSupport.h"
#include "LookaheadPresence.h"
#include "ParamSyncTestEditions.h"
#include "ParametersSyncManager.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Pairs a processor with the numbering that assigns its choice parameter. The role picks both the
// shared object name and the parameter, so the two must stay matched.
struct NumberedInstance
{
    explicit NumberedInstance (bool isSend)
        : send (isSend)
        , numbering (isSend ? "tvelmar3_BusAssignment" : "tvelmar3_RecAssignment")
    {
    }

    juce::RangedAudioParameter& choice () { return processor.parameter (send ? "bus" : "receiver"); }

    bool send;
    CoordinationTestProcessor processor;
    BusAssignmentManager numbering;
};

// The processor is declared before sync because sync is constructed from its apvts; on destruction
// sync goes first, while those parameters still exist.
struct SyncInstance
{
    explicit SyncInstance (const ParamSyncEdition& edition)
        : sync (processor.apvts, edition)
    {
    }

    CoordinationTestProcessor processor;
    ParametersSyncManager sync;
};

// Holds the instances that commands work on, so state carries over from one line to the next.
// Numbered instances pile up until exit, while presence, synced and stalled hold one object each
// and are replaced by a new one. A command that needs an object not yet created fails its
// condition and falls through to the final "error".
class Peer
{
public:
    std::string run (const std::string& line)
    {
        std::istringstream in (line);
        std::string command;
        in >> command;

        if (command == "clock")
        {
            // A missing or unreadable number leaves 0 here, so the command still runs and answers
            // "ok".
            std::int64_t ms = 0;
            in >> ms;
            coordination_test::FakeWallClock::set (ms);
            return "ok";
        }

        if (command == "advance")
        {
            std::int64_t ms = 0;
            in >> ms;
            coordination_test::FakeWallClock::advance (ms);
            return "ok";
        }

        if (command == "die")
        {
            std::string edition;
            in >> edition;
            // Any word other than "I", even a missing one, selects the second edition.
            return enterAndStall (edition == "I" ? coordination_test::receiverISync ()
                                                 : coordination_test::receiverIISync ());
        }

        if (command == "assign")
        {
            std::string role;
            in >> role;
            // Each instance lives on the heap, so this reference and the instance itself stay put
            // when the vector grows.
            auto& instance = *numbered.emplace_back (std::make_unique<NumberedInstance> (role == "send"));
            instance.numbering.assignNext (instance.choice ());
            // The reply counts from one: choice index 0 is answered as "1". The choose command
            // takes the index counted from zero.
            return std::to_string (choiceIndex (instance.choice ()) + 1);
        }

        if (command == "choose")
        {
            std::string role;
            int index = 0;
            in >> role >> index;

            // Searching from the back makes the newest instance of the role take the choice; with
            // none of that role the answer is "error".
            for (auto it = numbered.rbegin (); it != numbered.rend (); ++it)
            {
                if ((*it)->send == (role == "send"))
                {
                    auto& choice = (*it)->choice ();
                    // The parameter takes a normalised value. The numbering is then told the index
                    // read back from the parameter, not the one requested, so the two agree even
                    // if the parameter adjusted it.
                    choice.setValueNotifyingHost (choice.convertTo0to1 ((float) index));
                    (*it)->numbering.noteChoice (choiceIndex (choice));
                    return "ok";
                }
            }

            return "error";
        }

        if (command == "presence")
        {
            int kind = 0, lookahead = 0;
            in >> kind >> lookahead;
            // This assignment destroys an earlier presence before setup runs on the new one.
            presence = std::make_unique<LookaheadPresence> ();
            presence->setup (segment.presence (), kind, lookahead);
            return std::to_string (presence->instanceId);
        }

        if (command == "block" && presence != nullptr)
        {
            presence->noteBlock ();
            return "ok";
        }

        if (command == "upkeep" && presence != nullptr)
        {
            presence->upkeep ();
            // The index is reported only while an entry is held; -1 means that upkeep left the
            // presence without one.
            return std::to_string (presence->heldEntry () != nullptr ? presence->index.load ()
                                                                     : -1); // held index
        }

        if (command == "drop")
        {
            presence.reset ();
            return "ok";
        }

        if (command == "sync")
        {
            std::string edition;
            in >> edition;
            // The new instance is fully built before the assignment destroys the old one, so both
            // exist for a moment.
            synced = std::make_unique<SyncInstance> (edition == "I" ? coordination_test::receiverISync ()
                                                                    : coordination_test::receiverIISync ());
            synced->sync.setEnabled (true);
            return std::to_string (synced->sync.getInstanceId ());
        }

        if (command == "syncblock" && synced != nullptr)
        {
            synced->sync.noteBlock ();
            return "ok";
        }

        if (command == "set" && synced != nullptr)
        {
            std::string id;
            float value = 0;
            in >> id >> value;
            synced->processor.setRealValue (id, value);
            return std::to_string (synced->sync.getLastSeq ());
        }

        if (command == "tick" && synced != nullptr)
        {
            synced->sync.applyTick ();
            return "ok";
        }

        if (command == "joined" && synced != nullptr)
            return synced->sync.isJoined () ? "1" : "0";

        if (command == "get" && synced != nullptr)
        {
            std::string id;
            in >> id;
            std::ostringstream out;
            // Default stream formatting keeps six significant digits, so a floating-point value
            // such as 0.1234567 is answered as 0.123457.
            out << synced->processor.realValue (id);
            return out.str ();
        }

        return "error";
    }

private:
    // What a publisher does up to the middle of its record: the entry by compare-and-swap and
    // some of its stores. The test then kills this process, which never gets further.
    std::string enterAndStall (const ParamSyncEdition& edition)
    {
        // Kept in a member so that the mapping outlives this call and stays open until the process
        // ends or another die command replaces it.
        stalled = std::make_unique<QWSharedMemory> (edition.objectName, edition.recordSize);
        if (stalled->base == nullptr || stalled->size < edition.recordSize)
            return "error";

        const auto record = edition.fieldsOf (stalled->base);
        auto s = record.seq->load ();
        // An even seq means no record is being written. From 6, the exchange stores 7 and takes
        // the entry; an odd value, or a change by another publisher since the load, gives "error".
        if ((s & 1) != 0 || !record.seq->compare_exchange_strong (s, s + 1))
            return "error";

        record.publisherId->store (0xDEADu);
        record.values[0].store (-1.0f);
        record.values[1].store (777.0f);
        // s still holds the even value after a successful exchange, so the reply is the odd number
        // now left in seq, 7 in the example above.
        return std::to_string (s + 1);
    }

    static int choiceIndex (juce::RangedAudioParameter& p)
    {
        // Converting through the normalised range can land just beside a whole number; rounding
        // turns 2.9999998 into 3, where a cast would give 2.
        return juce::roundToInt (p.convertFrom0to1 (p.getValue ()));
    }

    // Declared first and so destroyed last: the presence was set up with a pointer obtained from
    // this segment.
    coordination_test::TestSegment segment;
    std::vector<std::unique_ptr<NumberedInstance>> numbered;
    std::unique_ptr<LookaheadPresence> presence;
    std::unique_ptr<SyncInstance> synced;
    std::unique_ptr<QWSharedMemory> stalled;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    // The prefix must be in force before Peer is built and opens objects, so that this process
    // meets the test's own objects and no others.
    QWSharedMemory::setNamePrefixForTesting (argv[1]);
    coordination_test::FakeWallClock clock (1);

    {
        // The inner scope destroys the instances at end of input, while the fake clock and JUCE
        // are still alive.
        Peer peer;
        std::string line;

        // Each line gets one reply, and std::endl flushes it; without that, output to a pipe would
        // sit in the buffer while the caller waits.
        while (std::getline (std::cin, line))
            std::cout << peer.run (line) << std::endl;
    }

    return 0;
}
