// Facetry::Program: the GPU program of one stage of a pass, as the compiled
// variants it holds (one sub-program per keyword combination), and the
// choice of the variant that best fits the keywords in force: matches minus
// 16 per extra keyword, first best wins, cached per keyword set. Building
// it from its parse record is here too.
#pragma once

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <string>

#include "External/facetry/Library/ParserRecords.h"
#include "External/facetry/Library/ShaderValues.h"
#include "External/facetry/Library/SubProgram.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ThreadSharedObject.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Shader;
class ShaderErrors;

namespace Facetry
{
class PropertySheet;

class Program : public ThreadSharedObject
{
public:
    Program(int capacity, ShaderType type);

    // The program of a parse record for the device: per keyword set the
    // usable variants (the supported ones when there are any), in order of
    // the sets' first appearance. One reference, the caller's.
    static Program* CreateFromParsedProgram(const ParserProgram& parsed, ShaderType type, int gpuProgramID,
                                            ShaderErrors& errors, PropertyNamesSet& names);

    // Keeps a variant the device can run; destroys one it cannot and marks
    // the program as having rejected one.
    void AddSubProgram(SubProgram* subProgram, const ShaderKeywordSet& keywords);
    // The mesh channels any variant reads; sets the shadow flag.
    unsigned ComputeMeshComponentsAndShadows();
    void ComputeSupportsShadows();
    void CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const;
    bool IsSupported(const Shader* shader) const;
    SubProgram* FindBestMatchingSubProgram(const ShaderKeywordSet& keywords) const;
    // The cached or newly chosen variant; result is always 0 (success).
    SubProgram* GetMatchingSubProgram(Shader* shader, const ShaderKeywordSet& keywords, int& result);

    int GetSubProgramCount() const { return static_cast<int>(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int index) const { return m_SubPrograms[index]; }
    const ShaderKeywordSet& GetKeywordSet(int index) const { return m_KeywordSets[index]; }
    int GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int id) { m_GpuProgramID = id; }
    ShaderType GetShaderType() const { return m_ShaderType; }
    bool GetSupportsShadows() const { return m_SupportsShadows; }
    size_t GetCachedKeywordSetCount() const { return m_MatchCache.size(); }

protected:
    ~Program() override;

private:
    struct KeywordHash
    {
        size_t operator()(uint64_t mask) const
        {
            mask ^= mask >> 33;
            mask *= 0xff51afd7ed558ccdull;
            mask ^= mask >> 33;
            return static_cast<size_t>(mask);
        }
    };

    dynamic_array<SubProgram*> m_SubPrograms{kMemDynamicArray};
    dynamic_array<ShaderKeywordSet> m_KeywordSets{kMemDynamicArray};
    // Keyed by the 64 keyword bits; the set with every bit on is the map's
    // empty marker and never enters it.
    google::dense_hash_map<uint64_t, SubProgram*, KeywordHash> m_MatchCache;
    int m_GpuProgramID = -1;
    ShaderType m_ShaderType;
    bool m_HasSubPrograms = false;
    bool m_RejectedSubProgram = false;
    bool m_SupportsShadows = false;
};
}  // namespace Facetry
