// Where the server program of the screen tests' tour is: the build defines
// it for this program, so the header that starts the server needs nothing
// from the command line.
#include "Tests/Player/Screens/TourServerProcess.h"

const char* GameServerCommand()
{
    return VEXEL_GAMESERVER_COMMAND;
}
