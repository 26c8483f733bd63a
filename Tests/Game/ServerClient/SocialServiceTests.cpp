// The game server tool's social service and the social plug-in talking to
// it over loopback through web requests: the service's routes and their
// token checks, the own-id, friends and feed-post jobs end to end, the
// profile pictures with a missing or broken one left to the friends
// page's placeholder, and a seeded run of damaged service replies through
// the reader and the friend-list steps, a part of it through the whole
// path of web requests from a service that answers them damaged.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Game/FBF.h"
#include "Game/FBFEventListener.h"
#include "Game/FBFResultLogger.h"
#include "Game/GameEngine.h"
#include "Game/PubF.h"
#include "Game/UserInfoF.h"
#include "Platform/Host/WebTransport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Tools/GameServer/ServerTestSupport.h"
#include "Tools/GameServer/SocialService.h"

namespace
{
using gameserver::SocialReply;
using gameserver::SocialRequest;
using gameserver::SocialService;

// Logs in straight through Answer, without a socket, and returns the token from the reply, or an
// empty string when the reply has none. The peer stands for the client's address, which the
// service uses to share out its sessions.
std::string SocialTokenOf(SocialService& service, const std::string& peer = "127.0.0.1")
{
    FBF::GraphValue reply;
    const SocialReply login = service.Answer({"POST", "/login", "app_id=1", peer});
    EXPECT_TRUE(FBF::GraphValue::Parse(login.body, reply)) << login.body;
    const FBF::GraphValue* token = reply.Find("access_token");
    return token != nullptr ? token->Text() : std::string();
}

TEST(SocialServiceAnswerTest, EachRouteChecksItsMethodAndTokenAndPostingNeedsThePermission)
{
    SocialService service;
    const std::string token = SocialTokenOf(service);
    ASSERT_FALSE(token.empty());
    // A second log-in must not end the first one either: the cases below go on using the first
    // token.
    EXPECT_NE(SocialTokenOf(service), token) << "every log-in has its own token";
    struct Case
    {
        SocialRequest request;
        int status;
        std::string bodyHolds;
    };
    // The order matters, as the cases share one service and one token. Posting is refused until
    // the permission case has granted it, and the log-out comes before the last case, which
    // expects the same token to be refused.
    const std::vector<Case> cases = {
        {{"GET", "/login", ""}, 405, "POST"},
        {{"GET", "/me?fields=id,name", ""}, 401, "token"},
        {{"GET", "/me?fields=id,name&access_token=forged", ""}, 401, "token"},
        {{"GET", "/me?fields=id,name&access_token=" + token, ""}, 200, "{\"id\":\"100001\",\"name\":\"Local Rider\"}"},
        {{"GET", "/me/friends?fields=id,installed&access_token=" + token, ""}, 200,
         "{\"id\":\"100003\",\"installed\":false}"},
        {{"POST", "/me/feed", "access_token=" + token + "&message=hi"}, 401, "publishing"},
        {{"POST", "/me/permissions", "access_token=" + token}, 400, "permission"},
        {{"POST", "/me/permissions", "access_token=" + token + "&permission=publish_actions"}, 200, "true"},
        {{"POST", "/me/feed", "access_token=" + token + "&message=Won%20the%20cup"}, 200, "100001_1"},
        {{"GET", "/100002/picture", ""}, 200, "PNG"},
        {{"GET", "/999/picture", ""}, 404, "no such user"},
        {{"GET", "/nothing?access_token=" + token, ""}, 404, "unknown"},
        {{"POST", "/logout", "access_token=" + token}, 200, "true"},
        {{"GET", "/me?access_token=" + token, ""}, 401, "token"},
    };
    for (const Case& c : cases)
    {
        const SocialReply reply = service.Answer(c.request);
        EXPECT_EQ(reply.status, c.status) << c.request.method << " " << c.request.target;
        EXPECT_NE(reply.body.find(c.bodyHolds), std::string::npos) << c.request.target << ": " << reply.body;
    }
    // Only the accepted post is kept, as the body was received and with its escapes untouched. The
    // earlier "hi", refused for want of the permission, left nothing.
    EXPECT_EQ(service.Posts(), (std::vector<std::string>{"access_token=" + token + "&message=Won%20the%20cup"}));
}

// Tokens are drawn from the system's random source: nothing about one
// session's token tells another's, and a session holds only the
// permissions the player grants when the game asks (publishing), never
// one it names for itself.
TEST(SocialServiceAnswerTest, TokensTellNothingOfOtherSessionsAndGrantOnlyWhatThePlayerGives)
{
    SocialService service;
    std::vector<std::string> tokens;
    for (int k = 0; k < 64; ++k)
        tokens.push_back(SocialTokenOf(service));
    for (const std::string& token : tokens)
    {
        // At least 32 hexadecimal digits, which is 128 bits.
        ASSERT_GE(token.size(), 32u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    }
    // No two share their first or last half, and a token's neighbours in
    // number are nobody's: the earlier user's session is not one's own
    // token minus one.
    for (size_t a = 0; a < tokens.size(); ++a)
        for (size_t b = a + 1; b < tokens.size(); ++b)
        {
            // The halves are compared on their own, so a token built from a shared prefix or a
            // shared tail and a changing rest would fail even though the whole tokens differ.
            const size_t half = tokens[a].size() / 2;
            EXPECT_NE(tokens[a].substr(0, half), tokens[b].substr(0, half));
            EXPECT_NE(tokens[a].substr(half), tokens[b].substr(half));
        }
    // Adds step to the token read as one hexadecimal number, from the last digit with carry. One
    // more than "0f" gives 0 and carries, then 1, so "10"; one less than "10" gives f and borrows,
    // then 0, so "0f".
    auto neighbour = [](std::string token, int step) {
        for (size_t i = token.size(); i-- > 0;)
        {
            const int digit = token[i] <= '9' ? token[i] - '0' : token[i] - 'a' + 10;
            const int moved = (digit + step + 16) % 16;
            token[i] = "0123456789abcdef"[moved];
            // The loop goes on to the next digit only after a wrap, which is 0 when counting up
            // and 15 when counting down. Any other digit ends the carry.
            if ((step > 0 && moved != 0) || (step < 0 && moved != 15))
                break;
        }
        return token;
    };
    for (const std::string& token : tokens)
        for (int step : {-1, 1})
            EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + neighbour(token, step), ""}).status, 401);
    // Permissions.
    const std::string& token = tokens.back();
    // Permissions that the service knows no grant for are answered with 403, unlike a request that
    // names none at all, which gets 400 in the route test.
    for (const char* named : {"manage_pages", "publish_pages", "user_posts", "admin"})
    {
        const SocialReply reply =
            service.Answer({"POST", "/me/permissions", "access_token=" + token + "&permission=" + named});
        EXPECT_EQ(reply.status, 403) << named;
        EXPECT_NE(reply.body.find("not granted"), std::string::npos) << named;
    }
    EXPECT_EQ(service.Answer({"POST", "/me/permissions", "access_token=" + token + "&permission=publish_actions"}).status,
              200);
    // The refusals above did not spoil the session: it can still be granted publishing and then
    // post.
    EXPECT_EQ(service.Answer({"POST", "/me/feed", "access_token=" + token + "&message=hi"}).status, 200);
}

