// The local social service: the routes and their JSON, the painted
// pictures, and the loopback listener.
#include "Tools/GameServer/SocialService.h"
#include "Tools/GameServer/WebPages.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/HexDigit.h"
#include "Tools/GameServer/ConnectionPace.h"

namespace gameserver
{
namespace
{
// A request larger than this is refused: the game's largest is a feed post.
constexpr size_t kSocialRequestLimit = 64 * 1024;
// The whole of a request must arrive within this.
constexpr int kSocialReadMilliseconds = 2000;

// Steady time, so a change to the wall clock cannot lengthen or shorten a connection's age. The
// value means something only when subtracted from another of its kind.
int64_t SocialMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string SocialJsonText(const std::string& text)
{
    std::string out = "\"";
    // The byte must be unsigned: as a signed char, the bytes of UTF-8 text from 0x80 up would be
    // negative, pass the test for control characters and be escaped. As it is they go through
    // untouched.
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            out += char('\\'), out += char(c);
        else if (c < 0x20)
        {
            // Six characters and the terminating null need seven bytes, so eight are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

// Undoes form encoding: "a+b%21" gives "a b!". A percent sign without two hex digits after it is
// kept as it stands, so malformed input is not refused.
std::string SocialUnescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The bound asks for two more characters after the percent sign. In "%41" i is 0 and 0 + 2
        // < 3 holds; in "%4" it does not, and the sign is copied literally.
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size() && HexByteValue(text[i + 1], text[i + 2]) >= 0)
        {
            out += char(HexByteValue(text[i + 1], text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// The value of a form or query field; empty when absent.
std::string SocialField(const std::string& form, const std::string& name)
{
    size_t start = 0;
    // The bound is inclusive, yet the loop ends: the last pair sets end to form.size(), so start
    // becomes one more than that. An empty form gets one pass over an empty pair.
    while (start <= form.size())
    {
        size_t end = form.find('&', start);
        if (end == std::string::npos)
            end = form.size();
        const std::string pair = form.substr(start, end - start);
        const size_t equals = pair.find('=');
        // The first pair with the name wins. The name is unescaped before it is compared, and a
        // name without an equals sign gives an empty value, which callers cannot tell from an
        // absent field.
        if (SocialUnescape(pair.substr(0, equals)) == name)
            return equals == std::string::npos ? std::string() : SocialUnescape(pair.substr(equals + 1));
        start = end + 1;
    }
    return std::string();
}

SocialReply SocialError(int status, const std::string& message)
{
    return {status, "application/json", "{\"error\":{\"message\":" + SocialJsonText(message) + "}}"};
}

// Sends everything or reports failure; one send may take only part of the bytes, so the loop goes
// on from where it stopped. MSG_NOSIGNAL turns a closed peer into an error return where SIGPIPE
// would otherwise end the process.
bool SocialSendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

const char* SocialStatusText(int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}
}  // namespace

SocialService::SocialService()
{
    // Defaults that hold until SetPlayer or SetFriends replaces them. The ids matter: the picture
    // route answers for them even when no bytes were set.
    m_Player = {"100001", "Local Rider", true};
    m_Friends = {{"100002", "Morning Gallop", true}, {"100003", "Quiet Stable", false}, {"100004", "Long Stride", true}};
}

// The connection threads are detached and use this object, so it must not go before Stop has
// waited for them.
SocialService::~SocialService() { Stop(); }

// Takes the lock because Answer reads the player on connection threads. Sessions do not record a
// player, so existing ones speak for the new player from then on.
void SocialService::SetPlayer(const SocialUser& player)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Player = player;
}

void SocialService::SetFriends(const std::vector<SocialUser>& friends)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Friends = friends;
}

// These bytes take the place of the painted picture and are sent as image/png unchecked. The
// picture route looks here first, so an id that is neither the player's nor a friend's is answered
// too.
void SocialService::SetPictureBytes(const std::string& id, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PictureBytes[id] = bytes;
}

// Copies the bodies still kept, oldest first; posts already dropped by the bounds in Answer are
// not among them.
std::vector<std::string> SocialService::Posts()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> bodies;
    for (const Post& post : m_Posts)
        bodies.push_back(post.body);
    return bodies;
}

// Idle sessions are removed only when their token is used or room is needed, so the count may
// include some that have already run out.
size_t SocialService::Sessions()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Sessions.size();
}

// Moves the clock used for session idleness. Connection deadlines and paces read the steady clock
// directly and are not affected.
void SocialService::AdvanceClock(int64_t seconds) { m_ClockOffset.fetch_add(seconds); }

int64_t SocialService::Now() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           m_ClockOffset.load();
}

