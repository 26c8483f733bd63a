// String functions that build and split '/'-separated path names. Paths are
// plain byte strings; only the separator '/' is special, and only where a
// function says so.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// base and name joined with exactly one '/' at the join; an empty side gives
// the other. Separators elsewhere are left as they are.
std::string AppendPathName(const std::string& base, const std::string& name);
void AppendPathNameImpl(const std::string& base, const std::string& name, std::string& destination);

// path + "." + extension, or path when the extension is empty.
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);
// The text after the last '.' of the last component, or "".
std::string GetPathNameExtension(const std::string& path);
// The path cut before the last '.' of its last component.
std::string DeletePathNameExtension(const std::string& path);
// The text after the last '/', or the whole path.
std::string GetLastPathNameComponent(const std::string& path);
// The text before the last '/', or "".
std::string DeleteLastPathNameComponent(const std::string& path);

// The non-empty pieces of the first length bytes of text between separators.
std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator);

// True for a relative path whose every component is a plain name: not
// empty, not absolute, no empty, "." or ".." component. Names that come from
// outside (scripts, files, servers) must pass this before they are joined to
// one of the application's folders, so the result stays inside it.
bool IsSafeRelativePathName(const std::string& path);
