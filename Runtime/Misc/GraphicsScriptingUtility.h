// Shader property ids for names that come from scripts.
#pragma once

#include <string>

// The shader area's property-name registry installs the function that
// gives a name's id, registering the name on its first use so that equal
// names always give equal ids. Until one is installed no name has an id
// and every lookup gives -1.
typedef int PropertyNameToIDFunction(const char* name);
void SetPropertyNameToIDFunction(PropertyNameToIDFunction* function);
int PropertyNameToID(const std::string& name);

// The property id of a script string (anything with IsNull() and AsUTF8(),
// as the script bridge's strings have); -1 for a null string.
template <class ScriptString>
int ScriptingStringToProperty(const ScriptString& name)
{
    if (name.IsNull())
        return -1;
    return PropertyNameToID(std::string(name.AsUTF8()));
}
