#include "LoopbackHttpServer.h"
#include "OwnSharedObjects.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "Receiver2Edition.h"
#include "UsagePing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

TEST (ReceiverConstruction, ReturnsAtOnceWhileThePingApiNeverAnswers)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const OwnSharedObjects objects;

    const auto cacheFolder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getNonexistentChildFile ("quorrin_ping_receiver_" + juce::String ((int) ::getpid ()), "");

    LoopbackHttpServer server ({LoopbackHttpServer::Reply::silentHold ()});

    UsagePing::Settings settings;
    settings.apiURL = server.baseURL ();
    settings.siteURL = "https://quorrin.test";
    settings.cacheFolder = cacheFolder;
    settings.hostPath = "/usr/local/bin/some-daw";
    UsagePing::resetForTesting (settings);

    {
        const auto start = std::chrono::steady_clock::now ();
        QuorrinReceiverAudioProcessor first{receiver2::edition ()};
        const auto elapsed = std::chrono::steady_clock::now () - start;

        // A bound for a loaded machine, far below the ping's 10 s connection time-out.
        EXPECT_LT (elapsed, std::chrono::seconds (3));
        EXPECT_TRUE (UsagePing::pingSent.load ());
        ASSERT_TRUE (server.waitForRequests (1, 30000));
    }

    // The Receiver is gone; the ping goes on until the server hangs up.
    server.stop ();
    EXPECT_TRUE (UsagePing::waitForWorkerForTesting (30000));
    EXPECT_EQ (server.requests ().size (), 1u);
    EXPECT_FALSE (UsagePing::updateAvailable.load ());

    // The product and version the edition hands in are what goes out.
    const auto requests = server.requests ();
    ASSERT_FALSE (requests.empty ());
    const auto body =
        juce::JSON::parse (juce::String::fromUTF8 (requests[0].body.data (), (int) requests[0].body.size ()));
    EXPECT_EQ (body["product"].toString (), juce::String ("QuorrinPlus"));
    EXPECT_EQ (body["app_version"].toString (), juce::String ("P-3.1.0"));

    cacheFolder.deleteRecursively ();
}
