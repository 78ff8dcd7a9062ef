#pragma once

#include <juce_core/juce_core.h>

/** The rules of the ping's HTTP exchange and of the link it may show: where the request goes,
    which statuses count, which redirects are followed and how, where the key may go, and which
    update links are shown as they are. Pure: no sockets, no files. [any thread]
*/
class PingHttpRules
{
public:
    static constexpr int kMaxRedirects = 5;

    /** apiURL without trailing "/", then "/ping". */
    static juce::URL pingAddress (const juce::String& apiURL);

    /** "scheme://host:port", lower case: the key only goes where this equals the API's. */
    static juce::String originOf (const juce::URL& url);

    static bool isRedirect (int status);

    /** As browsers do: only 307 and 308 repeat the POST; the others continue as a GET. */
    static bool repeatsPost (int status);

    /** 404 counts as an answer; 401 and every other status outside 2xx as a failure. */
    static bool countsAsAnswer (int status);

    /** The address a redirect names, or an empty URL when it cannot be followed: relative
        forms other than "/path" and "//host/path" are not used by web APIs, and HTTPS never
        falls back to plain HTTP. */
    static juce::URL redirectTarget (const juce::URL& current, const juce::String& location);

    /** The maker site's "/software" page, the update link's fallback. */
    static juce::String softwarePage (const juce::String& siteURL);

    /** address when it lies on the maker's site (with or without "www.") under HTTPS and
        holds only plain URL characters (it ends up in a command line on some platforms),
        else the site's "/software" page. */
    static juce::String updateLink (const juce::String& address, const juce::String& siteURL);

private:
    static bool isOnMakerSite (const juce::String& address, const juce::String& siteURL);
};
