// Facetry::SubProgram: one compiled variant of a shader stage's program: the
// device program built from its text, the vertex channels it reads, and its
// parameter sets, one per fog mode (four distinct sets, or one shared by
// all four slots).
#pragma once

#include <string>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgram;
class GpuProgramParameters;
class ShaderErrors;
struct PropertyNamesSet;

namespace Facetry
{
class SubProgram
{
public:
    // Asks the device to build the program; its parameters and channel
    // wiring are taken over and its errors merged into errors.
    SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet* names);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    void SetPerFogModeParamsEnabled(bool enabled);

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    // The parameters for a fog mode; a negative mode uses set 0.
    GpuProgramParameters& GetParams(int fogMode) const { return *m_Params[fogMode >= 0 && fogMode < kFogModeCount ? fogMode : 0]; }

private:
    void DeleteParams();

    GpuProgramParameters* m_Params[kFogModeCount] = {};
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
};
} // namespace Facetry
