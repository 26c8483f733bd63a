// The persistent-data and temporary-cache folders of the application.
#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"

#include <cstdlib>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Builds each folder path from environment variables and creates it when asked. The base getters
// only compute a path: BaseFolder takes an override as it stands, or else appends the application
// name to a base from the XDG variable or HOME. The application-specific getters pass that path
// through EnsureFolder. An empty string means failure at each stage and is handed on to the
// caller.
const char kApplicationFolderName[] = "vexel";

// An environment value, or "" when unset or not an absolute path (relative
// values would follow the current directory).
std::string AbsoluteEnvironmentPath(const char* name)
{
    const char* value = getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::string();
    return value;
}

std::string BaseFolder(const char* overrideVariable, const char* xdgVariable, const char* homeRelative)
{
    std::string folder = AbsoluteEnvironmentPath(overrideVariable);
    if (!folder.empty())
        return folder;
    folder = AbsoluteEnvironmentPath(xdgVariable);
    if (folder.empty())
    {
        const std::string home = AbsoluteEnvironmentPath("HOME");
        if (home.empty())
            return std::string();
        // With XDG_DATA_HOME unset or relative and HOME=/home/u, this gives /home/u/.local/share,
        // and the application name makes it /home/u/.local/share/vexel.
        folder = AppendPathName(home, homeRelative);
    }
    return AppendPathName(folder, kApplicationFolderName);
}

std::string EnsureFolder(const std::string& folder)
{
    // The empty test comes first so that no folder creation is tried without a name.
    if (folder.empty() || !CreateDirectoryRecursive(folder))
        return std::string();
    return folder;
}
}

std::string GetPersistentDataBasePath()
{
    return BaseFolder("VEXEL_PERSISTENT_DATA_PATH", "XDG_DATA_HOME", ".local/share");
}

std::string GetTemporaryCacheBasePath()
{
    return BaseFolder("VEXEL_TEMPORARY_CACHE_PATH", "XDG_CACHE_HOME", ".cache");
}

std::string GetPersistentDataPathApplicationSpecific()
{
    return EnsureFolder(GetPersistentDataBasePath());
}

std::string GetTemporaryCachePathApplicationSpecific()
{
    return EnsureFolder(GetTemporaryCacheBasePath());
}

