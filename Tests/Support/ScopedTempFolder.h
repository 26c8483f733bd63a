// Test helper: a fresh folder under $TMPDIR (or /tmp), removed with its
// contents when the object goes; tests write nowhere else.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class ScopedTempFolder
{
public:
    ScopedTempFolder()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/vexel-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot create a temporary folder";
        m_Root = pattern;
        m_Path = pattern;
    }
    // The folder is the subfolder of that name inside a fresh one (Root),
    // which goes with it.
    explicit ScopedTempFolder(const char* subfolder) : ScopedTempFolder()
    {
        m_Path = m_Root + "/" + subfolder;
        std::error_code failure;
        if (!std::filesystem::create_directory(m_Path, failure))
            ADD_FAILURE() << "cannot create " << m_Path;
    }
    ~ScopedTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    const std::string& Root() const { return m_Root; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Root;
    std::string m_Path;
};

// Sets an environment variable for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        const char* old = getenv(name);
        m_HadValue = old != nullptr;
        if (m_HadValue)
            m_OldValue = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_HadValue)
            setenv(m_Name.c_str(), m_OldValue.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_Name;
    std::string m_OldValue;
    bool m_HadValue = false;
};
