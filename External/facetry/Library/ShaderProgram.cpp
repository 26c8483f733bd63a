// Program variants: building them from the parse, keeping the usable ones,
// and choosing the best fit for a keyword set.
#include "External/facetry/Library/ShaderProgram.h"

#include <bit>
#include <climits>
#include <map>
#include <vector>

#include "External/facetry/Library/ShaderErrors.h"
#include "External/facetry/Library/ShaderProps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace Facetry
{
namespace
{
// Every keyword bit on. A dense_hash_map must give up one key value to mark its empty buckets, and
// that key may never be inserted, so the cache code has to turn this mask away before it touches
// the map.
constexpr uint64_t kAllKeywords = ~uint64_t(0);

// Through the device when there is one (it may keep per-program data).
void DestroySubProgram(SubProgram* sub)
{
    // The device is asked for unchecked because variants can be built and freed with no device at
    // all; plain delete serves that case.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DestroySubProgram(sub);
    else
        delete sub;
}
}  // namespace

Program::Program(int capacity, ShaderType type) : m_ShaderType(type)
{
    m_SubPrograms.reserve(capacity);
    m_KeywordSets.reserve(capacity);
    // The map needs its empty key before the first find or insert, so it is set here and not on
    // first use.
    m_MatchCache.set_empty_key(kAllKeywords);
}

// The program owns its variants. The match cache holds only borrowed pointers to the same objects,
// so nothing is freed through it.
Program::~Program()
{
    for (SubProgram* sub : m_SubPrograms)
        DestroySubProgram(sub);
}

// Works in two steps: the first groups the built variants by keyword mask and splits each group by
// whether the GPU program is supported, the second keeps one side of each group and frees the
// other. A group is registered before its variants are tested, so a set whose variants are all
// skipped stays as an empty group and adds nothing.
Program* Program::CreateFromParsedProgram(const ParserProgram& parsed, ShaderType type, int gpuProgramID,
                                          ShaderErrors& errors, PropertyNamesSet& names)
{
    static const int shadowsNative = keywords::Create("SHADOWS_NATIVE");
    struct SortedSubPrograms
    {
        std::vector<SubProgram*> unsupported;
        std::vector<SubProgram*> supported;
    };
    // Maps a mask to its index in sets and sorted, which must grow together. The map itself orders
    // by mask, so the vectors are what keep first appearance: masks 4, 1, 4 give group 0 for mask
    // 4 with two variants and group 1 for mask 1.
    std::map<uint64_t, int> setIndex;
    std::vector<ShaderKeywordSet> sets;
    std::vector<SortedSubPrograms> sorted;
    const int renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    for (const ParserSubProgram* parsedSub : parsed.subPrograms)
    {
        std::map<uint64_t, int>::iterator found = setIndex.find(parsedSub->keywords.GetMask());
        if (found == setIndex.end())
        {
            found = setIndex.emplace(parsedSub->keywords.GetMask(), static_cast<int>(sets.size())).first;
            sets.push_back(parsedSub->keywords);
            sorted.emplace_back();
        }
        // Native shadow variants are dropped before they are built when a real renderer lacks
        // native shadow maps; the null renderer keeps them.
        if (parsedSub->keywords.IsEnabled(shadowsNative) && renderer != kGfxRendererNull &&
            !gGraphicsCaps.hasNativeShadowMap)
            continue;
        // Without a device (tools, a player that draws nothing) every text is
        // kept unbuilt, as the null renderer keeps them.
        if (IsGfxDevice() && !CheckGpuProgramUsable(parsedSub->source.c_str()))
            continue;
        SubProgram* sub = SubProgram::CreateFromParsedSubProgram(*parsedSub, errors, names);
        const bool supported = sub->GetGpuProgram() != nullptr && sub->GetGpuProgram()->IsSupported();
        (supported ? sorted[found->second].supported : sorted[found->second].unsupported).push_back(sub);
    }
    std::vector<std::pair<SubProgram*, ShaderKeywordSet>> chosen;
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        // Falling back to the unsupported side matters: on a real renderer AddSubProgram destroys
        // those variants and records the rejection, so a single keyword set with no supported
        // variant makes IsSupported false for the whole program. Without a device they are kept.
        const bool useSupported = !sorted[i].supported.empty();
        for (SubProgram* sub : useSupported ? sorted[i].supported : sorted[i].unsupported)
            chosen.emplace_back(sub, sets[i]);
        // The variants not chosen are never used: freed here rather than kept.
        for (SubProgram* sub : useSupported ? sorted[i].unsupported : sorted[i].supported)
            DestroySubProgram(sub);
    }
    Program* program = new Program(static_cast<int>(chosen.size()), type);
    program->SetGpuProgramID(gpuProgramID);
    for (const std::pair<SubProgram*, ShaderKeywordSet>& entry : chosen)
        program->AddSubProgram(entry.first, entry.second);
    return program;
}

