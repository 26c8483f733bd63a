// One process-wide table of allowed field renames, keyed by (class name,
// current field name).
#include "Runtime/Misc/NameConversion.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace
{
// Registration adds each older name to a set filed under the class and the current field name; a
// query looks up that key and tests the set. A field can therefore have several older names, and
// registering one twice changes nothing.
typedef std::map<std::pair<std::string, std::string>, std::set<std::string>> Conversions;

Conversions& GetConversions()
{
    static Conversions conversions;
    return conversions;
}
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    GetConversions()[std::make_pair(std::string(typeName), std::string(newName))].insert(oldName);
}

bool IsAllowedNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    const Conversions& conversions = GetConversions();
    // find leaves the table untouched, where operator[] would add an empty entry for each unknown
    // field asked about.
    Conversions::const_iterator it = conversions.find(std::make_pair(std::string(typeName), std::string(newName)));
    return it != conversions.end() && it->second.count(oldName) != 0;
}
