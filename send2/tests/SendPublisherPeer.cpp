// A Send in a process of its own: publishes a run of blocks into the bus named by the
// prefix it is given, prints its bus row and exits.
//
// usage: quorrin_send2_publisher_peer <object-name prefix> <first position> <blocks> <peak>
#include "QWSharedMemory.h"
#include "QuorrinSendAudioProcessor.h"
#include "SendIIEdition.h"
#include "SendTestSupport.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 5)
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    QWSharedMemory::setNamePrefixForTesting (argv[1]);
    const std::int64_t first = std::atoll (argv[2]);
    const int blocks = std::atoi (argv[3]);
    const float peak = (float) std::atof (argv[4]);

    QuorrinSendAudioProcessor send{send2::edition ()};
    if (!send.getBus ().isAttached ())
        return 3;

    send_test::FixedPlayHead head;
    send.setPlayHead (&head);
    send.setRateAndBufferSizeDetails (48000.0, 512);
    send.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int k = 0; k < blocks; ++k)
    {
        head.position = first + (std::int64_t) k * 512;
        for (int i = 0; i < 512; ++i)
        {
            const float s = i % 2 == 0 ? 1.0f : -1.0f;
            block.setSample (0, i, s * peak);
            block.setSample (1, i, s * peak * 0.5f);
        }
        send.processBlock (block, midi);
    }
    send.setPlayHead (nullptr);

    std::printf ("published %d\n", (int) send.apvts.getParameter ("bus")->convertFrom0to1 (
                                       send.apvts.getParameter ("bus")->getValue ()));
    std::fflush (stdout);
    return 0;
}
