// The process arguments with switch and value lookup. Switches are written
// "-name" and matched without regard to letter case; the values of a switch
// are the arguments after it up to the next one that begins with '-'.
#pragma once

#include <string>
#include <vector>

// Stores the arguments (not copied: they must live as long as the process)
// and computes the batch-mode and automated flags.
void SetupArgv(int argc, const char* const* argv);
int GetArgc();
const char* const* GetArgv();

bool HasARGV(const std::string& name);
std::vector<std::string> GetValuesForARGV(const std::string& name);
// The first value of the switch, or "".
std::string GetFirstValueForARGV(const std::string& name);

// False under -batchmode or -automated.
bool IsHumanControllingUs();
