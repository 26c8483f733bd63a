// Facetry::SubProgram: one compiled variant of a shader stage's program: the
// device program built from its text, the vertex channels it reads, and its
// parameter sets, one per fog mode (four distinct sets, or one shared by
// all four slots). Building one from its parse record is here too.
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
class PropertySheet;
struct ParserSubProgram;

// Binds the coordinates of texture unit `unit` as its generation mode needs.
void BindTexGenChannel(ChannelAssigns& channels, TexGenMode texGen, int unit);

class SubProgram
{
public:
    // Asks the device to build the program; its parameters and channel
    // wiring are taken over and its errors merged into errors. Without a
    // device there is no program.
    SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet* names);
    // Virtual, so that a device that is handed a sub-program to destroy
    // (GfxDevice::DestroySubProgram) deletes it without calling into the
    // shader library, which lies above the device.
    virtual ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // The sub-program of a parse record with its channels, parameters,
    // constant buffers, textures and buffers registered.
    static SubProgram* CreateFromParsedSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors,
                                                  PropertyNamesSet& names);

    void SetPerFogModeParamsEnabled(bool enabled);
    // Binds, per texture parameter, the channel its coordinates come from.
    void CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const;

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
