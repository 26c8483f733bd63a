// A headless OpenGL ES context for the device tests: Mesa's surfaceless EGL
// platform, current without a surface, with the dispatch table loaded and a
// debug-output callback that collects every error the driver reports.
#pragma once

#include <string>
#include <vector>

class GLESTestContext
{
public:
    // Makes a context of the client version (2 or 3) current on the calling
    // thread. When none can be had, IsValid() is false and Error() says why.
    explicit GLESTestContext(int clientVersion);
    ~GLESTestContext();
    GLESTestContext(const GLESTestContext&) = delete;
    GLESTestContext& operator=(const GLESTestContext&) = delete;

    bool IsValid() const { return m_Context != nullptr; }
    const std::string& Error() const { return m_Error; }
    // The version string of the context ("OpenGL ES 3.2 ...").
    std::string Version() const;

    // Errors reported since the last call: debug messages of the error
    // type, then whatever the error flag holds. Empties the list.
    std::vector<std::string> TakeErrors();
    // Whether the debug-output callback is installed.
    bool HasDebugCallback() const { return m_DebugCallback; }

private:
    void Fail(const std::string& error) { m_Error = error; }

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    bool m_DebugCallback = false;
    std::string m_Error;
};