// Twenty thousand log-ins from as many addresses and three thousand posts
// of the largest size: the sessions kept are bounded (the ones used least
// lately going first) and end a day after their last use; the posts kept
// are bounded per user and in bytes, the newest staying.
TEST(SocialServiceAnswerTest, SessionsAndPostsKeptAreBounded)
{
    SocialService service;
    // Never used again until the check after the flood, so it is among the first sessions to be
    // dropped.
    const std::string first = SocialTokenOf(service);
    std::string busy, last;
    for (int k = 0; k < 20000; ++k)
    {
        last = SocialTokenOf(service, "10.1." + std::to_string(k / 250) + "." + std::to_string(k % 250));
        if (k == 100)
            busy = last;
        // One session is in use all along.
        if (k % 500 == 0 && !busy.empty())
        {
            // The use itself is what keeps this session: it is touched at k = 500, 1000 and so on,
            // so at most 500 newer log-ins come between two uses.
            EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + busy, ""}).status, 200) << k;
        }
    }
    EXPECT_LE(service.Sessions(), SocialService::kMaxSessions);
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + first, ""}).status, 401);
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + busy, ""}).status, 200);
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + last, ""}).status, 200);
    ASSERT_EQ(service.Answer({"POST", "/me/permissions", "access_token=" + last + "&permission=publish_actions"}).status,
              200);
    // Leaves 64 bytes of 64 KiB for the token, the number and the field names around the message.
    const std::string message(64 * 1024 - 64, 'm');
    std::string reply;
    for (int k = 0; k < 3000; ++k)
        reply = service.Answer({"POST", "/me/feed", "access_token=" + last + "&n=" + std::to_string(k) + "&message=" + message})
                    .body;
    // The number in the reply goes on counting all posts accepted, although most of them are no
    // longer kept by then.
    EXPECT_NE(reply.find("100001_3000"), std::string::npos) << reply;
    const std::vector<std::string> posts = service.Posts();
    size_t bytes = 0;
    for (const std::string& post : posts)
        bytes += post.size();
    EXPECT_LE(posts.size(), SocialService::kMaxPostsPerUser);
    EXPECT_LE(bytes, SocialService::kMaxPostBytes);
    // Needed before back() below, which must not be called on an empty list.
    ASSERT_FALSE(posts.empty());
    // The last post sent had n = 2999, so the newest one is still there and the older ones made
    // room.
    EXPECT_NE(posts.back().find("n=2999&"), std::string::npos);
    // A day without use ends a session.
    service.AdvanceClock(SocialService::kSessionIdleSeconds + 1);
    // This session was in use until the clock moved, so only the idle time can have ended it. A
    // new log-in afterwards works as before.
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + last, ""}).status, 401);
    const std::string fresh = SocialTokenOf(service);
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + fresh, ""}).status, 200);
    EXPECT_LE(service.Sessions(), SocialService::kMaxSessions);
}

// A log-in needs no credential, so a flood of them from one address must
// end none but its own sessions: past its bound an address's session used
// least lately goes; past the bound of all, that of the addresses holding
// the most.
TEST(SocialServiceAnswerTest, AFloodOfLogInsFromOneAddressEndsOnlyItsOwnSessions)
{
    SocialService service;
    const std::string honest = SocialTokenOf(service, "127.0.0.1");
    std::vector<std::string> flood;
    for (int k = 0; k < 1100; ++k)
        flood.push_back(SocialTokenOf(service, "127.0.0.9"));
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + honest, "", "127.0.0.1"}).status, 200);
    // The honest session plus the full share of the flooding address. The rest of the 1100 log-ins
    // each pushed out an older session of that same address.
    EXPECT_EQ(service.Sessions(), 1 + SocialService::kMaxSessionsPerPeer);
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + flood.front(), "", "127.0.0.9"}).status, 401);
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + flood.back(), "", "127.0.0.9"}).status, 200);
    // The whole bound filled from many addresses, one session each: the
    // one address that holds more than one gives way first, then the
    // sessions used least lately; the honest one, in use, stays.
    std::vector<std::string> many;
    // With the honest session and the flood's share counted in, the loop opens 200 sessions more
    // than may be kept. The terms are added on the left because the numbers are unsigned and a
    // subtraction could wrap round.
    for (size_t k = 0; k + 1 + SocialService::kMaxSessionsPerPeer < SocialService::kMaxSessions + 200; ++k)
    {
        many.push_back(SocialTokenOf(service, "10.2." + std::to_string(k / 250) + "." + std::to_string(k % 250)));
        if (k % 100 == 0)
        {
            // Using the honest session every 100 log-ins keeps it from becoming the one used least
            // lately. The assertion stops at the first k at which it is lost.
            ASSERT_EQ(service.Answer({"GET", "/me?access_token=" + honest, "", "127.0.0.1"}).status, 200) << k;
        }
    }
    EXPECT_EQ(service.Sessions(), SocialService::kMaxSessions);
    // Even the newest session of the flooding address is gone, as is the first of the many, while
    // the latest and the honest one remain.
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + flood.back(), "", "127.0.0.9"}).status, 401);
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + many.front(), "", ""}).status, 401);
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + many.back(), "", ""}).status, 200);
    EXPECT_EQ(service.Answer({"GET", "/me?access_token=" + honest, "", "127.0.0.1"}).status, 200);
}

