// Path-name string functions; see the header for each contract.
#include "Runtime/Utilities/PathNameUtility.h"

void AppendPathNameImpl(const std::string& base, const std::string& name, std::string& destination)
{
    destination.clear();
    destination.reserve(base.size() + name.size() + 1);
    if (base.empty())
    {
        destination = name;
        return;
    }
    if (name.empty())
    {
        destination = base;
        return;
    }
    const bool baseEndsWithSlash = base.back() == '/';
    const bool nameStartsWithSlash = name.front() == '/';
    destination = base;
    if (!baseEndsWithSlash && !nameStartsWithSlash)
        destination += '/';
    if (baseEndsWithSlash && nameStartsWithSlash)
        destination.append(name, 1, std::string::npos);
    else
        destination += name;
}

std::string AppendPathName(const std::string& base, const std::string& name)
{
    std::string result;
    AppendPathNameImpl(base, name, result);
    return result;
}

std::string AppendPathNameExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    return path + "." + extension;
}

namespace
{
// Index of the last '.' that comes after the last '/', or npos.
size_t FindExtensionDot(const std::string& path)
{
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] == '/')
        return std::string::npos;
    return dot;
}
}

std::string GetPathNameExtension(const std::string& path)
{
    const size_t dot = FindExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string DeletePathNameExtension(const std::string& path)
{
    const size_t dot = FindExtensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string GetLastPathNameComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DeleteLastPathNameComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator)
{
    std::vector<std::string> components;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                components.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return components;
}

bool IsSafeRelativePathName(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}
