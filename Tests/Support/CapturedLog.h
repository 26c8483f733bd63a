// Test helper: collects what the log sink prints while the object lives and
// keeps it off the console.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

class CapturedLog
{
public:
    CapturedLog()
    {
        s_Current = this;
        SetLogEntryHandler(&CapturedLog::Capture);
    }
    ~CapturedLog()
    {
        SetLogEntryHandler(nullptr);
        s_Current = nullptr;
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const std::vector<std::string>& Lines() const { return m_Lines; }
    // Number of captured lines that contain text.
    int Count(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : m_Lines)
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    static bool Capture(LogType, const char* format, va_list args)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        s_Current->m_Lines.push_back(buffer);
        return false;
    }

    static inline CapturedLog* s_Current = nullptr;
    std::vector<std::string> m_Lines;
};
