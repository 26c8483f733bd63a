// The game server's admin command: what a store needs for the knockout
// road, dated events and horse card codes to be played locally, added to
// a store file by `vexel-gameserver admin --db FILE COMMAND ...`:
//
//   add-tournament [--no N] [--description TEXT] [--distance METRES]
//                  [--land 0|1] [--class 6..8] [--int 0|1]
//                  [--register-minutes M] [--stage-minutes S]
//                  [--prizes LIST] [--unless-open]
//   add-event --type T [--starts-in MINUTES] [--lasts MINUTES]
//             [--unless-open]
//   add-card --code CODE --horse N
//
// A tournament takes registrations for M minutes from now (60); its race
// cards and races then follow every S minutes (10): opening card, opening
// race, semi-final 1 card and race, semi-final 2 card and race, final
// card and race, prize day. Without --no it takes the number after the
// highest. An event runs from the given minutes from now for its length.
// --unless-open adds nothing when a tournament is still open for
// registration (an event of the type has not ended). Every value is
// checked; a bad one is named with the usage and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gameserver
{
class Database;

// Runs the admin command's arguments (those after "admin") against the
// store at now (seconds since 1970): 0 done, with what was added in out;
// 2 for bad arguments, 1 when the store fails, with the reason in error.
int RunAdmin(const std::vector<std::string>& arguments, int64_t now, std::string& out, std::string& error);

// The admin command's usage lines.
const char* AdminUsage();
}
