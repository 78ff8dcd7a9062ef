#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The ping's one HTTP exchange: posts the request body to the web API and reads the answer,
    following redirects itself (the network layer cannot send a posted body again) by the
    rules of PingHttpRules. Blocks for up to the connection time-out per hop. [ping thread]
*/
class PingExchange
{
public:
    static constexpr int kConnectionTimeoutMs = 10000;

    /** The answer's text, or nothing when the request failed, was redirected too often or
        answered more than PingAnswerGuard::kMaxAnswerBytes. apiKey: empty for no key header;
        it only goes to the API's own origin. */
    static std::optional<juce::String> post (const juce::String& apiURL, const juce::String& apiKey,
                                             const juce::String& body);

private:
    static std::optional<juce::String> readAnswer (juce::WebInputStream& stream);
};
