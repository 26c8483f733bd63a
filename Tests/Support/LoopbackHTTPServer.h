// A small HTTP/1.1 server on 127.0.0.1 for the tests of the web-request
// transport: it listens on an ephemeral port, serves one connection at a
// time from a thread of its own and closes every connection after its
// response. Each request goes to the handler, which writes the whole
// response (status line, header lines, body) to the connection; every
// wait is bounded, and the destructor stops the thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoopbackRequest
{
    std::string method;
    std::string target;  // path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string Header(const std::string& name) const
    {
        for (const auto& [key, value] : headers)
            if (strcasecmp(key.c_str(), name.c_str()) == 0)
                return value;
        return std::string();
    }
};

class LoopbackHTTPServer
{
public:
    // Writes bytes to the client; false once the client has gone.
    typedef std::function<bool(const std::string& bytes)> Writer;
    typedef std::function<void(const LoopbackRequest& request, const Writer& write)> Handler;

    explicit LoopbackHTTPServer(Handler handler) : m_Handler(std::move(handler))
    {
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        const int one = 1;
        setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(m_Listener, 8) == 0)
        {
            socklen_t length = sizeof(address);
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
            m_Port = ntohs(address.sin_port);
        }
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LoopbackHTTPServer()
    {
        m_Stop = true;
        m_Thread.join();
        close(m_Listener);
    }
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    int Port() const { return m_Port; }
    // Whether a client can connect to the server: false where the loopback
    // interface is down, though listening on it succeeded.
    bool Reachable() const
    {
        if (m_Port == 0)
            return false;
        const int client = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(m_Port));
        const bool connected = connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        close(client);
        return connected;
    }
    std::string URL(const std::string& target) const
    {
        return "http://127.0.0.1:" + std::to_string(m_Port) + target;
    }
    std::vector<LoopbackRequest> Requests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

    // A complete response with a Content-Length and "Connection: close".
    static std::string Response(int status, const char* reason, const std::vector<std::string>& headers,
                                const std::string& body)
    {
        std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
        for (const std::string& header : headers)
            text += header + "\r\n";
        text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return text;
    }

private:
    // How long a client may take to send the next part of its request (a
    // slow, instrumented client included) before the connection is dropped.
    static constexpr int kReadWaitMs = 5000;

    // Waits up to the bounded time for readable data.
    static bool WaitReadable(int fd, int milliseconds)
    {
        pollfd entry = {fd, POLLIN, 0};
        return poll(&entry, 1, milliseconds) > 0;
    }

    bool ReadRequest(int client, LoopbackRequest& request)
    {
        std::string data;
        char buffer[16384];
        size_t headerEnd = std::string::npos;
        for (int waits = 0; headerEnd == std::string::npos; ++waits)
        {
            if (waits > 100 || !WaitReadable(client, kReadWaitMs))
                return false;
            const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return false;
            data.append(buffer, size_t(got));
            headerEnd = data.find("\r\n\r\n");
        }
        const std::string head = data.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos && lineEnd < head.size())
        {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                request.headers.emplace_back(line.substr(0, colon), line.substr(line.find_first_not_of(' ', colon + 1)));
        }
        request.body = data.substr(headerEnd + 4);
        const size_t length = size_t(std::atol(request.Header("Content-Length").c_str()));
        for (int waits = 0; request.body.size() < length; ++waits)
        {
            if (waits > 200 || !WaitReadable(client, kReadWaitMs))
                return false;
            const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return false;
            request.body.append(buffer, size_t(got));
        }
        return true;
    }

    void Serve()
    {
        while (!m_Stop)
        {
            if (!WaitReadable(m_Listener, 20))
                continue;
            const int client = accept(m_Listener, nullptr, nullptr);
            if (client < 0)
                continue;
            // A client that stops reading (a test that ended without
            // releasing its connection) fails the send in time instead of
            // holding the server, and the test's end, forever.
            const timeval sendWait = {kReadWaitMs / 1000, (kReadWaitMs % 1000) * 1000};
            setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof(sendWait));
            LoopbackRequest request;
            if (ReadRequest(client, request))
            {
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_Requests.push_back(request);
                }
                const Writer write = [client](const std::string& bytes) {
                    size_t sent = 0;
                    while (sent < bytes.size())
                    {
                        const ssize_t wrote = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                        if (wrote <= 0)
                            return false;
                        sent += size_t(wrote);
                    }
                    return true;
                };
                m_Handler(request, write);
            }
            shutdown(client, SHUT_RDWR);
            close(client);
        }
    }

    Handler m_Handler;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::mutex m_Mutex;
    std::vector<LoopbackRequest> m_Requests;
    std::thread m_Thread;
};
