#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

/** A small HTTP/1.1 server on 127.0.0.1 (ephemeral port) for tests: it answers one
    connection at a time from a script of replies and records what it received.

    It is bounded: it stops by itself after lifetimeMs, and its destructor stops and joins it.
    [test code] every member; the server's own thread runs the connections.
*/
class LoopbackHttpServer
{
public:
    struct Reply
    {
        Reply (int statusCode = 200, std::string bodyText = {}, std::string headerLines = {})
            : status (statusCode)
            , body (std::move (bodyText))
            , extraHeaders (std::move (headerLines))
        {
        }

        /** Reads the request, then holds the connection without answering. */
        static Reply silentHold ()
        {
            Reply r;
            r.silent = true;
            return r;
        }

        int status = 200;
        std::string body;
        std::string extraHeaders; // "Name: value\r\n" lines
        bool silent = false;
    };

    struct Request
    {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers; // names in lower case
        std::string body;
        std::string snapshot; // what the snapshot function returned when the request arrived

        /** The value of a header, or nullptr when it was not sent. */
        const std::string* header (const std::string& lowerCaseName) const;
    };

    /** Replies are used in order; the last one answers every further request. */
    explicit LoopbackHttpServer (std::vector<Reply> replies, std::function<std::string ()> snapshot = {},
                                 int lifetimeMs = 30000);
    ~LoopbackHttpServer ();

    int port () const { return boundPort; }
    std::string baseURL () const { return "http://127.0.0.1:" + std::to_string (boundPort); }

    std::vector<Request> requests () const;

    /** Waits until at least n requests have arrived; false on time-out. */
    bool waitForRequests (size_t n, int timeoutMs) const;

    /** Stops answering and closes every connection; also ends a silent hold. */
    void stop ();

    /** True while a silent reply is holding its connection. */
    bool isHolding () const { return holding.load (); }

private:
    void run ();
    void serve (int connection);
    bool readRequest (int connection, Request& request);
    bool waitReadable (int fd, int timeoutMs) const;
    bool shouldStop () const;

    std::vector<Reply> replies;
    std::function<std::string ()> snapshot;
    int listener = -1;
    int boundPort = 0;
    long long deadlineMs = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> holding{false};

    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<Request> received;

    std::thread thread;
};
