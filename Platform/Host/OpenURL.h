// Handing a web address to the system to open (the desktop's default
// browser through xdg-open). The address comes from script code and may
// come from a server, so only plain web addresses are handed on: the
// scheme must be http or https, and the text may hold no spaces or control
// characters. Anything else is refused with a warning (the address itself
// is not logged). The program is started directly, never through a shell.
#pragma once

#include <string>

typedef void URLOpener(const std::string& url);

// Opens the address when it is acceptable; reports nothing to the caller.
void OpenURL(const std::string& url);

bool IsOpenableURL(const std::string& url);

// Replaces what opens an accepted address (tests record it); null puts
// the system's opener back.
void SetURLOpener(URLOpener* opener);
