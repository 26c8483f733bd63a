// A headless OpenGL ES context for the shader tests: Mesa's surfaceless EGL
// platform, a context of the asked client version, current without a surface.
#pragma once

#include <string>

class HeadlessGLES
{
public:
    // Makes a context of the given client version (2 or 3) current on the
    // calling thread. When none can be had, IsValid() is false and Error()
    // says why.
    explicit HeadlessGLES(int clientVersion);
    ~HeadlessGLES();
    HeadlessGLES(const HeadlessGLES&) = delete;
    HeadlessGLES& operator=(const HeadlessGLES&) = delete;

    bool IsValid() const { return m_Context != nullptr; }
    const std::string& Error() const { return m_Error; }

    // Compiles and links the pair; on failure returns 0 and puts the
    // compiler's or linker's log in log.
    unsigned CompileAndLink(const std::string& vertexSource, const std::string& fragmentSource,
                            std::string& log) const;
    void DeleteProgram(unsigned program) const;

private:
    void Fail(const std::string& error);

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    std::string m_Error;
};