// Finds a live session and marks it as just used; null for an empty, unknown or idle token. The
// caller holds m_Mutex, and the pointer is good only until that session is erased.
SocialService::Session* SocialService::SessionOf(const std::string& token)
{
    const auto found = token.empty() ? m_Sessions.end() : m_Sessions.find(token);
    if (found == m_Sessions.end())
        return nullptr;
    const int64_t now = Now();
    // Idleness is measured from the last use, not from log-in, so a session in steady use does not
    // run out. One exactly at the limit is still accepted.
    if (now - found->second.usedAt > kSessionIdleSeconds)
    {
        EraseSession(found);
        return nullptr;
    }
    found->second.usedAt = now;
    // The counter gives a strict order of use, which usedAt, in whole seconds, cannot;
    // MakeRoomForSessionOf picks its victim by it.
    found->second.use = ++m_Uses;
    return &found->second;
}

std::string SocialService::NewSessionToken()
{
    // 128 bits from the system's random source: one token tells nothing of
    // any other.
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so it is
    // called until the buffer is full. Any other failure gives an empty token, which the log-in
    // route answers with a 500.
    while (got < sizeof bytes)
    {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::string();
        got += size_t(n);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    // Two hex digits a byte, high half first: 0x3f adds "3f". Sixteen bytes make 32 characters,
    // none of which needs escaping in a query.
    for (unsigned char byte : bytes)
    {
        token += kHex[byte >> 4];
        token += kHex[byte & 15];
    }
    return token;
}

// Sessions must be removed through here, so that m_SessionsOfPeer stays in step with m_Sessions.
// An address whose count falls to zero is dropped, which keeps that map no larger than the set of
// addresses holding sessions.
void SocialService::EraseSession(std::map<std::string, Session>::iterator session)
{
    // The peer is read through the iterator, so the count has to be settled before the session is
    // erased.
    const auto held = m_SessionsOfPeer.find(session->second.peer);
    if (held != m_SessionsOfPeer.end() && --held->second == 0)
        m_SessionsOfPeer.erase(held);
    m_Sessions.erase(session);
}

// Called just before one session is added, so freeing a single place is enough. The caller holds
// m_Mutex.
void SocialService::MakeRoomForSessionOf(const std::string& peer)
{
    const auto heldBy = [this](const std::string& address) {
        const auto held = m_SessionsOfPeer.find(address);
        return held == m_SessionsOfPeer.end() ? size_t(0) : held->second;
    };
    // The usual case leaves without walking the sessions; idle ones are swept only when a bound is
    // reached.
    if (heldBy(peer) < kMaxSessionsPerPeer && m_Sessions.size() < kMaxSessions)
        return;
    const int64_t now = Now();
    for (auto at = m_Sessions.begin(); at != m_Sessions.end();)
        if (now - (at++)->second.usedAt > kSessionIdleSeconds)
            EraseSession(std::prev(at));
    // Counted again, because the sweep may have freed places for this address.
    const bool pastOwnBound = heldBy(peer) >= kMaxSessionsPerPeer;
    if (!pastOwnBound && m_Sessions.size() < kMaxSessions)
        return;
    // The sessions that may give way: this address's past its own bound,
    // else those of the addresses holding the most (any session when every
    // address holds one); of them the one used least lately goes.
    std::set<std::string> heaviest = {peer};
    if (!pastOwnBound)
    {
        heaviest.clear();
        size_t most = 0;
        for (const auto& held : m_SessionsOfPeer)
            most = std::max(most, held.second);
        // With the total full and addresses holding 5, 5 and 1, most is 5 and both holders of 5
        // are candidates. When most is 1 the set stays empty, which the search below reads as any
        // address.
        for (const auto& held : m_SessionsOfPeer)
            if (held.second == most && most > 1)
                heaviest.insert(held.first);
    }
    auto oldest = m_Sessions.end();
    // Compares the use counter, so among the candidates the session untouched for longest is
    // chosen.
    for (auto at = m_Sessions.begin(); at != m_Sessions.end(); ++at)
        if ((oldest == m_Sessions.end() || at->second.use < oldest->second.use) &&
            (heaviest.empty() || heaviest.count(at->second.peer) != 0))
            oldest = at;
    if (oldest != m_Sessions.end())
        EraseSession(oldest);
}

SocialReply SocialService::Answer(const SocialRequest& request)
{
    // HEAD is GET without the body (the listener leaves it out); every
    // other method but POST is refused before any route is looked at.
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
    {
        SocialReply refused = SocialError(405, "the method " + request.method + " is not answered here");
        refused.allow = "GET, HEAD, POST";
        return refused;
    }
    const size_t question = request.target.find('?');
    // Without a question mark, question is npos and substr gives the whole target.
    const std::string path = request.target.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
    const bool post = request.method == "POST";
    // The game's web pages are served beside the social network's answers.
    WebPageReply page;
    // Runs before m_Mutex is taken, so producing a web page does not hold up the other requests.
    if (!post && AnswerWebPage(path, query, page))
        return {page.status, "text/html; charset=utf-8", page.body};
    // Held to the end of Answer: the session pointer and the references to players and posts below
    // stay valid because no other request can change them meanwhile.
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The query's token is preferred; a POST may carry it in its form body instead.
    std::string token = SocialField(query, "access_token");
    if (token.empty() && post)
        token = SocialField(request.body, "access_token");

    if (path == "/login")
    {
        if (!post)
        {
            SocialReply refused = SocialError(405, "log-in is a POST");
            refused.allow = "POST";
            return refused;
        }
        // Drawn before room is made, so a failed draw costs nobody a session. It is a new token,
        // separate from the one the request may have brought.
        const std::string token = NewSessionToken();
        if (token.empty())
            return SocialError(500, "no session token could be drawn");
        MakeRoomForSessionOf(request.peer);
        m_Sessions[token] = Session{{"public_profile", "user_friends"}, Now(), ++m_Uses, request.peer};
        // Has to go with the insertion above, since EraseSession takes one off this count.
        ++m_SessionsOfPeer[request.peer];
        return {200, "application/json",
                "{\"access_token\":" + SocialJsonText(token) + ",\"permissions\":[\"public_profile\",\"user_friends\"]}"};
    }
    // Pictures are public, as the network's are.
    const std::string pictureSuffix = "/picture";
    // The length test demands at least one character of id: "/picture" is 8 long, so "/7/picture"
    // with 10 passes and "//picture" with 9 does not.
    if (!post && path.size() > pictureSuffix.size() + 1 &&
        path.compare(path.size() - pictureSuffix.size(), pictureSuffix.size(), pictureSuffix) == 0)
    {
        // Cuts the leading slash and the suffix: "/100002/picture" has 15 characters, so 15 - 8 -
        // 1 = 6 are taken from position 1, giving "100002".
        const std::string id = path.substr(1, path.size() - pictureSuffix.size() - 1);
        const auto replaced = m_PictureBytes.find(id);
        if (replaced != m_PictureBytes.end())
            return {200, "image/png", replaced->second};
        bool known = id == m_Player.id;
        for (const SocialUser& user : m_Friends)
            known = known || user.id == id;
        if (!known)
            return SocialError(404, "no such user");
        return {200, "image/png", PaintedPicture(id)};
    }
    // Every route below needs a live session, and asking for one refreshes it. An unknown path
    // without a valid token therefore gets a 401, not a 404.
    Session* session = SessionOf(token);
    if (session == nullptr)
        return SocialError(401, "a valid session token is needed");
    if (path == "/me" && !post)
        return {200, "application/json",
                "{\"id\":" + SocialJsonText(m_Player.id) + ",\"name\":" + SocialJsonText(m_Player.name) + "}"};
    if (path == "/me/friends" && !post)
    {
        std::string body = "{\"data\":[";
        for (size_t i = 0; i < m_Friends.size(); ++i)
            body += std::string(i ? "," : "") + "{\"id\":" + SocialJsonText(m_Friends[i].id) +
                    ",\"installed\":" + (m_Friends[i].installed ? "true" : "false") + "}";
        return {200, "application/json", body + "]}"};
    }
    if (path == "/me/permissions" && post)
    {
        const std::string permission = SocialField(request.body, "permission");
        if (permission.empty())
            return SocialError(400, "no permission named");
        // The player grants what the game asks of it, and nothing a
        // session names for itself.
        if (permission != "publish_actions" && session->permissions.count(permission) == 0)
            return SocialError(403, "permission not granted: " + permission);
        session->permissions.insert(permission);
        return {200, "application/json", "{\"success\":true}"};
    }
    if (path == "/me/feed" && post)
    {
        if (session->permissions.count("publish_actions") == 0)
            return SocialError(401, "publishing is not permitted");
        // The whole request body is stored as it came, still form-encoded and including an
        // access_token sent in it.
        m_Posts.push_back({m_Player.id, request.body});
        m_PostBytes += request.body.size();
        ++m_PostsTaken;
        // The poster's oldest post past its bound, then the oldest of all
        // past the bytes kept.
        const std::string& user = m_Player.id;
        // Counted after the new post is in. Each request adds one post, so removing one brings the
        // user back to the bound.
        if (size_t(std::count_if(m_Posts.begin(), m_Posts.end(), [&](const Post& post) { return post.user == user; })) >
            kMaxPostsPerUser)
        {
            const auto oldest =
                std::find_if(m_Posts.begin(), m_Posts.end(), [&](const Post& post) { return post.user == user; });
            m_PostBytes -= oldest->body.size();
            m_Posts.erase(oldest);
        }
        // The newest post is kept even if it alone exceeds the bytes allowed, since the loop stops
        // at one. m_PostBytes must be lowered before the post is popped, while its body can still
        // be measured.
        while (m_PostBytes > kMaxPostBytes && m_Posts.size() > 1)
        {
            m_PostBytes -= m_Posts.front().body.size();
            m_Posts.pop_front();
        }
        // The id uses the count of posts ever taken, not the number kept, so dropping old posts
        // does not make an id come round again.
        return {200, "application/json",
                "{\"id\":" + SocialJsonText(m_Player.id + "_" + std::to_string(m_PostsTaken)) + "}"};
    }
    if (path == "/logout" && post)
    {
        // After the erase the session pointer obtained above dangles, so nothing may use it past
        // this point.
        const auto session = m_Sessions.find(token);
        if (session != m_Sessions.end())
            EraseSession(session);
        return {200, "application/json", "{\"success\":true}"};
    }
    return SocialError(404, "unknown request");
}

// A plain 50 by 50 square whose colour comes from the id's hash, so one id keeps its colour for
// the life of the process. Gives an empty string when the encoding fails.
std::string SocialService::PaintedPicture(const std::string& id)
{
    const size_t hash = std::hash<std::string>()(id);
    std::vector<uint8_t> pixels(50 * 50 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // The three lowest bytes of the hash are used: one ending in 0x123456 gives 0x56, 0x34 and
        // 0x12 in that order, and the fourth byte makes the pixel opaque.
        pixels[i] = uint8_t(hash & 0xff);
        pixels[i + 1] = uint8_t((hash >> 8) & 0xff);
        pixels[i + 2] = uint8_t((hash >> 16) & 0xff);
        pixels[i + 3] = 255;
    }
    std::vector<uint8_t> png;
    if (!ConvertImageToPNGBuffer(ImageReference(50, 50, 50 * 4, kTexFormatRGBA32, pixels.data()), png))
        return std::string();
    return std::string(png.begin(), png.end());
}

// --- The listener -------------------------------------------------------------------

bool SocialService::Start(const std::string& bindAddress, int port, std::string& error)
{
    // Starting again first ends the earlier listener; assigning to m_Thread while it is still
    // joinable would terminate the process.
    Stop();
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    // Takes only dotted IPv4 text; a host name such as "localhost" is refused here.
    if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1)
    {
        error = "social service: bad address " + bindAddress;
        return false;
    }
    m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (m_Listener < 0 || ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_Listener, SOMAXCONN) != 0)
    {
        error = "social service: cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
        if (m_Listener >= 0)
            ::close(m_Listener);
        m_Listener = -1;
        return false;
    }
    socklen_t length = sizeof(address);
    ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Read back from the socket, because with port 0 the system chooses the port.
    m_Port = ntohs(address.sin_port);
    // Must be cleared before the thread starts, or Serve would see the stop left by the Stop call
    // above and return at once.
    m_Stop = false;
    m_Thread = std::thread([this] { Serve(); });
    return true;
}

