// One file served over loopback HTTP at the pace a test sets: the head at
// once, then the body in parts the test releases one by one (or whole),
// with its length announced or not (then in chunks, as an HTTP/1.1 server
// sends a body of no length), and, when asked, cut off after some bytes,
// as a server that stops mid-file. Every wait is bounded; the destructor
// releases what is held back and stops the server.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Tests/Support/LoopbackHTTPServer.h"

class PacedFileServer
{
public:
    struct Options
    {
        // A Content-Length of the whole body, else none (chunks).
        bool announceLength = true;
        // The body in parts of this many bytes, each sent once the test
        // releases it; 0: the whole body at once.
        size_t partBytes = 0;
        // The connection closes after this many bytes of the body (the
        // length announced stays the whole body's).
        size_t cutAfter = SIZE_MAX;
    };

    PacedFileServer(std::vector<uint8_t> body, Options options)
        : m_Body(body.begin(), body.end()), m_Options(options),
          m_Server([this](const LoopbackRequest&, const LoopbackHTTPServer::Writer& write) { Serve(write); })
    {
    }
    ~PacedFileServer() { ReleaseAll(); }
    PacedFileServer(const PacedFileServer&) = delete;
    PacedFileServer& operator=(const PacedFileServer&) = delete;

    std::string URL(const std::string& path) const { return m_Server.URL(path); }
    size_t Parts() const
    {
        const size_t part = m_Options.partBytes > 0 ? m_Options.partBytes : std::max<size_t>(m_Body.size(), 1);
        return (m_Body.size() + part - 1) / part;
    }
    // Lets the next part go.
    void ReleasePart()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Released;
        m_Changed.notify_all();
    }
    void ReleaseAll()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = SIZE_MAX;
        m_Changed.notify_all();
    }
    // The body's bytes sent so far, over every connection.
    size_t Sent()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Sent;
    }
    size_t Connections()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Connections;
    }

private:
    void Serve(const LoopbackHTTPServer::Writer& write)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Connections;
        }
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        if (m_Options.announceLength)
            head += "Content-Length: " + std::to_string(m_Body.size()) + "\r\n";
        else
            head += "Transfer-Encoding: chunked\r\n";
        head += "Connection: close\r\n\r\n";
        if (!write(head))
            return;
        const size_t end = std::min(m_Body.size(), m_Options.cutAfter);
        const size_t part = m_Options.partBytes > 0 ? m_Options.partBytes : std::max<size_t>(m_Body.size(), 1);
        for (size_t at = 0, index = 0; at < end; at += part, ++index)
        {
            if (m_Options.partBytes > 0)
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                if (!m_Changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_Released > index; }))
                    return;
            }
            const size_t count = std::min(part, end - at);
            if (!write(Framed(m_Body.substr(at, count))))
                return;
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Sent += count;
        }
        // The last chunk ends a body of no length, unless it was cut off.
        if (!m_Options.announceLength && end == m_Body.size())
            write("0\r\n\r\n");
    }

    std::string Framed(const std::string& bytes) const
    {
        if (m_Options.announceLength)
            return bytes;
        char size[24];
        std::snprintf(size, sizeof(size), "%zx\r\n", bytes.size());
        return size + bytes + "\r\n";
    }

    const std::string m_Body;
    const Options m_Options;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    size_t m_Released = 0;
    size_t m_Sent = 0;
    size_t m_Connections = 0;
    // Last: its thread serves through the members above.
    LoopbackHTTPServer m_Server;
};
