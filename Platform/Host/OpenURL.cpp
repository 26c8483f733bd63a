// Opening web addresses through the desktop's opener.
#include "Platform/Host/OpenURL.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "Runtime/Utilities/LogAssert.h"

// Checks an address, then passes it to the installed opener or, when none is set, starts xdg-open
// as a child process and leaves a detached thread to wait for it.
extern char** environ;

namespace
{
// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithIgnoringCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i)
    {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

void OpenWithSystem(const std::string& url)
{
    // argv needs writable strings, hence the local copies; they outlive the spawn call.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return;
    // The opener hands the address on and exits; reap it off the main thread.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

URLOpener* gOpener = nullptr;
}

bool IsOpenableURL(const std::string& url)
{
    const char* const schemes[] = {"http://", "https://"};
    bool schemeAccepted = false;
    for (const char* scheme : schemes)
        if (StartsWithIgnoringCase(url, scheme) && url.size() > std::string(scheme).size())
            schemeAccepted = true;
    if (!schemeAccepted)
        return false;
    // Read as unsigned, bytes from 0x80 up (UTF-8 text) pass; as negative chars they would fall
    // under 0x20 and be refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

void OpenURL(const std::string& url)
{
    if (!IsOpenableURL(url))
    {
        WarningString("OpenURL: only http and https addresses are opened; the address was refused");
        return;
    }
    if (gOpener != nullptr)
        gOpener(url);
    else
        OpenWithSystem(url);
}

void SetURLOpener(URLOpener* opener)
{
    gOpener = opener;
}
