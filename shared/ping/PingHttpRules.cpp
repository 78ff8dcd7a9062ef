/*
 * Pure string and number decisions in two groups. The first serves the exchange: it builds the
 * address, sorts the statuses and resolves redirects. The second settles the update link, which is
 * shown as given only if it passes the site check and is otherwise replaced by the software page.
 */
#include "PingHttpRules.h"

juce::URL PingHttpRules::pingAddress (const juce::String& apiURL)
{
    return juce::URL (apiURL.trimCharactersAtEnd ("/") + "/ping");
}

juce::String PingHttpRules::originOf (const juce::URL& url)
{
    // getPort gives 0 when the address names no port, so an explicit 443 and an omitted one count
    // as different origins.
    return url.getScheme ().toLowerCase () + "://" + url.getDomain ().toLowerCase () + ":" +
           juce::String (url.getPort ());
}

bool PingHttpRules::isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool PingHttpRules::repeatsPost (int status)
{
    return status == 307 || status == 308;
}

bool PingHttpRules::countsAsAnswer (int status)
{
    return status == 404 || (status >= 200 && status <= 299);
}

juce::URL PingHttpRules::redirectTarget (const juce::URL& current, const juce::String& location)
{
    const auto target = location.trim ();
    juce::String address;

    // The "//" form is tested before "/", which would match it too and take the host for a path.
    if (target.startsWithIgnoreCase ("https://") || target.startsWithIgnoreCase ("http://"))
        address = target;
    else if (target.startsWith ("//"))
        address = current.getScheme () + ":" + target;
    else if (target.startsWith ("/"))
        address = current.getScheme () + "://" + current.getDomain () +
                  (current.getPort () > 0 ? ":" + juce::String (current.getPort ()) : juce::String ()) +
                  target;
    else
        return {};

    const juce::URL next (address);

    // Only the step down is refused; a redirect from HTTP up to HTTPS is followed.
    if (current.getScheme ().equalsIgnoreCase ("https") && !next.getScheme ().equalsIgnoreCase ("https"))
        return {};

    return next;
}

juce::String PingHttpRules::softwarePage (const juce::String& siteURL)
{
    return siteURL.trimCharactersAtEnd ("/") + "/software";
}

juce::String PingHttpRules::updateLink (const juce::String& address, const juce::String& siteURL)
{
    return isOnMakerSite (address, siteURL) ? address : softwarePage (siteURL);
}

bool PingHttpRules::isOnMakerSite (const juce::String& address, const juce::String& siteURL)
{
    // Plain URL characters only.
    constexpr const char* linkCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/:?#=%+,@";

    auto host = juce::URL (siteURL).getDomain ();

    if (host.startsWithIgnoreCase ("www."))
        host = host.substring (4);

    // Without a site host no link can match, and updateLink falls back to the software page.
    if (host.isEmpty ())
        return false;

    // The slash after the host keeps out longer host names that merely begin with it.
    const auto onSite = address.startsWithIgnoreCase ("https://" + host + "/") ||
                        address.startsWithIgnoreCase ("https://www." + host + "/");

    // The list has no "&", so a link with two query parameters falls back as well.
    return onSite && address.containsOnly (linkCharacters);
}
