// Blend shapes on the CPU: channel lookups by name and name hash, and the
// evaluation that adds the weighted, frame-interpolated offsets to a copy
// of the vertices before skinning.
#pragma once

#include <cstdint>
#include <string>

struct BlendShape;
struct BlendShapeData;
struct SkinMeshInfo;

const char* GetChannelName(const BlendShapeData& data, int channel);
int GetChannelIndex(const BlendShapeData& data, const std::string& name);
int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash);
void ClearBlendShapes(BlendShapeData& data);
// Copies the source vertices to dst and adds every channel's offsets.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* dst);
void ApplyBlendShape(const BlendShape& frame, const BlendShapeData& data, float weight, const SkinMeshInfo& info,
                     uint8_t* dst);