// GET, HEAD and POST are the methods answered; any other is refused with
// 405 and the methods that are, before any route or token is looked at.
TEST(SocialServiceAnswerTest, MethodsOtherThanGetHeadAndPostAreRefused)
{
    SocialService service;
    const std::string token = SocialTokenOf(service);
    struct Case
    {
        SocialRequest request;
        int status;
        // Methods the service allows, expected in a refusal; empty where the request is answered.
        // A refused method lists all three, whereas GET or HEAD on the log-in route lists just
        // POST, which is what that route takes.
        std::string allow;
    };
    // The method is compared by case, so "get" is refused like PUT. The refusals include a route
    // that needs no token and one that exists for POST alone, which shows that the method is
    // checked first.
    const std::vector<Case> cases = {
        {{"PUT", "/me?access_token=" + token, ""}, 405, "GET, HEAD, POST"},
        {{"DELETE", "/me/feed?access_token=" + token, ""}, 405, "GET, HEAD, POST"},
        {{"OPTIONS", "/login", ""}, 405, "GET, HEAD, POST"},
        {{"PUT", "/pages/promotion", ""}, 405, "GET, HEAD, POST"},
        {{"get", "/me?access_token=" + token, ""}, 405, "GET, HEAD, POST"},
        {{"GET", "/login", ""}, 405, "POST"},
        {{"HEAD", "/login", ""}, 405, "POST"},
        {{"HEAD", "/me?access_token=" + token, ""}, 200, ""},
        {{"HEAD", "/100002/picture", ""}, 200, ""},
        {{"HEAD", "/pages/promotion", ""}, 200, ""},
    };
    for (const Case& c : cases)
    {
        const SocialReply reply = service.Answer(c.request);
        EXPECT_EQ(reply.status, c.status) << c.request.method << " " << c.request.target;
        EXPECT_EQ(reply.allow, c.allow) << c.request.method << " " << c.request.target;
    }
}

// A raw HTTP exchange over loopback, from the given address: the whole
// reply as it came until the service closed the connection, or what came
// within the time.
std::string SocialWholeExchange(int port, const std::string& request, int milliseconds, const char* from = nullptr)
{
    const int fd = gameserver::Connect(port, from);
    std::string reply;
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it the signal would
    // end the whole test program. A failed or partial send leaves the reply empty.
    if (fd >= 0 && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()))
    {
        // One deadline covers the whole exchange. The time left is worked out anew before each
        // wait, so a reply that trickles in cannot stretch it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        char buffer[4096];
        for (;;)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd entry{fd, POLLIN, 0};
            // The time left is tested before poll is called, because poll takes a negative
            // time-out as a wait without end.
            if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0)
                break;
            // 0 means that the service closed the connection, which is the normal end of a reply;
            // a negative result is an error. Both keep what has been read so far.
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            reply.append(buffer, size_t(got));
        }
    }
    if (fd >= 0)
        gameserver::Reset(fd);
    return reply;
}

// The reply's status line, or "" when none came within the time.
std::string SocialExchange(int port, const std::string& request, int milliseconds)
{
    const std::string reply = SocialWholeExchange(port, request, milliseconds);
    // Without a line end find gives npos and the whole text is returned, so an empty reply stays
    // "".
    return reply.substr(0, reply.find("\r\n"));
}

