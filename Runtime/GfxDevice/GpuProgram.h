// GPU programs: the device object of one shader stage program, what its
// creation reports back (parameters, channel wiring, errors), and the
// choice of programs by the prefix of their text ("!!GLES", "!!GLES3", ...)
// for the current renderer.
#pragma once

#include <string>

#include "External/facetry/Library/ShaderErrors.h"
#include "External/facetry/Library/ShaderValues.h"

class ChannelAssigns;
class GpuProgramParameters;

enum GpuProgramKind
{
    kGpuProgramUnknown = -1,
    kGpuProgramGLSL = 6,
};

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Binds the program and uploads the prepared values (the layout of
    // GpuProgramParameters::PrepareValues).
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* buffer) = 0;
    bool IsSupported() const { return !m_NotSupported; }
    int GetImplType() const { return m_ImplType; }

protected:
    int m_ImplType = kGpuProgramUnknown;
    bool m_NotSupported = false;
    bool m_GpuProgramLevelFlag = false;
    int m_GpuProgramLevel = 0;
};

class GpuProgramGL : public GpuProgram
{
protected:
    std::string m_SourceForFog;
    unsigned m_Programs[4] = {};  // one GL program per fog mode
};

// What program creation hands back; owns what it created until the caller
// takes it.
class CreateGpuProgramOutput
{
public:
    CreateGpuProgramOutput() = default;
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    // The owner keeps one parameter record per fog mode when set.
    void SetPerFogModeParamsEnabled(bool enabled) { m_PerFogModeParamsEnabled = enabled ? 1 : 0; }
    bool GetPerFogModeParamsEnabled() const { return m_PerFogModeParamsEnabled != 0; }

    GpuProgramParameters& CreateParams();
    GpuProgramParameters* GetParams() const { return m_Params; }
    ChannelAssigns& CreateChannelAssigns();
    ChannelAssigns* GetChannelAssigns() const { return m_ChannelAssigns; }
    ShaderErrors& CreateShaderErrors();
    ShaderErrors* GetShaderErrors() const { return m_ShaderErrors; }
    void SetPropertyNames(PropertyNamesSet* names) { m_PropertyNames = names; }
    PropertyNamesSet* GetPropertyNames() const { return m_PropertyNames; }

private:
    int m_PerFogModeParamsEnabled = 0;
    GpuProgramParameters* m_Params = nullptr;
    ShaderErrors* m_ShaderErrors = nullptr;
    ChannelAssigns* m_ChannelAssigns = nullptr;
    PropertyNamesSet* m_PropertyNames = nullptr;
};

// Whether the current device can use a program text.
bool CheckGpuProgramUsable(const char* source);
// The program of a text for the real device, or null (texts meant for
// other devices; errors of unrecognised texts go to the output).
GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);

// The name of the shader whose programs are being created, for messages.
extern std::string g_LastParsedShaderName;
