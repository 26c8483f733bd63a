// Building one program variant through the device.
#include "External/facetry/Library/SubProgram.h"

#include "External/facetry/Library/ShaderErrors.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace Facetry
{
SubProgram::SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet*)
{
    CreateGpuProgramOutput output;
    m_GpuProgram = GetGfxDevice().CreateGpuProgram(source, output);
    SetPerFogModeParamsEnabled(output.GetPerFogModeParamsEnabled());
    if (const GpuProgramParameters* params = output.GetParams())
        *m_Params[0] = *params;
    if (const ChannelAssigns* channels = output.GetChannelAssigns())
        m_Channels = *channels;
    if (const ShaderErrors* programErrors = output.GetShaderErrors())
        for (const ShaderErrors::ShaderError& error : programErrors->GetErrors())
            errors.AddShaderError(error.message, error.line, error.warning, error.programError);
}

SubProgram::~SubProgram()
{
    if (m_GpuProgram != nullptr)
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DestroyGpuProgram(m_GpuProgram);
    DeleteParams();
}

void SubProgram::DeleteParams()
{
    for (int i = 0; i < kFogModeCount; ++i)
    {
        GpuProgramParameters* params = m_Params[i];
        if (params == nullptr)
            continue;
        for (int j = i; j < kFogModeCount; ++j)
            if (m_Params[j] == params)
                m_Params[j] = nullptr;
        delete params;
    }
}

void SubProgram::SetPerFogModeParamsEnabled(bool enabled)
{
    DeleteParams();
    if (enabled)
    {
        for (GpuProgramParameters*& params : m_Params)
            params = new GpuProgramParameters();
        return;
    }
    GpuProgramParameters* shared = new GpuProgramParameters();
    for (GpuProgramParameters*& params : m_Params)
        params = shared;
}
} // namespace Facetry