// Over loopback, as a stranger would: a thousand and one hundred log-ins
// from another address leave an honest session open; HEAD has the GET's
// headers and no body, and other methods are refused on every route.
TEST(SocialServiceListenerTest, LogInFloodsEndNoOtherAddressesSessionAndOnlyGetHeadAndPostAreAnswered)
{
    SocialService service;
    std::string error;
    // Port 0 lets the system choose a free port, which is then read back with Port(). Test runs
    // side by side cannot collide on a fixed number.
    ASSERT_TRUE(service.Start("127.0.0.1", 0, error)) << error;
    // Reads the token from a raw reply. The body begins four bytes after the start of the blank
    // line's "\r\n\r\n"; a reply without one, or with a body that is no JSON, gives an empty
    // string.
    auto tokenIn = [](const std::string& reply) {
        FBF::GraphValue value;
        const size_t body = reply.find("\r\n\r\n");
        if (body == std::string::npos || !FBF::GraphValue::Parse(reply.substr(body + 4), value))
            return std::string();
        const FBF::GraphValue* token = value.Find("access_token");
        return token != nullptr ? token->Text() : std::string();
    };
    // Content-Length 8 is the exact length of "app_id=1". It has to be changed together with the
    // body, or the service would wait for more bytes or leave some unread.
    const std::string login = "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 8\r\n\r\napp_id=1";
    const std::string honest = tokenIn(SocialWholeExchange(service.Port(), login, 5000, "127.0.0.1"));
    ASSERT_FALSE(honest.empty());
    // The second address is also a loopback one, so the service sees two clients although both run
    // on this machine.
    for (int k = 0; k < 1100; ++k)
        ASSERT_FALSE(tokenIn(SocialWholeExchange(service.Port(), login, 5000, "127.0.0.2")).empty()) << k;
    EXPECT_EQ(SocialExchange(service.Port(), "GET /me?access_token=" + honest + " HTTP/1.1\r\nHost: x\r\n\r\n", 5000),
              "HTTP/1.1 200 OK");

    const std::string get =
        SocialWholeExchange(service.Port(), "GET /100002/picture HTTP/1.1\r\nHost: x\r\n\r\n", 5000);
    const std::string head =
        SocialWholeExchange(service.Port(), "HEAD /100002/picture HTTP/1.1\r\nHost: x\r\n\r\n", 5000);
    ASSERT_NE(get.find("\r\n\r\n"), std::string::npos) << get;
    // The HEAD reply must equal the GET reply up to and including the blank line, the + 4, and so
    // must have nothing after it.
    EXPECT_EQ(head, get.substr(0, get.find("\r\n\r\n") + 4));
    // The length announced is that of the picture a GET would send, not 0 for the missing body.
    EXPECT_NE(head.find("Content-Length: " + std::to_string(SocialService::PaintedPicture("100002").size())),
              std::string::npos)
        << head;
    for (const char* method : {"PUT", "DELETE", "PATCH", "OPTIONS"})
        for (const char* target : {"/pages/promotion", "/me", "/login"})
        {
            const std::string reply = SocialWholeExchange(
                service.Port(), std::string(method) + " " + target + " HTTP/1.1\r\nHost: x\r\n\r\n", 5000);
            EXPECT_EQ(reply.substr(0, reply.find("\r\n")), "HTTP/1.1 405 Method Not Allowed") << method << target;
            EXPECT_NE(reply.find("\r\nAllow: GET, HEAD, POST\r\n"), std::string::npos) << reply;
        }
    service.Stop();
}

TEST(SocialServiceListenerTest, StalledClientsHoldBackNobodyElse)
{
    SocialService service;
    std::string error;
    ASSERT_TRUE(service.Start("127.0.0.1", 0, error)) << error;
    // The token is taken directly from the service object, so the log-in does not depend on the
    // listener that is about to be loaded.
    const std::string token = SocialTokenOf(service);
    // Twelve clients that begin a request and stall, and twelve that say
    // nothing at all.
    std::vector<int> stalled;
    for (int k = 0; k < 24; ++k)
    {
        const int fd = gameserver::Connect(service.Port());
        ASSERT_GE(fd, 0);
        // Sends the request line and one header, 18 + 9 = 27 bytes, but no blank line, so the
        // service cannot tell that the headers are complete. The result is dropped on purpose, as
        // a client that failed to send is merely a silent one.
        if (k % 2 == 0)
            (void)!::send(fd, "GET /me HTTP/1.1\r\nHost: x\r\n", 27, MSG_NOSIGNAL);
        stalled.push_back(fd);
    }
    // Gives the service a moment to accept the stalled clients, so that the honest requests really
    // meet them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int k = 0; k < 3; ++k)
    {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SocialExchange(service.Port(), "GET /me?access_token=" + token + " HTTP/1.1\r\nHost: x\r\n\r\n", 5000),
                  "HTTP/1.1 200 OK");
        // Well below the 5000 ms the exchange may take, so a request that had to wait for a
        // stalled client to be dropped would show here.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0) << k;
    }
    // The stalled ones are let go within their deadline.
    for (int fd : stalled)
    {
        pollfd entry{fd, POLLIN, 0};
        // The client sent nothing more, so the socket becomes readable when the service answers or
        // closes it. A result of 0 would mean that it was still held after five seconds.
        EXPECT_EQ(::poll(&entry, 1, 5000), 1);
        gameserver::Reset(fd);
    }
    service.Stop();
}

