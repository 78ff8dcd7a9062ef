/*
 * Plays a script of HTTP replies on a background thread and keeps a copy of each request it could
 * read in full. The constructor binds, listens and starts the thread; run accepts one connection,
 * serve reads and records its request, then picks the reply by the order of arrival. Test threads
 * read the recorded requests under the mutex and are woken through the condition variable.
 * Blocking waits are cut into 50 ms polls, so that a stop or the end of the lifetime is noticed
 * soon.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace
{
long long nowMs ()
{
    using namespace std::chrono;
    // The steady clock keeps the deadline in place when the system time is changed.
    return duration_cast<milliseconds> (steady_clock::now ().time_since_epoch ()).count ();
}

std::string lowerCase (std::string s)
{
    // tolower is undefined for negative values, so each char goes through unsigned char first.
    std::transform (s.begin (), s.end (), s.begin (),
                    [] (unsigned char c) { return (char) std::tolower (c); });
    return s;
}

std::string trimmed (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t");
    // Blank text ends here, because substr with npos as its start would throw.
    if (first == std::string::npos)
        return {};
    return s.substr (first, s.find_last_not_of (" \t") - first + 1);
}

const char* reasonFor (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            // A 307 lands here and goes out as "307 Status"; clients act on the number, not on
            // this text.
            return "Status";
    }
}

// MSG_NOSIGNAL: a client that hung up must not kill the test with SIGPIPE.
void sendAll (int fd, const std::string& data)
{
    size_t sent = 0;
    // send may take only part of the data, so the loop goes on from the first unsent byte.
    while (sent < data.size ())
    {
        const auto n = ::send (fd, data.data () + sent, data.size () - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += (size_t) n;
    }
}
} // namespace

const std::string* LoopbackHttpServer::Request::header (const std::string& lowerCaseName) const
{
    for (const auto& h : headers)
        if (h.first == lowerCaseName)
            return &h.second;
    return nullptr;
}

LoopbackHttpServer::LoopbackHttpServer (std::vector<Reply> r, std::function<std::string ()> s, int lifetimeMs)
    : replies (std::move (r))
    , snapshot (std::move (s))
    , deadlineMs (nowMs () + lifetimeMs)
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    // After a failure the port stays 0 and no thread starts; the destructor checks for both.
    if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 ||
        ::listen (listener, 8) != 0)
        return;

    socklen_t length = sizeof (address);
    ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
    boundPort = ntohs (address.sin_port);

    thread = std::thread ([this] { run (); });
}

LoopbackHttpServer::~LoopbackHttpServer ()
{
    stop ();

    // The thread polls the listener until it ends, so the join has to come before the close.
    if (thread.joinable ())
        thread.join ();

    if (listener >= 0)
        ::close (listener);
}

void LoopbackHttpServer::stop ()
{
    stopping.store (true);
}

bool LoopbackHttpServer::shouldStop () const
{
    return stopping.load () || nowMs () > deadlineMs;
}

bool LoopbackHttpServer::waitReadable (int fd, int timeoutMs) const
{
    pollfd p{fd, POLLIN, 0};
    return ::poll (&p, 1, timeoutMs) > 0;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests () const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

bool LoopbackHttpServer::waitForRequests (size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    // The predicate is tested before waiting too, so requests that came earlier count and a
    // spurious wake-up does not end the wait.
    return arrived.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                             [&] { return received.size () >= n; });
}

void LoopbackHttpServer::run ()
{
    while (!shouldStop ())
    {
        if (!waitReadable (listener, 50))
            continue;

        const auto connection = ::accept (listener, nullptr, nullptr);

        if (connection < 0)
            continue;

        serve (connection);
        ::close (connection);
    }
}

bool LoopbackHttpServer::readRequest (int connection, Request& request)
{
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    bool sentContinue = false;
    size_t contentLength = 0;

    for (;;)
    {
        // Once found, headerEnd stays set, so the head is parsed a single time however many reads
        // the body takes.
        if (headerEnd == std::string::npos && (headerEnd = data.find ("\r\n\r\n")) != std::string::npos)
        {
            std::string head = data.substr (0, headerEnd);
            size_t lineStart = 0;
            bool first = true;

            while (lineStart <= head.size ())
            {
                auto lineEnd = head.find ("\r\n", lineStart);
                if (lineEnd == std::string::npos)
                    lineEnd = head.size ();
                const auto line = head.substr (lineStart, lineEnd - lineStart);
                lineStart = lineEnd + 2;

                if (first)
                {
                    first = false;
                    const auto space1 = line.find (' ');
                    const auto space2 = line.find (' ', space1 + 1);
                    request.method = line.substr (0, space1);
                    // For "POST /ping HTTP/1.1" the spaces are at 4 and 10, so the path is the 5
                    // characters from 5.
                    request.path = line.substr (space1 + 1, space2 - space1 - 1);
                    continue;
                }

                const auto colon = line.find (':');
                if (colon != std::string::npos)
                    request.headers.emplace_back (lowerCase (line.substr (0, colon)),
                                                  trimmed (line.substr (colon + 1)));
            }

            if (auto* length = request.header ("content-length"))
                contentLength = (size_t) std::stoul (*length);

            // A client that sends Expect may hold its body back until this interim answer arrives.
            if (auto* expect = request.header ("expect"); expect != nullptr && !sentContinue)
            {
                sentContinue = true;
                sendAll (connection, "HTTP/1.1 100 Continue\r\n\r\n");
            }
        }

        // The 4 skips the CR LF CR LF that ends the head; without a Content-Length the request is
        // complete at that point.
        if (headerEnd != std::string::npos && data.size () >= headerEnd + 4 + contentLength)
        {
            request.body = data.substr (headerEnd + 4, contentLength);
            return true;
        }

        if (shouldStop ())
            return false;

        if (!waitReadable (connection, 50))
            continue;

        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

        if (n <= 0)
            return false;

        data.append (buffer, (size_t) n);
    }
}

void LoopbackHttpServer::serve (int connection)
{
    Request request;

    if (!readRequest (connection, request))
        return;

    // Taken before any reply goes out, so it shows the state while the client is still waiting.
    if (snapshot)
        request.snapshot = snapshot ();

    size_t index = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        index = received.size ();
        received.push_back (request);
    }
    arrived.notify_all ();

    // With two replies, requests 0, 1 and 2 get replies 0, 1 and 1; an empty script answers 200
    // with no body.
    const auto& reply = replies.empty () ? Reply () : replies[std::min (index, replies.size () - 1)];

    if (reply.silent)
    {
        holding.store (true);
        char sink[512];

        // Hold until told to stop, or until the client gives up and closes.
        while (!shouldStop ())
            if (waitReadable (connection, 50) && ::recv (connection, sink, sizeof (sink), 0) <= 0)
                break;

        holding.store (false);
        return;
    }

    std::string response =
        "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonFor (reply.status) + "\r\n";
    response += "Content-Type: application/json\r\n";
    response += "Content-Length: " + std::to_string (reply.body.size ()) + "\r\n";
    // run closes the connection after this one reply, and the header tells the client not to reuse
    // it.
    response += "Connection: close\r\n";
    response += reply.extraHeaders;
    response += "\r\n";
    response += reply.body;
    sendAll (connection, response);
}
