// Filling the dispatch table from eglGetProcAddress, gated by version and
// extension string.
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

#include <EGL/egl.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

GLESFunctions gGL;

namespace
{
struct FunctionInfo
{
    const char* name;
    const char* requirement;
    size_t offset;
};

// Built from the same list as GLESFunctionId, so the index of a row is the id of its entry point.
const FunctionInfo kFunctions[kGLESFunctionCount] = {
#define VX_GLES_INFO(type, name, requirement) {#name, requirement, offsetof(GLESFunctions, name)},
    VX_GLES_FUNCTIONS(VX_GLES_INFO)
#undef VX_GLES_INFO
};

bool s_Loaded = false;

// The version of an "OpenGL ES N.M ..." version string as 10 N + M; 0
// when it is not one.
int ContextVersion(const char* version)
{
    const char prefix[] = "OpenGL ES ";
    // sizeof counts the terminating null, hence the - 1: ten characters are compared. "OpenGL
    // ES-CM 1.1" differs at the tenth and gives 0.
    if (version == nullptr || std::strncmp(version, prefix, sizeof(prefix) - 1) != 0)
        return 0;
    const char* number = version + sizeof(prefix) - 1;
    const int major = std::atoi(number);
    const char* dot = std::strchr(number, '.');
    // "OpenGL ES 3.2 ..." gives 3 * 10 + 2 = 32; with no dot the minor part counts as 0. The
    // remainder keeps the minor part to one digit.
    return major * 10 + (dot != nullptr ? std::atoi(dot + 1) % 10 : 0);
}

// Whether any of the '|'-separated extensions of requirement is listed.
bool AnyExtensionListed(const char* extensions, const char* requirement)
{
    for (const char* start = requirement;;)
    {
        const char* bar = std::strchr(start, '|');
        // For "A|B" the first pass tests A and the second B; with no bar left, the rest of the
        // string is the last name.
        const std::string name = bar != nullptr ? std::string(start, bar) : std::string(start);
        if (FindGLExtension(extensions, name.c_str()))
            return true;
        if (bar == nullptr)
            return false;
        start = bar + 1;
    }
}
} // namespace

bool LoadGLESFunctions()
{
    if (s_Loaded)
        return true;
    // Fetched separately because gGL.glGetString is still null at this point.
    auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(eglGetProcAddress("glGetString"));
    // s_Loaded stays false on this path, so a later call can try again.
    if (getString == nullptr || eglGetCurrentContext() == EGL_NO_CONTEXT)
        return false;
    const int version = ContextVersion(reinterpret_cast<const char*>(getString(GL_VERSION)));
    const char* extensions = reinterpret_cast<const char*>(getString(GL_EXTENSIONS));
    for (int id = 0; id < kGLESFunctionCount; ++id)
    {
        const FunctionInfo& info = kFunctions[id];
        // An unmet requirement stores null even if EGL would return an address, so callers can
        // test the pointer.
        bool available;
        if (info.requirement[0] == '\0')
            available = true;
        else if (std::strcmp(info.requirement, "ES3") == 0)
            available = version >= 30;
        else if (std::strcmp(info.requirement, "ES32") == 0)
            available = version >= 32;
        else
            available = AnyExtensionListed(extensions, info.requirement);
        *GetGLESFunctionSlot(gGL, id) =
            available ? reinterpret_cast<void*>(eglGetProcAddress(info.name)) : nullptr;
    }
    s_Loaded = true;
    return true;
}

bool AreGLESFunctionsLoaded()
{
    return s_Loaded;
}

const char* GetGLESFunctionName(int id)
{
    return kFunctions[id].name;
}

const char* GetGLESFunctionRequirement(int id)
{
    return kFunctions[id].requirement;
}

void** GetGLESFunctionSlot(GLESFunctions& table, int id)
{
    // Offsets are in bytes, hence the detour through char*. Viewing the slot as void* relies on
    // function and data pointers having the same size.
    return reinterpret_cast<void**>(reinterpret_cast<char*>(&table) + kFunctions[id].offset);
}

int FindGLESFunction(const char* name)
{
    for (int id = 0; id < kGLESFunctionCount; ++id)
        if (std::strcmp(kFunctions[id].name, name) == 0)
            return id;
    return -1;
}