// More connections that say nothing than the service serves at once, held
// all the while (each one the service closes is opened again): an honest
// request is answered every time, the silent ones making room.
TEST(SocialServiceListenerTest, SilentConnectionsMakeRoomForAnHonestRequest)
{
    SocialService service;
    std::string error;
    ASSERT_TRUE(service.Start("127.0.0.1", 0, error)) << error;
    const std::string token = SocialTokenOf(service);
    // Both flags are shared with the thread below: the test sets stop, and the thread publishes in
    // open how many connections it holds.
    std::atomic<bool> stop{false};
    std::atomic<int> open{0};
    std::thread silent([&] {
        // Seventy slots, with -1 for one that has no connection at the moment.
        std::vector<int> held(70, -1);
        while (!stop.load())
        {
            // Counted at the start of a round, before closed connections are found and replaced.
            open.store(int(std::count_if(held.begin(), held.end(), [](int fd) { return fd >= 0; })));
            for (int& fd : held)
            {
                if (fd >= 0)
                {
                    pollfd entry{fd, POLLIN, 0};
                    // A time-out of 0 only looks and does not wait. These clients send nothing, so
                    // a readable socket is taken as one that the service has let go, and its slot
                    // is opened again in the same round.
                    if (::poll(&entry, 1, 0) == 1)
                    {
                        gameserver::Reset(fd);
                        fd = -1;
                    }
                }
                // One at a time, a moment apart, so that the service takes
                // each before the next comes.
                if (fd < 0 && (fd = gameserver::Connect(service.Port())) >= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int fd : held)
            if (fd >= 0)
                gameserver::Reset(fd);
    });
    // All of them open first (a connection the service closes is opened
    // again at once).
    const auto start = std::chrono::steady_clock::now();
    while (open.load() < 70 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // This check must not leave the function: the thread is still running, and destroying it
    // before join would end the program.
    EXPECT_EQ(open.load(), 70);
    int answered = 0;
    constexpr int kRequests = 100;
    for (int k = 0; k < kRequests; ++k)
        answered += SocialExchange(service.Port(), "GET /me?access_token=" + token + " HTTP/1.1\r\nHost: x\r\n\r\n", 5000) ==
                            "HTTP/1.1 200 OK"
                        ? 1
                        : 0;
    stop.store(true);
    // The thread uses the service's port and the local flags, so it must be finished before the
    // service stops and before these variables go away.
    silent.join();
    service.Stop();
    // 99 of the 100 requests must be answered; one miss is allowed.
    EXPECT_GE(answered, kRequests * 99 / 100);
}

// Runs the social plug-in against a real SocialService on loopback. SetUp resets the static state
// of the game classes, starts the service and points the plug-in at it; the tests then start jobs
// and turn the frames by hand, so web replies are handled on the test's own thread.
class SocialServiceLoopbackTest : public ScriptBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptBridgeTest::SetUp();
        Texture2D::InitializeClass();
        ResetGameEngine();
        FBF::ClassInit();
        New_ResultLogger::ClassInit();
        FBF::SocialPlugin() = FBF::Plugin();
        std::string error;
        ASSERT_TRUE(service.Start("127.0.0.1", 0, error)) << error;
        address = "http://127.0.0.1:" + std::to_string(service.Port());
        // The plug-in gets the address without a closing slash and gFBGraphAddress with one. The
        // picture test relies on this: "/701/picture" must follow the address with a single slash.
        FBF::SocialPlugin().serviceAddress = address;
        savedGraphAddress = FBF::gFBGraphAddress;
        FBF::gFBGraphAddress = address + "/";
        // A fixed frame length makes the game's time advance by the same step in each Update,
        // whatever the speed of the machine.
        GetGameEngine().deltaTime = [] { return 0.02f; };
        session = vx::New<FBF>();
        listener = vx::New<New_FacebookEventListener>();
        listener->OnEnable();
    }
    void TearDown() override
    {
        // Undone in reverse: the listener is disabled while the session and the plug-in still
        // exist, the statics are reset next, and the service stops once nothing can send to it any
        // more.
        listener->OnDisable();
        listener = nullptr;
        session = nullptr;
        screen = nullptr;
        FBF::SocialPlugin() = FBF::Plugin();
        FBF::gFBGraphAddress = savedGraphAddress;
        FBF::ClassInit();
        New_ResultLogger::ClassInit();
        UserInfoF::ClassInit();
        ResetGameEngine();
        service.Stop();
        Texture2D::CleanupClass();
        ScriptBridgeTest::TearDown();
    }
    // Runs frames until the job ends (status 0 or -1); false past the bound.
    bool RunJob(int32_t type)
    {
        // Returns once the status is 0, done, or -1, failed. The status is read after a pump and
        // an Update, not straight after the start, and the bound of 400 turns keeps a job that
        // never ends from hanging the test.
        FBF::FacebookLogin(type, false, true);
        for (int turn = 0; turn < 400; ++turn)
        {
            PumpWebTransportWaiting(5);
            session->Update();
            const int32_t status = New_ResultLogger::gFBLoginStatus;
            if (status == 0 || status == -1)
                return true;
        }
        return false;
    }
    static int32_t Status() { return New_ResultLogger::gFBLoginStatus; }

    ScopedLogCapture log;
    SocialService service;
    std::string address;
    vx::String savedGraphAddress;
    vx::Ref<FBF> session;
    vx::Ref<New_FacebookEventListener> listener;
    vx::Ref<UserInfoF> screen;
};

TEST_F(SocialServiceLoopbackTest, OwnIdFriendsAndAPostRunEndToEndAgainstTheService)
{
    // Quotes and a letter outside ASCII in the name show that the service escapes its JSON and the
    // reader undoes it without loss.
    service.SetPlayer({"555", "Tester \"Quoted\" \xc3\xa9", true});
    // Only friends who have the game installed enter the table, so 602 is left out and 601 and 603
    // move up to elements 1 and 2.
    service.SetFriends({{"601", "A", true}, {"602", "B", false}, {"603", "C", true}});

    ASSERT_TRUE(RunJob(3));
    ASSERT_EQ(Status(), 0);
    EXPECT_EQ(FBF::gFBMeID.ToUTF8(), "555");
    EXPECT_EQ(FBF::gFBMeName.ToUTF8(), "Tester \"Quoted\" \xc3\xa9");

    ASSERT_TRUE(RunJob(5));
    ASSERT_EQ(Status(), 0);
    ASSERT_EQ(FBF::gFBNoofFriend, 2);
    EXPECT_EQ((*FBF::gFBFriendID)[1].ToUTF8(), "601");
    EXPECT_EQ((*FBF::gFBFriendID)[2].ToUTF8(), "603");

    FBF::gFBPostMsg = "Won & placed";
    FBF::gFBPostCaption = "Cup";
    ASSERT_TRUE(RunJob(2));
    ASSERT_EQ(Status(), 0);
    ASSERT_EQ(service.Posts().size(), 1u);
    // The ampersand must be escaped as %26; sent as it is, it would end the message field and
    // "placed" would be read as a field of its own. Spaces travel as plus signs in this form.
    EXPECT_NE(service.Posts()[0].find("message=Won+%26+placed"), std::string::npos) << service.Posts()[0];
    EXPECT_NE(service.Posts()[0].find("caption=Cup"), std::string::npos);
}

TEST_F(SocialServiceLoopbackTest, AServiceThatRefusesOrIsGoneFailsTheJobAndKeepsTheFriendTable)
{
    ASSERT_TRUE(RunJob(5));
    ASSERT_EQ(FBF::gFBNoofFriend, 2);
    // A copy of the texts, since the table itself may be replaced by the jobs that follow.
    const std::vector<std::string> before = {(*FBF::gFBFriendID)[1].ToUTF8(), (*FBF::gFBFriendID)[2].ToUTF8()};

    // A token the service no longer knows: the request is refused.
    New_ResultLogger::gFBLoginStatus = 0;
    // Replaces the token of the session that the job above opened, so the friends request itself
    // reaches the service and is refused there with 401.
    FBF::SocialPlugin().sessionToken = "forged";
    FBF::gFBGetFriendStatus = 1;
    FBF::FacebookLogin(5, false, false);
    for (int turn = 0; turn < 400 && Status() != -1 && Status() != 0; ++turn)
    {
        PumpWebTransportWaiting(5);
        session->Update();
    }
    EXPECT_EQ(Status(), -1);
    // The friend status goes from 1, set above, to 4 when the request fails.
    EXPECT_EQ(FBF::gFBGetFriendStatus, 4);

    // No service at all: the log-in fails through its event.
    service.Stop();
    New_ResultLogger::gFBLoginStatus = 0;
    ASSERT_TRUE(RunJob(5));
    EXPECT_EQ(Status(), -1);
    // Both failures must leave the two friends of the first job in place, in count and in text.
    ASSERT_EQ(FBF::gFBNoofFriend, 2);
    EXPECT_EQ((*FBF::gFBFriendID)[1].ToUTF8(), before[0]);
    EXPECT_EQ((*FBF::gFBFriendID)[2].ToUTF8(), before[1]);
}

TEST_F(SocialServiceLoopbackTest, PicturesComeOverLoopbackAndAMissingOrBrokenOneDrawsThePlaceholder)
{
    service.SetFriends({{"701", "A", true}, {"702", "B", true}, {"703", "C", true}});
    service.SetPictureBytes("702", "<html>not a picture</html>");
    // The picture is cut to half its length. With more than 40 bytes before, the half is still
    // longer than the 8-byte PNG signature, so it begins like a picture and fails only further in.
    std::string cut = SocialService::PaintedPicture("703");
    ASSERT_GT(cut.size(), 40u);
    cut.resize(cut.size() / 2);
    service.SetPictureBytes("703", cut);

    UserInfoF::ClassInit();
    screen = vx::New<UserInfoF>();
    const vx::Ref<vx::ScriptObject> placeholder = vx::New<VexelEngine::Object>();
    screen->TexUD_TP_PIC = placeholder;
    UserInfoF::gFDListReady = true;
    // One good picture, one unknown user, one reply that is text and one cut file. They take
    // elements 1 to 4, so element 2 belongs to 999 and element 3 to 702.
    const std::vector<std::string> ids = {"701", "999", "702", "703"};
    for (size_t i = 0; i < ids.size(); ++i)
        (*UserInfoF::gFBRecordFacebookID)[int32_t(i + 1)] = vx::String(ids[i]);
    // Called again on each turn below, as one call does not wait for the downloads. An entry of
    // lFBGetPic is finished at 2, and failed downloads must get there as well or the loop would
    // run to its bound.
    screen->getFacebookPic();
    auto allDone = [&] {
        for (size_t i = 1; i <= ids.size(); ++i)
            if ((*UserInfoF::lFBGetPic)[int32_t(i)] != 2)
                return false;
        return true;
    };
    for (int turn = 0; turn < 400 && !allDone(); ++turn)
    {
        PumpWebTransportWaiting(5);
        screen->getFacebookPic();
    }
    ASSERT_TRUE(allDone());
    EXPECT_EQ(FBF::SocialPlugin().downloads[0], address + "/701/picture");

    const vx::Ref<vx::ScriptObject> good = screen->getFBListTex("701");
    ASSERT_TRUE(good);
    // Only a texture other than the placeholder proves that the picture itself was loaded.
    EXPECT_NE(good.Get(), placeholder.Get());
    int32_t width = 0, height = 0;
    ASSERT_TRUE(PubF::TextureSize(good, width, height));
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 50);
    for (const char* id : {"999", "702", "703"})
        EXPECT_EQ(screen->getFBListTex(id).Get(), placeholder.Get()) << id;
    EXPECT_FALSE((*UserInfoF::gFBRecordTex)[2]) << "a 404 keeps no picture";
    EXPECT_FALSE((*UserInfoF::gFBRecordTex)[3]) << "bytes that are no PNG keep no picture";
}