// The order matters: joining the accepting thread first means no new connection can be added while
// the existing ones are waited for. The listener is closed last because Serve polls it. Calling it
// again, or with nothing running, does no harm.
void SocialService::Stop()
{
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    // The connections' threads see the stop within a poll and end.
    {
        std::unique_lock<std::mutex> lock(m_ConnectionsLock);
        m_ConnectionsDone.wait(lock, [this] { return m_Connections == 0; });
    }
    if (m_Listener >= 0)
        ::close(m_Listener);
    m_Listener = -1;
}

void SocialService::Serve()
{
    while (!m_Stop)
    {
        pollfd waiting = {m_Listener, POLLIN, 0};
        // The short timeout is what lets the loop notice m_Stop when no client comes.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        sockaddr_in client = {};
        socklen_t clientLength = sizeof client;
        const int fd = ::accept4(m_Listener, reinterpret_cast<sockaddr*>(&client), &clientLength, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        char peerText[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &client.sin_addr, peerText, sizeof peerText);
        const std::string peer = peerText;
        // Each connection on a thread of its own, so that a client that
        // stalls holds back nobody else; past the bound the idlest makes
        // room, and with none to close (every request whole) a client is
        // told at once that the service is busy.
        uint64_t serial = 0;
        {
            std::lock_guard<std::mutex> lock(m_ConnectionsLock);
            // An evicted connection counts until its thread ends, so the total may pass
            // kMaxConnections by up to kClosing while those threads finish. Beyond that no more
            // are evicted and the new client is refused.
            if (m_Connections >= kMaxConnections && (m_Connections >= kMaxConnections + kClosing || !EvictIdlest()))
            {
                const SocialReply busy = SocialError(503, "too many connections");
                SocialSendAll(fd, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: " +
                                      std::to_string(busy.body.size()) + "\r\nConnection: close\r\n\r\n" + busy.body);
                ::close(fd);
                continue;
            }
            // Counted and registered before its thread exists, so Stop, having joined this loop,
            // cannot miss a connection whose thread has yet to run.
            ++m_Connections;
            serial = ++m_Serial;
            m_Active[serial] = Active{fd, SocialMilliseconds(), 0, false};
        }
        std::thread([this, fd, serial, peer] {
            ServeConnection(serial, fd, peer);
            std::lock_guard<std::mutex> lock(m_ConnectionsLock);
            // Forgotten before it is closed: nobody else shuts a descriptor
            // that has gone and been given to another connection.
            m_Active.erase(serial);
            ::close(fd);
            --m_Connections;
            // Notified with the lock still held: Stop cannot leave its wait, and the object cannot
            // be destroyed, until this call has returned.
            m_ConnectionsDone.notify_all();
        }).detach();
    }
}

// Shuts down the connection with the lowest pace among those still sending their request, and says
// whether there was one. The caller holds m_ConnectionsLock, which also keeps the descriptor from
// being closed meanwhile.
bool SocialService::EvictIdlest()
{
    const int64_t now = SocialMilliseconds();
    auto idlest = m_Active.end();
    int64_t slowest = 0;
    for (auto at = m_Active.begin(); at != m_Active.end(); ++at)
    {
        // A whole request is being answered and is left alone; a descriptor of -1 marks one
        // already evicted.
        if (at->second.whole || at->second.fd < 0)
            continue;
        const int64_t pace = ConnectionPace(at->second.bytes, now - at->second.acceptedAt);
        if (idlest == m_Active.end() || pace < slowest)
            idlest = at, slowest = pace;
    }
    if (idlest == m_Active.end())
        return false;
    // Its thread sees the connection end at its next read and goes; it is
    // not counted as one that may be closed again.
    ::shutdown(idlest->second.fd, SHUT_RDWR);
    // Only the table's copy is cleared. The connection's thread has its own and still closes the
    // descriptor.
    idlest->second.fd = -1;
    return true;
}

// Reads one request, answers it and returns; the caller closes the descriptor. A client that is
// too slow, hangs up or is cut off by a stop before its request is whole gets no reply.
void SocialService::ServeConnection(uint64_t serial, int fd, const std::string& peer)
{
    // The reply's write is bounded too: a client that reads nothing holds
    // its thread for the deadline at most.
    timeval limit{kSocialReadMilliseconds / 1000, (kSocialReadMilliseconds % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole request, fixed at the start, so sending a byte now and then does
    // not extend it.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kSocialReadMilliseconds);
    std::string bytes;
    size_t headerEnd = std::string::npos;
    size_t wanted = 0;
    while (!m_Stop)
    {
        if (headerEnd == std::string::npos)
        {
            headerEnd = bytes.find("\r\n\r\n");
            if (headerEnd != std::string::npos)
            {
                // The body's length; a missing or unreadable one means none.
                std::string lower = bytes.substr(0, headerEnd);
                for (char& c : lower)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                // The leading line break ties the match to the start of a header line, so a name
                // merely ending in "content-length" is not taken. The 17 added below is the length
                // of this search text.
                const size_t field = lower.find("\r\ncontent-length:");
                size_t length = 0;
                if (field != std::string::npos)
                {
                    const unsigned long long parsed = std::strtoull(lower.c_str() + field + 17, nullptr, 10);
                    // Cutting huge values to one past the limit keeps the sum below from
                    // overflowing and still has the request refused with a 413.
                    length = parsed > kSocialRequestLimit ? kSocialRequestLimit + 1 : size_t(parsed);
                }
                // Counts the headers, the four bytes of the blank line and the body. Headers
                // ending at 100 with a length of 20 give 124.
                wanted = headerEnd + 4 + length;
            }
        }
        if (headerEnd != std::string::npos && bytes.size() >= wanted)
        {
            std::lock_guard<std::mutex> lock(m_ConnectionsLock);
            const auto active = m_Active.find(serial);
            // From here on EvictIdlest passes this connection over, so its reply is not cut short
            // to make room.
            if (active != m_Active.end())
                active->second.whole = true;
            break;
        }
        // The declared size is tested as well as the received one, so an oversized body is refused
        // as soon as its header is read.
        if (bytes.size() > kSocialRequestLimit || wanted > kSocialRequestLimit)
        {
            const SocialReply refused = SocialError(413, "request too large");
            SocialSendAll(fd, "HTTP/1.1 413 Payload Too Large\r\nContent-Length: " +
                                  std::to_string(refused.body.size()) + "\r\nConnection: close\r\n\r\n" +
                                  refused.body);
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        pollfd readable = {fd, POLLIN, 0};
        // Waits at most 50 milliseconds at a time so that m_Stop is noticed, and less when the
        // deadline is nearer.
        if (::poll(&readable, 1, int(std::min<long long>(left, 50))) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return;
        bytes.append(chunk, size_t(n));
        std::lock_guard<std::mutex> lock(m_ConnectionsLock);
        const auto active = m_Active.find(serial);
        // Keeps the table's byte count current, since EvictIdlest judges the pace by it.
        if (active != m_Active.end())
            active->second.bytes = bytes.size();
    }
    // Reached with an unfinished request only when m_Stop ended the loop.
    if (headerEnd == std::string::npos || bytes.size() < wanted)
        return;
    SocialRequest request;
    const size_t lineEnd = bytes.find("\r\n");
    const std::string line = bytes.substr(0, lineEnd);
    const size_t firstSpace = line.find(' ');
    // "GET /me?access_token=ab HTTP/1.1" splits at its first two spaces into the method "GET" and
    // the target "/me?access_token=ab"; the version is not looked at.
    const size_t secondSpace = firstSpace == std::string::npos ? std::string::npos : line.find(' ', firstSpace + 1);
    SocialReply reply;
    if (secondSpace == std::string::npos)
        reply = SocialError(400, "bad request line");
    else
    {
        request.method = line.substr(0, firstSpace);
        request.target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        // Takes exactly the declared length; bytes received beyond it are dropped, as the
        // connection carries one request.
        request.body = bytes.substr(headerEnd + 4, wanted - headerEnd - 4);
        request.peer = peer;
        reply = Answer(request);
    }
    // A HEAD reply's headers are the GET's, its length included; no body.
    SocialSendAll(fd, "HTTP/1.1 " + std::to_string(reply.status) + " " + SocialStatusText(reply.status) +
                          "\r\nContent-Type: " + reply.contentType +
                          "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                          (reply.allow.empty() ? std::string() : "\r\nAllow: " + reply.allow) +
                          "\r\nConnection: close\r\n\r\n" + (request.method == "HEAD" ? std::string() : reply.body));
}
}  // namespace gameserver
