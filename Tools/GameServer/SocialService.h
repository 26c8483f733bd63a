// The local social service: what the game's social-network plug-in asks of
// the network, answered on loopback over HTTP/1.1 for local play and
// tests. A log-in gives a session token; with it the player's own id and
// name ("me"), the friends and whether they play ("me/friends"), the
// publishing permission ("me/permissions") and feed posts ("me/feed",
// recorded); the profile pictures are PNGs by social id ("<id>/picture"),
// open without a token. Replies are JSON except the pictures.
//
// Session tokens are 128 random bits from the system; a session holds the
// log-in's permissions and those the player grants when the game asks
// (publishing), none it names for itself. Sessions end after a day without
// use. A log-in needs no credential, so what one address may hold is
// bounded: past its own bound its session used least lately goes, and past
// the bound of all the one used least lately of the address holding the
// most, so that a flood of log-ins from one address ends only its own
// sessions. HEAD is answered as GET without the body; a method other than
// GET, HEAD and POST is refused (405). The posts kept are
// bounded per user and in bytes in all, the oldest going first. Each
// connection is served on a thread of its own (a bounded number at once)
// and closed after the reply; past the bound the connection that has sent
// the least for its age makes room, never one whose request is whole.
// Every read and write is bounded in bytes and time, so a client that
// stalls or floods holds back nobody else.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace gameserver
{
struct SocialUser
{
    std::string id;
    std::string name;
    bool installed = true;
};

struct SocialRequest
{
    std::string method;  // "GET", "HEAD" or "POST"; any other is refused
    std::string target;  // the path and query as sent
    std::string body;    // form-encoded for a POST
    std::string peer = std::string();  // the client's address
};

struct SocialReply
{
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::string allow = std::string();  // the methods a 405's target takes
};

class SocialService
{
public:
    // The port the game's setting points at by default (./run).
    static constexpr int kDefaultPort = 18031;

    // Seeded with a local player and a few friends, two of whom play.
    SocialService();
    ~SocialService();
    SocialService(const SocialService&) = delete;
    SocialService& operator=(const SocialService&) = delete;

    void SetPlayer(const SocialUser& player);
    void SetFriends(const std::vector<SocialUser>& friends);
    // The bytes served as a user's picture in place of the painted one
    // (a test's damaged picture).
    void SetPictureBytes(const std::string& id, const std::string& bytes);

    // The reply to one request; the listener and the tests both use it.
    SocialReply Answer(const SocialRequest& request);

    // Listens on the address and port (0: one the system picks); false
    // with the reason, nothing left open.
    bool Start(const std::string& bindAddress, int port, std::string& error);
    void Stop();
    int Port() const { return m_Port; }

    // The feed posts kept, each as its form body, oldest first.
    std::vector<std::string> Posts();
    // Sessions open now.
    size_t Sessions();
    // Moves the service's clock on (sessions age by it).
    void AdvanceClock(int64_t seconds);

    // Bounds of what the service keeps.
    static constexpr size_t kMaxSessions = 1024;
    static constexpr size_t kMaxSessionsPerPeer = 16;
    static constexpr int64_t kSessionIdleSeconds = 24 * 3600;
    static constexpr size_t kMaxPostsPerUser = 100;
    static constexpr size_t kMaxPostBytes = 1 << 20;

    // The painted picture of an id: 50 by 50 pixels in a colour of its own.
    static std::string PaintedPicture(const std::string& id);

private:
    // A session's permissions, when it was last used (seconds of the
    // service's clock), the number of that use among all sessions', and
    // the address that logged in.
    struct Session
    {
        std::set<std::string> permissions;
        int64_t usedAt = 0;
        uint64_t use = 0;
        std::string peer;
    };
    struct Post
    {
        std::string user;
        std::string body;
    };
    // A connection being served: what it has sent so far, and whether its
    // request is whole (it is answered then, never closed for room).
    struct Active
    {
        int fd = -1;
        int64_t acceptedAt = 0;
        size_t bytes = 0;
        bool whole = false;
    };

    void Serve();
    void ServeConnection(uint64_t serial, int fd, const std::string& peer);
    // Closes (for its thread to end) the connection that has sent the
    // least for its age and is not whole; false when there is none.
    bool EvictIdlest();
    // The session of a token that is open (its use noted), or null.
    Session* SessionOf(const std::string& token);
    // Room for one more session of the address: the ended sessions go, then
    // past the address's bound its own used least lately, then past the
    // bound of all that of the address holding the most.
    void MakeRoomForSessionOf(const std::string& peer);
    // Ends a session, and counts it no longer for its address.
    void EraseSession(std::map<std::string, Session>::iterator session);
    int64_t Now() const;
    // A new token, empty when the system's random source fails.
    static std::string NewSessionToken();

    // Connections served at once, and those closed for room whose threads
    // may still be ending beyond them.
    static constexpr int kMaxConnections = 64;
    static constexpr int kClosing = 16;

    std::mutex m_Mutex;
    SocialUser m_Player;
    std::vector<SocialUser> m_Friends;
    std::map<std::string, std::string> m_PictureBytes;
    // Session tokens and what each holds.
    std::map<std::string, Session> m_Sessions;
    // How many of them each address holds (addresses holding none absent).
    std::map<std::string, size_t> m_SessionsOfPeer;
    uint64_t m_Uses = 0;
    std::deque<Post> m_Posts;
    size_t m_PostBytes = 0;
    uint64_t m_PostsTaken = 0;
    std::atomic<int64_t> m_ClockOffset{0};

    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
    std::mutex m_ConnectionsLock;
    std::condition_variable m_ConnectionsDone;
    int m_Connections = 0;
    uint64_t m_Serial = 0;
    std::map<uint64_t, Active> m_Active;
};
}  // namespace gameserver