// Takes over the sub-program, which may already be destroyed on return. Add every variant before
// the first GetMatchingSubProgram call, since a choice already cached is not compared with later
// additions.
void Program::AddSubProgram(SubProgram* subProgram, const ShaderKeywordSet& keywords)
{
    if (subProgram == nullptr)
        return;
    // Set even if the variant is rejected below; IsSupported reads this flag together with the
    // rejection flag, not the array size.
    m_HasSubPrograms = true;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    const bool nullRenderer = !IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull;
    if ((gpuProgram != nullptr && gpuProgram->IsSupported()) || nullRenderer)
    {
        // The two arrays are parallel: index i in one describes index i in the other, so they must
        // change together.
        m_SubPrograms.push_back(subProgram);
        m_KeywordSets.push_back(keywords);
        return;
    }
    m_RejectedSubProgram = true;
    DestroySubProgram(subProgram);
}

// Starts again from false on each call, so it can be rerun after variants are added; one variant
// with any of the three keywords is enough.
void Program::ComputeSupportsShadows()
{
    static const int depth = keywords::Create("SHADOWS_DEPTH");
    static const int cube = keywords::Create("SHADOWS_CUBE");
    static const int screen = keywords::Create("SHADOWS_SCREEN");
    m_SupportsShadows = false;
    for (const ShaderKeywordSet& set : m_KeywordSets)
    {
        if (set.IsEnabled(depth) || set.IsEnabled(cube) || set.IsEnabled(screen))
            m_SupportsShadows = true;
    }
}

// The result is a bit mask, the union over all variants: source maps 1 and 4 give 5. The mesh data
// then suffices whichever variant the keywords select.
unsigned Program::ComputeMeshComponentsAndShadows()
{
    ComputeSupportsShadows();
    unsigned channels = 0;
    for (const SubProgram* sub : m_SubPrograms)
        channels |= sub->GetChannels().GetSourceMap();
    return channels;
}

void Program::CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* sheet) const
{
    for (const SubProgram* sub : m_SubPrograms)
        sub->CollectFragmentChannels(channels, sheet);
}

// A program without variants still counts as supported if it has a GPU program ID; a rejected
// variant overrules both.
bool Program::IsSupported(const Shader*) const
{
    return (m_HasSubPrograms || m_GpuProgramID != -1) && !m_RejectedSubProgram;
}

// With A and B wanted, a variant for A scores 1, one for A, B and C scores 2 - 16 = -14 and one
// without keywords scores 0, so A wins. Null comes back only if there are no variants.
SubProgram* Program::FindBestMatchingSubProgram(const ShaderKeywordSet& keywords) const
{
    const uint64_t wanted = keywords.GetMask();
    SubProgram* best = nullptr;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        const uint64_t have = m_KeywordSets[i].GetMask();
        const int matches = std::popcount(wanted & have);
        const int extras = std::popcount(have & ~wanted);
        const int score = matches - 16 * extras;
        // The strict comparison lets the earlier variant win a tie, so the order of the
        // AddSubProgram calls affects the choice.
        if (best == nullptr || score > bestScore)
        {
            best = m_SubPrograms[i];
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::GetMatchingSubProgram(Shader*, const ShaderKeywordSet& keywords, int& result)
{
    result = 0;
    if (m_GpuProgramID == -1 && m_SubPrograms.empty())
        return nullptr;
    const uint64_t mask = keywords.GetMask();
    // The set with every keyword is the cache's empty marker: answered
    // without the cache.
    if (mask == kAllKeywords)
        return FindBestMatchingSubProgram(keywords);
    google::dense_hash_map<uint64_t, SubProgram*, KeywordHash>::const_iterator cached = m_MatchCache.find(mask);
    if (cached != m_MatchCache.end())
        return cached->second;
    SubProgram* best = FindBestMatchingSubProgram(keywords);
    // A null choice, possible when there is an ID but no variant, is cached like any other; the
    // lookup above therefore tests the iterator and not the pointer.
    m_MatchCache.insert(std::make_pair(mask, best));
    return best;
}
}  // namespace Facetry
