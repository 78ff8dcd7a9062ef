/*
 * Sends the request and follows redirects in a loop, one new stream per hop, until a status ends
 * it. Address and method carry over from hop to hop, while the headers are built afresh each time.
 * An accepted answer is read in blocks under a size limit.
 */
#include "PingExchange.h"

#include "PingAnswerGuard.h"
#include "PingHttpRules.h"

std::optional<juce::String> PingExchange::post (const juce::String& apiURL, const juce::String& apiKey,
                                                const juce::String& body)
{
    const juce::MemoryBlock bodyData (body.toRawUTF8 (), body.getNumBytesAsUTF8 ());
    auto url = PingHttpRules::pingAddress (apiURL);
    // Taken once from the first address, since url changes with each redirect.
    const auto apiOrigin = PingHttpRules::originOf (url);
    bool post = true;

    for (int redirects = 0;; ++redirects)
    {
        juce::String headers ("Content-Type: application/json");

        // Checked on each hop, so a redirect to another origin loses the key and one back to the
        // API's origin gets it again.
        if (apiKey.isNotEmpty () && PingHttpRules::originOf (url) == apiOrigin)
            headers << "\r\nX-API-KEY: " << apiKey;

        juce::WebInputStream stream (post ? url.withPOSTData (bodyData) : url, post);
        stream.withExtraHeaders (headers)
            .withConnectionTimeout (kConnectionTimeoutMs)
            .withNumRedirectsToFollow (0);

        if (!stream.connect (nullptr) || stream.isError ())
            return {};

        const auto status = stream.getStatusCode ();

        if (PingHttpRules::isRedirect (status))
        {
            // redirects is 0 on the first request, so with a limit of 5 at most six requests go
            // out.
            if (redirects == PingHttpRules::kMaxRedirects)
                return {};

            url = PingHttpRules::redirectTarget (url, stream.getResponseHeaders ()["Location"]);

            if (url.isEmpty ())
                return {};

            // Once a hop has turned into a GET it stays one: a 302 followed by a 307 does not post
            // again.
            post = post && PingHttpRules::repeatsPost (status);
            continue;
        }

        if (!PingHttpRules::countsAsAnswer (status))
            return {};

        return readAnswer (stream);
    }
}

std::optional<juce::String> PingExchange::readAnswer (juce::WebInputStream& stream)
{
    juce::MemoryOutputStream answer;
    char buffer[4096];

    while (!stream.isExhausted ())
    {
        const auto n = stream.read (buffer, (int) sizeof (buffer));

        if (n <= 0)
            break;

        answer.write (buffer, (size_t) n);

        if (answer.getDataSize () > PingAnswerGuard::kMaxAnswerBytes)
            return {};
    }

    return answer.toUTF8 ();
}
