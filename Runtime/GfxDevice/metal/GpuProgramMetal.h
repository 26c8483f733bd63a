// A Metal program made from source at run time: one function per fog mode,
// the fogged ones made on first use by patching the source text and kept
// (a failed one is never tried again; that mode draws unfogged).
#pragma once

#include <memory>
#include <string>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class BuiltinShaderParamValues;

class GpuProgramMetal : public GpuProgram
{
public:
    enum ProgramType
    {
        kProgramVertex = 1,
        kProgramFragment = 2
    };
    enum
    {
        kFogModeCount = 4
    };

    explicit GpuProgramMetal(int type) : m_Type(type) {}

    // Text as the shader compiler stores it: a "metal_vs" or "metal_fs"
    // marker line, then the source with entry "xlatMtlMain".
    void CreateFromFacetrySource(const std::string& text);
    bool CompileSource(const std::string& source, const std::string& entry, int fogMode);
    bool LoadBinary(const mtlshim::Library& library, const std::string& entry, int fogMode);
    // Writes the prepared values into the draw's constant block of the
    // program's stage and binds the textures (the Metal device's).
    void ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* buffer) override;
    // A generated program's values: each taken from the built-in value of
    // its name, written into the stage's constant block; no textures.
    void ApplyFFPGpuProgram(const GpuProgramParameters& params, const BuiltinShaderParamValues& builtins);
    const mtlshim::Function* GetShader(int fogMode);
    std::shared_ptr<mtlshim::Function> GetShaderRef(int fogMode);

    int GetType() const { return m_Type; }
    int GetFailedFogMask() const { return m_FailedFogMask; }
    const std::string& GetLabel() const { return m_Label; }
    void SetLabel(const std::string& label) { m_Label = label; }

private:
    const mtlshim::Function* CreatePatchedFogShader(int fogMode);

    int m_Type;
    std::string m_Label;
    std::shared_ptr<mtlshim::Function> m_Functions[kFogModeCount];
    int m_FailedFogMask = 0;
    std::string m_Source;
};

// Compiles on metal::g_Device; logs the error's description, reason and
// the numbered source on failure and returns null.
std::shared_ptr<mtlshim::Library> CreateMTLLibraryFromSource(const std::string& source);
std::unique_ptr<GpuProgramMetal> CreateMetalShaderFacetry(const std::string& text);
// Null (nothing kept) when the source does not compile or lacks the entry.
std::unique_ptr<GpuProgramMetal> CreateMetalShaderSource(int type, const std::string& source, const std::string& entry);
std::unique_ptr<GpuProgramMetal> CreateMetalShaderFromLibrary(int type, const mtlshim::Library& library, const std::string& entry);
