// Metal programs from source and their fog variants (see GpuProgramMetal.h).
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include "Runtime/GfxDevice/metal/MetalSupport.h"
#include "Runtime/GfxDevice/metal/ShaderPatchingMetal.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The marker ("metal_vs" / "metal_fs") and its line break.
const size_t kMetalMarkerLength = 9;
const char* const kTranslatedEntry = "xlatMtlMain";

// The marker and its break, "metal_vs\n", are 8 + 1 = 9 characters, so the source starts at index
// 9. A text of 9 characters or fewer gives an empty source.
std::string AfterMetalMarker(const std::string& text)
{
    return text.size() > kMetalMarkerLength ? text.substr(kMetalMarkerLength) : std::string();
}
}  // namespace

std::shared_ptr<mtlshim::Library> CreateMTLLibraryFromSource(const std::string& source)
{
    if (!metal::g_Device)
        return nullptr;
    mtlshim::Error error;
    std::shared_ptr<mtlshim::Library> library = metal::g_Device->newLibraryWithSource(source, &error);
    if (!library)
    {
        const char* description =
            error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str();
        printf_console("%s\n%s\n\n", description, error.localizedFailureReason.c_str());
        DebugTextLineByLine(source.c_str());
    }
    return library;
}

bool GpuProgramMetal::LoadBinary(const mtlshim::Library& library, const std::string& entry, int fogMode)
{
    // The mode indexes m_Functions directly, so only 0 to 3 may pass.
    if (fogMode < 0 || fogMode >= kFogModeCount)
        return false;
    // The slot is overwritten before the check, so a missing entry point leaves it null even if it
    // held a function before.
    m_Functions[fogMode] = library.newFunctionWithName(entry);
    if (!m_Functions[fogMode])
    {
        printf_console("Metal: Failed to get shader entry point '%s'\n", entry.c_str());
        return false;
    }
    return true;
}

bool GpuProgramMetal::CompileSource(const std::string& source, const std::string& entry, int fogMode)
{
    std::shared_ptr<mtlshim::Library> library = CreateMTLLibraryFromSource(source);
    // A null library stops here and leaves the mode's slot as it was. On success only the function
    // is kept by the program; this reference to the library ends with the call.
    return library && LoadBinary(*library, entry, fogMode);
}

void GpuProgramMetal::CreateFromFacetrySource(const std::string& text)
{
    // The text is kept whole, marker included, because the fog variants are patched from it later
    // and drop the marker only afterwards.
    m_Source = text;
    // The marker replaces the type given to the constructor. Any text that doesn't begin with
    // "metal_vs" counts as a fragment program.
    m_Type = text.compare(0, 8, "metal_vs") == 0 ? kProgramVertex : kProgramFragment;
    // Failure is recorded in m_NotSupported, so CreateMetalShaderFacetry still returns a program
    // whose mode 0 function is null.
    if (!CompileSource(AfterMetalMarker(text), kTranslatedEntry, 0))
        m_NotSupported = true;
}

std::shared_ptr<mtlshim::Function> GpuProgramMetal::GetShaderRef(int fogMode)
{
    // Past this test the mode is 1 to 3, which keeps the shifts and array accesses below in range.
    if (fogMode < 1 || fogMode >= kFogModeCount)
        return m_Functions[0];
    if (m_Functions[fogMode])
        return m_Functions[fogMode];
    // Each failed mode has its own bit: a failure of mode 2 sets 1 << 2 = 4, and modes 1 and 3 can
    // still be tried.
    if (m_FailedFogMask & (1 << fogMode))
        return m_Functions[0];
    CreatePatchedFogShader(fogMode);
    return m_Functions[fogMode] ? m_Functions[fogMode] : m_Functions[0];
}

const mtlshim::Function* GpuProgramMetal::GetShader(int fogMode)
{
    // The pointer is borrowed from m_Functions and lasts only while something holds the function;
    // GetShaderRef gives a caller its own share.
    return GetShaderRef(fogMode).get();
}

const mtlshim::Function* GpuProgramMetal::CreatePatchedFogShader(int fogMode)
{
    // Patching edits this copy, so m_Source stays unfogged for the other modes.
    std::string text = m_Source;
    const bool patched = m_Type == kProgramVertex ? PatchVertexShaderFogMetal(text, fogMode)
                                                  : PatchPixelShaderFogMetal(text);
    if (!patched || !CompileSource(AfterMetalMarker(text), kTranslatedEntry, fogMode))
    {
        // Compilation can fail before LoadBinary touches the slot, so it is emptied here;
        // GetShaderRef falls back to mode 0 on a null slot.
        m_Functions[fogMode].reset();
        m_FailedFogMask |= 1 << fogMode;
        return m_Functions[0].get();
    }
    return m_Functions[fogMode].get();
}

std::unique_ptr<GpuProgramMetal> CreateMetalShaderFacetry(const std::string& text)
{
    auto program = std::make_unique<GpuProgramMetal>(GpuProgramMetal::kProgramFragment);
    program->CreateFromFacetrySource(text);
    return program;
}

std::unique_ptr<GpuProgramMetal> CreateMetalShaderSource(int type, const std::string& source, const std::string& entry)
{
    auto program = std::make_unique<GpuProgramMetal>(type);
    // Unlike CreateFromFacetrySource, this path doesn't fill m_Source.
    if (!program->CompileSource(source, entry, 0))
        return nullptr;
    return program;
}

std::unique_ptr<GpuProgramMetal> CreateMetalShaderFromLibrary(int type, const mtlshim::Library& library, const std::string& entry)
{
    auto program = std::make_unique<GpuProgramMetal>(type);
    if (!program->LoadBinary(library, entry, 0))
        return nullptr;
    return program;
}
