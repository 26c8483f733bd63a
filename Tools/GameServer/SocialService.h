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
// (publishing), none it names for itself. Each connection is served on a
// thread of its own (a bounded number at once) and closed after the reply;
// every read and write is bounded in bytes and time, so a client that
// stalls or floods holds back nobody else.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
    std::string method;  // "GET" or "POST"
    std::string target;  // the path and query as sent
    std::string body;    // form-encoded for a POST
};

struct SocialReply
{
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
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

    // The feed posts taken, each as its form body.
    std::vector<std::string> Posts();

    // The painted picture of an id: 50 by 50 pixels in a colour of its own.
    static std::string PaintedPicture(const std::string& id);

private:
    void Serve();
    void ServeConnection(int fd);
    bool TokenAllowed(const std::string& token);
    // A new token, empty when the system's random source fails.
    static std::string NewSessionToken();

    // Connections served at once.
    static constexpr int kMaxConnections = 64;

    std::mutex m_Mutex;
    SocialUser m_Player;
    std::vector<SocialUser> m_Friends;
    std::map<std::string, std::string> m_PictureBytes;
    // Session tokens and the permissions granted to each.
    std::map<std::string, std::set<std::string>> m_Sessions;
    std::vector<std::string> m_Posts;

    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
    std::mutex m_ConnectionsLock;
    std::condition_variable m_ConnectionsDone;
    int m_Connections = 0;
};
}  // namespace gameserver