// --- Damaged replies --------------------------------------------------------------------

// One seeded damage of a reply: cut, garbled, a value of the wrong type, a
// field dropped, a huge number, a deep nest or an emptied list.
std::string SocialDamage(const std::string& reply, std::mt19937& random)
{
    std::string out = reply;
    // A random index below size. For an empty text it gives 0 without a division by zero, and
    // without drawing a number.
    auto at = [&](size_t size) { return size == 0 ? size_t(0) : size_t(random() % size); };
    switch (random() % 8)
    {
        case 0: out.resize(at(out.size())); break;
        case 1:
            // The bound is drawn again at each pass, so one to four bytes are changed. These draws
            // are part of the seeded sequence: storing the bound first would change all the damage
            // that follows.
            for (int i = 0; i < 1 + int(random() % 4); ++i)
                if (!out.empty())
                    out[at(out.size())] = char(random() % 256);
            break;
        case 2:
        {
            const char* swaps[] = {"true", "{}", "[]", "null", "12", "\"x~y~id~\""};
            // The search starts at a random place and takes the next colon. When none follows, the
            // reply is returned unchanged, so not all damaged replies are unreadable.
            const size_t colon = out.find(':', at(out.size()));
            if (colon != std::string::npos)
            {
                const size_t end = out.find_first_of(",}]", colon);
                // Replaces what lies between the colon and the next comma or closing bracket. In
                // {"id":"601","installed":true} the first colon is at 5 and the comma at 11, so 11
                // - 5 - 1 = 5 characters, "601" with its quotes, give way.
                out.replace(colon + 1, end == std::string::npos ? 0 : end - colon - 1, swaps[random() % 6]);
            }
            break;
        }
        case 3:
        {
            const char* fields[] = {"\"id\"", "\"installed\"", "\"data\"", "\"name\""};
            const size_t found = out.find(fields[random() % 4]);
            // Overwrites the opening quote and two letters, so the name stays quoted but is no
            // longer known: "id" becomes "zz" and "installed" becomes "zzstalled". Only the first
            // place found is changed.
            if (found != std::string::npos)
                out.replace(found, 3, "\"zz");
            break;
        }
        case 4:
        {
            // Puts a number of 401 digits with a huge exponent after the colon and hands the old
            // value to a new field "k". {"id":"601"} becomes {"id":1999...e999999,"k":"601"},
            // which is still well-formed JSON but too large for a double.
            const size_t colon = out.find(':', at(out.size()));
            if (colon != std::string::npos)
                out.insert(colon + 1, "1" + std::string(400, '9') + "e999999,\"k\":");
            break;
        }
        // Far deeper than the 40 levels that the reader is shown to refuse below. A reader that
        // called itself for each level without a limit could run out of stack here.
        case 5: out = std::string(5000, '[') + out + std::string(5000, ']'); break;
        case 6: out = "{\"data\":[]}"; break;
        default: out.insert(at(out.size()), std::string(1, "{}[]\",:\\"[random() % 8])); break;
    }
    return out;
}

