// Stored process arguments and their lookup.
#include "Runtime/Utilities/Argv.h"

#include <strings.h>

namespace
{
int gArgc = 0;
const char* const* gArgv = nullptr;
bool gBatchMode = false;
bool gAutomated = false;

bool IsSwitch(const char* argument, const std::string& name)
{
    return argument[0] == '-' && strcasecmp(argument + 1, name.c_str()) == 0;
}
}

void SetupArgv(int argc, const char* const* argv)
{
    gArgc = argc;
    gArgv = argv;
    gBatchMode = HasARGV("batchmode");
    gAutomated = HasARGV("automated");
}

int GetArgc()
{
    return gArgc;
}

const char* const* GetArgv()
{
    return gArgv;
}

bool HasARGV(const std::string& name)
{
    for (int i = 0; i < gArgc; ++i)
    {
        if (IsSwitch(gArgv[i], name))
            return true;
    }
    return false;
}

std::vector<std::string> GetValuesForARGV(const std::string& name)
{
    std::vector<std::string> values;
    bool collecting = false;
    for (int i = 0; i < gArgc; ++i)
    {
        if (!collecting)
        {
            collecting = IsSwitch(gArgv[i], name);
            continue;
        }
        if (gArgv[i][0] == '-')
            break;
        values.push_back(gArgv[i]);
    }
    return values;
}

std::string GetFirstValueForARGV(const std::string& name)
{
    std::vector<std::string> values = GetValuesForARGV(name);
    return values.empty() ? std::string() : values[0];
}

bool IsHumanControllingUs()
{
    return !(gBatchMode || gAutomated);
}
