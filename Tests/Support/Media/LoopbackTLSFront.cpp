// The tests' HTTPS front (see LoopbackTLSFront.h), over OpenSSL.
#include "Tests/Support/Media/LoopbackTLSFront.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <csignal>
#include <cstdio>

namespace
{
// Puts TLS in front of a plain loopback server. The constructor makes an authority and a server
// certificate in Keys, opens the listener and starts one thread. That thread runs Serve, which
// accepts a client and hands it to Relay for the handshake and the copying in both directions. The
// port is stored last before the thread starts, so a non-zero port means the setup succeeded. The
// stop flag and the two handshake counters are atomic because the test's thread and the serving
// thread share them.
constexpr int kWaitMs = 5000;

// The value uses OpenSSL's configuration syntax. The context carries no configuration database, so
// a value must be complete in itself and cannot refer to a section. Issuer and subject are put in
// the context because the key identifier extensions are worked out from them.
bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        return false;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not adding it
    // worked.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate of the key for the name, signed by the issuer's key (its
// own when issuer is null).
X509* MakeCertificate(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuerKey, long serial,
                      bool authority)
{
    // The caller owns the certificate returned. Null means that an extension or the signature
    // failed.
    X509* certificate = X509_new();
    // X.509 counts versions from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Starting an hour in the past keeps the certificate valid for a client whose clock runs
    // slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
    // The key has to be set before the extensions are made: the "hash" subject key identifier is
    // computed from it.
    X509_set_pubkey(certificate, key);
    X509_NAME* subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    // The issuer name is copied from a subject name, so for a self-signed certificate the subject
    // must already be filled in.
    X509_set_issuer_name(certificate, issuer != nullptr ? X509_get_subject_name(issuer) : subject);
    X509* signer = issuer != nullptr ? issuer : certificate;
    bool made = true;
    if (authority)
    {
        made = AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE") &&
               AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
               AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    }
    else
    {
        // Clients match the host they dialled against the alternative names, so both the name and
        // the address are listed. "keyid:always" needs the issuer to carry a subject key
        // identifier, which the authority branch adds.
        made = AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE") &&
               AddExtension(certificate, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
               AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth") &&
               AddExtension(certificate, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
               AddExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers every field and extension set above.
    // X509_sign returns the signature's size, and 0 on failure.
    if (!made || X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0)
    {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

// False on a timeout and also when poll itself fails, so callers simply go round their loop again.
bool WaitFor(int fd, short events, int milliseconds)
{
    pollfd entry = {fd, events, 0};
    return poll(&entry, 1, milliseconds) > 0;
}
}  // namespace

// Owns the OpenSSL objects for as long as the front lives; Relay makes its sessions from the
// context.
struct LoopbackTLSFront::Keys
{
    EVP_PKEY* authorityKey = nullptr;
    EVP_PKEY* serverKey = nullptr;
    X509* authority = nullptr;
    X509* server = nullptr;
    SSL_CTX* context = nullptr;

    // The OpenSSL free functions accept null, so this also cleans up after a Make that stopped
    // halfway.
    ~Keys()
    {
        SSL_CTX_free(context);
        X509_free(server);
        X509_free(authority);
        EVP_PKEY_free(serverKey);
        EVP_PKEY_free(authorityKey);
    }

    // Stops at the first failure and leaves what was made so far to the destructor.
    bool Make(const std::string& authorityFile)
    {
        authorityKey = EVP_EC_gen("P-256");
        serverKey = EVP_EC_gen("P-256");
        if (authorityKey == nullptr || serverKey == nullptr)
            return false;
        authority = MakeCertificate(authorityKey, "Vexel Test Authority", nullptr, nullptr, 1, true);
        if (authority == nullptr)
            return false;
        // The authority must exist first, as its name and key sign this one. The serial differs
        // from the authority's because both certificates have the same issuer.
        server = MakeCertificate(serverKey, "localhost", authority, authorityKey, 2, false);
        if (server == nullptr)
            return false;
        FILE* file = std::fopen(authorityFile.c_str(), "w");
        if (file == nullptr)
            return false;
        const bool written = PEM_write_X509(file, authority) == 1;
        // Closing flushes the buffered text, so a full disk may show only here. The file is
        // complete before the constructor returns, and a client can load it at once.
        if (std::fclose(file) != 0 || !written)
            return false;
        context = SSL_CTX_new(TLS_server_method());
        return context != nullptr && SSL_CTX_use_certificate(context, server) == 1 &&
               SSL_CTX_use_PrivateKey(context, serverKey) == 1 && SSL_CTX_check_private_key(context) == 1;
    }
};

LoopbackTLSFront::LoopbackTLSFront(int backendPort, const std::string& authorityFile)
    : m_Keys(std::make_unique<Keys>()), m_BackendPort(backendPort)
{
    // The library writes to its socket without MSG_NOSIGNAL: a client that
    // went away (one that refused the certificate) must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Returning here or after a failed bind leaves the port at 0 and the thread unstarted; the
    // destructor copes with both.
    if (!m_Keys->Make(authorityFile))
        return;
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listener, 8) != 0)
        return;
    socklen_t length = sizeof(address);
    // The address was bound with port 0, which lets the system choose one; this reads back its
    // choice.
    getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackTLSFront::~LoopbackTLSFront()
{
    // The thread sees the flag after at most 20 ms while idle, or about 50 ms in a quiet relay; a
    // stalled handshake lasts until the socket's timeout. The listener is closed after the join
    // because the thread polls it.
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Listener >= 0)
        close(m_Listener);
}

std::string LoopbackTLSFront::URL(const std::string& target) const
{
    return "https://localhost:" + std::to_string(m_Port) + target;
}

// Clients are served strictly one after another; up to the listen backlog, others wait in the
// kernel's queue.
void LoopbackTLSFront::Serve()
{
    while (!m_Stop)
    {
        if (!WaitFor(m_Listener, POLLIN, 20))
            continue;
        const int client = accept(m_Listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // These timeouts bound SSL_accept, SSL_read and SSL_write, which block on this socket.
        // 5000 ms splits into 5 s and 0 µs.
        const timeval wait = {kWaitMs / 1000, (kWaitMs % 1000) * 1000};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
        Relay(client);
        shutdown(client, SHUT_RDWR);
        close(client);
    }
}

// The socket stays Serve's to close: SSL_set_fd does not pass its ownership to the session.
void LoopbackTLSFront::Relay(int client)
{
    SSL* tls = SSL_new(m_Keys->context);
    SSL_set_fd(tls, client);
    if (SSL_accept(tls) != 1)
    {
        // Any handshake that does not complete counts here, including one that timed out or whose
        // client hung up.
        ++m_Refused;
        // OpenSSL keeps its error queue per thread, so entries left behind could be taken for
        // errors of the next connection.
        ERR_clear_error();
        SSL_free(tls);
        return;
    }
    ++m_Handshakes;
    const int backend = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(m_BackendPort));
    if (connect(backend, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        char buffer[16384];
        // An upper limit for the whole connection, so that a client which never closes cannot hold
        // the thread for good.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool open = true;
        while (open && !m_Stop && std::chrono::steady_clock::now() < until)
        {
            pollfd entries[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
            // Bytes already decrypted inside the session do not make the socket readable, so poll
            // is skipped while some are pending. The backend's revents then stay 0 and it waits
            // for a later round.
            if (SSL_pending(tls) == 0 && poll(entries, 2, 50) <= 0)
                continue;
            // Hang-ups and errors count as readable, so that the read below reports the end and
            // the loop stops instead of spinning.
            if (SSL_pending(tls) > 0 || (entries[0].revents & (POLLIN | POLLHUP | POLLERR)))
            {
                const int got = SSL_read(tls, buffer, sizeof(buffer));
                if (got <= 0)
                    open = false;
                else if (send(backend, buffer, size_t(got), MSG_NOSIGNAL) != got)
                    open = false;
            }
            // The client's half may have closed the relay in this same round, and then nothing
            // more is written to it.
            if (open && (entries[1].revents & (POLLIN | POLLHUP | POLLERR)))
            {
                const ssize_t got = recv(backend, buffer, sizeof(buffer), 0);
                // The backend closing after its response gives 0 here, which is the usual end.
                // SSL_write by default returns only once the whole buffer is written, so any other
                // count is a failure.
                if (got <= 0 || SSL_write(tls, buffer, int(got)) != int(got))
                    open = false;
            }
        }
        SSL_shutdown(tls);
    }
    close(backend);
    ERR_clear_error();
    SSL_free(tls);
}