TEST(SocialReplyMutationTest, DamagedServiceRepliesNeverCrashTheReaderNorBreakTheFriendTable)
{
    ScopedLogCapture log;
    SocialService service;
    std::vector<gameserver::SocialUser> friends;
    // Of the numbers 0 to 11, the four that divide by 3 are not installed, which leaves 8 friends
    // for the table.
    for (int i = 0; i < 12; ++i)
        friends.push_back({std::to_string(800 + i), "F" + std::to_string(i), i % 3 != 0});
    service.SetFriends(friends);
    const std::string token = SocialTokenOf(service);
    const std::string friendsReply =
        service.Answer({"GET", "/me/friends?fields=id,installed&access_token=" + token, ""}).body;
    const std::string meReply = service.Answer({"GET", "/me?fields=id,name&access_token=" + token, ""}).body;

    FBF::ClassInit();
    New_ResultLogger::ClassInit();
    // A whole table to keep: the undamaged reply first.
    FBF::GraphValue parsed;
    ASSERT_TRUE(FBF::GraphValue::Parse(friendsReply, parsed));
    // The handlers are called directly with an empty error and a parsed value, as the plug-in
    // would deliver them, so no web request is involved in this test.
    FBF::FBGetFriendHandler(vx::String(), parsed);
    ASSERT_EQ(FBF::gFBNoofFriend, 8);

    // The fixed seed makes each run of the test see the same damage, so a failure can be repeated.
    std::mt19937 random(20261219);
    int unreadable = 0;
    for (int run = 0; run < 300; ++run)
    {
        // Two runs of three damage the friends reply. The third damages the own-id reply, which
        // must never touch the friend table.
        const bool friendJob = run % 3 != 0;
        const std::string damaged = SocialDamage(friendJob ? friendsReply : meReply, random);
        std::vector<std::string> before;
        for (int32_t i = 1; i <= int32_t(FBF::gFBNoofFriend); ++i)
            before.push_back((*FBF::gFBFriendID)[i].ToUTF8());
        FBF::GraphValue value;
        const bool readable = FBF::GraphValue::Parse(damaged, value);
        unreadable += readable ? 0 : 1;
        if (!readable)
        {
            // A failed parse must not hand out a half-built value: the handler is given this one
            // together with the error.
            EXPECT_EQ(value.kind, FBF::GraphValue::Kind::Null);
        }
        // What the plug-in delivers: an unreadable reply completes with an error.
        const vx::String error = readable ? vx::String() : vx::String("unreadable reply");
        if (friendJob)
            FBF::FBGetFriendHandler(error, value);
        else
            FBF::FBGetIDHandler(error, value);
        ASSERT_TRUE(FBF::gFBFriendID) << damaged.substr(0, 200);
        ASSERT_GE(FBF::gFBNoofFriend, 0);
        // The table keeps one element more than the count, as element 0 is unused. Code that walks
        // from 1 to the count relies on this, so it must hold after failed jobs too.
        ASSERT_EQ(int64_t(FBF::gFBFriendID->Length()), FBF::gFBNoofFriend + 1) << damaged.substr(0, 200);
        // Damage may lose friends but cannot add any beyond the 12 of the reply.
        ASSERT_LE(FBF::gFBNoofFriend, 12);
        for (int32_t i = 1; i <= int32_t(FBF::gFBNoofFriend); ++i)
            ASSERT_FALSE((*FBF::gFBFriendID)[i].IsNull());
        // A readable friends reply may change the table, even to an empty one, so its content is
        // compared only when the reply was unreadable or belonged to the other job.
        if (!readable || !friendJob)
        {
            ASSERT_EQ(size_t(FBF::gFBNoofFriend), before.size()) << "a failed or other job keeps the table";
            for (size_t i = 0; i < before.size(); ++i)
                ASSERT_EQ((*FBF::gFBFriendID)[int32_t(i + 1)].ToUTF8(), before[i]);
        }
        // Clears the outcome of this run, so a failure does not carry over into the next one.
        New_ResultLogger::gFBLoginStatus = 0;
    }
    // The run damaged enough to reach both the refusals and the readable
    // shapes of the steps.
    EXPECT_GT(unreadable, 50);
    // Together the two bounds show that neither side was left untested: more than 50 replies were
    // refused, and more than 10 were read and passed on.
    EXPECT_LT(unreadable, 290);
    FBF::ClassInit();
    New_ResultLogger::ClassInit();
}

