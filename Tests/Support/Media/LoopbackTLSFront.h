// HTTPS on loopback for the tests: a TLS front on an ephemeral port of
// 127.0.0.1 that takes each connection, completes the handshake with a
// certificate for "localhost" and 127.0.0.1 (signed by an authority made
// for the front, whose certificate it writes to a PEM file for the client
// to trust), and passes the bytes both ways to a plain HTTP server on
// another loopback port until either side closes. One connection at a
// time, from a thread of its own; every wait is bounded.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class LoopbackTLSFront
{
public:
    // authorityFile: where the authority's certificate is written.
    LoopbackTLSFront(int backendPort, const std::string& authorityFile);
    ~LoopbackTLSFront();
    LoopbackTLSFront(const LoopbackTLSFront&) = delete;
    LoopbackTLSFront& operator=(const LoopbackTLSFront&) = delete;

    // False when the certificates or the listening socket could not be made.
    bool Ready() const { return m_Port != 0; }
    int Port() const { return m_Port; }
    // "https://localhost:port" + target.
    std::string URL(const std::string& target) const;
    // Handshakes completed, and refused.
    int Handshakes() const { return m_Handshakes.load(); }
    int RefusedHandshakes() const { return m_Refused.load(); }

private:
    struct Keys;
    void Serve();
    void Relay(int client);

    std::unique_ptr<Keys> m_Keys;
    int m_BackendPort;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Handshakes{0};
    std::atomic<int> m_Refused{0};
    std::thread m_Thread;
};
