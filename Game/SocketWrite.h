// Writing a whole message to a connected stream socket, shared by the
// game's server client and the game server: short writes continue, a
// signal retries, and a peer that went away is a failure (no SIGPIPE).
#pragma once

#include <string>

// True once every byte is written; false when the socket fails or closes.
bool WriteAllToSocket(int fd, const std::string& bytes);