TEST(SocialReplyReaderTest, TheReaderTakesWholeJsonOnlyAndKeepsNumbersAsText)
{
    struct Case
    {
        std::string json;
        bool readable;
        std::string idText;
    };
    // Numbers keep all their digits, as ids may be longer than any integer type. A surrogate pair
    // becomes one four-byte UTF-8 character, while half a pair is refused, like a raw line break
    // inside a string, text after the value, a lone minus sign or 40 nested lists.
    const std::vector<Case> cases = {
        {"{\"id\":\"7\"}", true, "7"},
        {" {\"id\" : 123456789012345678901234567890 } ", true, "123456789012345678901234567890"},
        {"{\"id\":\"\\u00e9\\ud83d\\ude00\"}", true, "\xc3\xa9\xf0\x9f\x98\x80"},
        {"{\"id\":true}", true, "True"},
        {"{\"id\":\"7\"", false, ""},
        {"{\"id\":\"7\"} x", false, ""},
        {"{\"id\":\"\\ud83d\"}", false, ""},
        {"{\"id\":-}", false, ""},
        {"{\"id\":\"a\nb\"}", false, ""},
        {std::string(40, '[') + std::string(40, ']'), false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases)
    {
        FBF::GraphValue value;
        EXPECT_EQ(FBF::GraphValue::Parse(c.json, value), c.readable) << c.json;
        // Find is also called on the value of a failed parse, where it must give null, so the
        // expected text is empty for the refused cases.
        const FBF::GraphValue* id = value.Find("id");
        EXPECT_EQ(id != nullptr ? id->Text() : std::string(), c.idText) << c.json;
    }
}

TEST_F(SocialServiceLoopbackTest, DamagedRepliesOverTheWholeRequestPathEndEveryJobAndKeepTheTableWhole)
{
    // Guards the two variables below, which the test changes between jobs and the server's handler
    // reads. They are declared before the server, so they are destroyed after it.
    std::mutex lock;
    std::string damaged;
    bool cutShort = false;
    LoopbackHTTPServer damaging([&](const LoopbackRequest& request, const LoopbackHTTPServer::Writer& write) {
        std::lock_guard<std::mutex> held(lock);
        // Promises 500 bytes and then closes, so a shorter body ends before its announced length
        // and the client has to treat the reply as failed, even when the part that came is whole
        // JSON.
        if (cutShort)
            write("HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\n" + damaged);
        else
            write(LoopbackHTTPServer::Response(200, "OK", {"Content-Type: application/json"},
                                               request.target.rfind("/me/friends", 0) == 0 ? damaged : "{}"));
    });
    // Only the plug-in is sent to the damaging server. The fixture's own service still supplies
    // the undamaged reply, taken from it directly.
    FBF::SocialPlugin().serviceAddress = "http://127.0.0.1:" + std::to_string(damaging.Port());

    std::vector<gameserver::SocialUser> friends;
    for (int i = 0; i < 6; ++i)
        friends.push_back({std::to_string(900 + i), "F", i % 2 == 0});
    service.SetFriends(friends);
    const std::string token = SocialTokenOf(service);
    const std::string reply = service.Answer({"GET", "/me/friends?fields=id,installed&access_token=" + token, ""}).body;
    FBF::GraphValue whole;
    ASSERT_TRUE(FBF::GraphValue::Parse(reply, whole));
    // Fills the table with the three installed friends first, so that there is something for the
    // failed jobs to keep.
    FBF::FBGetFriendHandler(vx::String(), whole);
    ASSERT_EQ(FBF::gFBNoofFriend, 3);

    std::mt19937 random(1219);
    for (int run = 0; run < 40; ++run)
    {
        {
            // The lock lasts for this block only. Held during the pumping below it would block the
            // server's handler, and the job could not get its reply.
            std::lock_guard<std::mutex> held(lock);
            damaged = SocialDamage(reply, random);
            // Every fifth run, 4, 9 and so on up to 39, sends its reply cut short.
            cutShort = run % 5 == 4;
        }
        FBF::GraphValue parsed;
        // The same reader decides beforehand what to expect: a cut or unreadable reply must fail
        // and keep the table. A readable one may end either way, so for it only the end of the job
        // and the shape of the table are checked.
        const bool keeps = cutShort || !FBF::GraphValue::Parse(damaged, parsed);
        std::vector<std::string> before;
        for (int32_t i = 1; i <= int32_t(FBF::gFBNoofFriend); ++i)
            before.push_back((*FBF::gFBFriendID)[i].ToUTF8());
        New_ResultLogger::gFBLoginStatus = 0;
        FBF::gFBGetFriendStatus = 1;
        FBF::FacebookLogin(5, false, false);
        for (int turn = 0; turn < 400 && Status() != 0 && Status() != -1; ++turn)
        {
            PumpWebTransportWaiting(5);
            session->Update();
        }
        ASSERT_TRUE(Status() == 0 || Status() == -1) << "the job ended, run " << run;
        // A request still pending here could deliver its reply during the next run and change the
        // outcome of the wrong job.
        ASSERT_TRUE(FBF::SocialPlugin().pending.empty());
        ASSERT_EQ(int64_t(FBF::gFBFriendID->Length()), FBF::gFBNoofFriend + 1);
        if (keeps)
        {
            EXPECT_EQ(Status(), -1) << damaged.substr(0, 120);
            ASSERT_EQ(size_t(FBF::gFBNoofFriend), before.size());
            for (size_t i = 0; i < before.size(); ++i)
                ASSERT_EQ((*FBF::gFBFriendID)[int32_t(i + 1)].ToUTF8(), before[i]);
        }
    }
}
}  // namespace
