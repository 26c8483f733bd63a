// Passes: construction from the parse, light modes and options, support,
// vertex channels, applying, grab passes and the value hashes.
#include "External/facetry/Library/ShaderPass.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "External/MurmurHash/MurmurHash2.h"
#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProgram.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/SubProgram.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Facetry
{
// Builds passes from the parse, judges whether the device can run them, works out their vertex
// channels and sets them for drawing. A normal pass applies its state and programs and returns the
// channels to feed; a grab pass fills or reuses a screen texture, publishes it globally and
// returns null. Grab textures sit in one state shared between passes until ClearGrabPassFrameState
// or DidClearAllTempRenderTextures empties it. Two further functions reduce the values read by a
// pass or a property list to a 32-bit hash.
const char* const kPassLightModeTypeNames[kShaderPassTypeCount] = {
    "ALWAYS",      "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",  "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR"};

namespace
{
// Shared by the pass hash and the state block hash, so a change alters the results of both.
constexpr uint32_t kHashSeed = 0x9747B28C;

// Null until SetGrabPassServices is called; while it is null, applying a grab pass does nothing.
GrabPassServices* s_GrabPassServices = nullptr;

// The grabs of the camera being rendered.
struct GrabPassState
{
    GrabPassServices::GrabTexture defaultGrab = nullptr;
    // Keyed by the index of the texture's property name, so passes that name the same texture
    // share one entry.
    std::vector<std::pair<int, GrabPassServices::GrabTexture>> namedGrabs;
};
GrabPassState& GetGrabPassState()
{
    // Allocated once and not deleted, so a call made during static destruction still finds a live
    // object.
    static GrabPassState* state = new GrabPassState();
    return *state;
}

FastPropertyName GrabTextureProperty()
{
    static const CachedPropertyName name("_GrabTexture");
    return name;
}

void WarnUnsupported(const std::string& message)
{
    printf_console("WARNING: Shader ");
    printf_console("%s", message.c_str());
}

// Wraps an id that is already known, without going through the name's text.
FastPropertyName NameOf(int id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}

// The reset makes a second call return at once, so MainThreadCleanup followed by the destructor
// deletes only once. With no device left, the handle is just forgotten.
void DeleteCombiners(TextureCombinersHandle& combiners)
{
    if (!combiners.IsValid())
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTextureCombiners(combiners);
    combiners.Reset();
}
}  // namespace

void SetGrabPassServices(GrabPassServices* services) { s_GrabPassServices = services; }
GrabPassServices* GetGrabPassServices() { return s_GrabPassServices; }

// Replaces whatever the assignment held. Slots with a source in range are bound first, then the
// channels of the source mask are added without a target.
void FromParsedChannels(ChannelAssigns& channels, const ParserBindChannels& parsed)
{
    channels = ChannelAssigns();
    for (int slot = kVertexCompNone + 1; slot < kVertexCompCount; ++slot)
    {
        const int source = parsed.source[slot];
        // A source outside the channel range leaves its slot unbound.
        if (source >= 0 && source < kShaderChannelCount)
            channels.Bind(static_cast<ShaderChannel>(source), static_cast<VertexComponent>(slot));
    }
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // One bit per channel: a mask of 5 (binary 101) binds channels 0 and 2.
        if ((parsed.sourceMask & (1u << channel)) != 0)
            channels.Bind(static_cast<ShaderChannel>(channel), kVertexCompNone);
    }
    // Must follow the last Bind, since the result depends on the finished bindings.
    channels.RecalculateIsDirectlyWired();
}

Pass::Pass(PassType type) : m_PassType(type) {}

Pass::~Pass()
{
    DeleteCombiners(m_TextureCombiners);
    // The array stays null for a pass without texture stages, and delete[] accepts null.
    delete[] m_TextureBindings;
}

// The pass deletes itself with its last reference, so a caller must not touch it after giving up
// its own.
void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

void Pass::MainThreadCleanup()
{
    m_State.MainThreadCleanup();
    DeleteCombiners(m_TextureCombiners);
}

// Returns -1 for a tag the pass does not set; SetupPassOptions relies on that to choose its
// defaults.
int Pass::GetTag(int tagID) const
{
    ShaderTagMap::const_iterator found = m_Tags.find(tagID);
    return found != m_Tags.end() ? found->second : -1;
}

// State, programs and texture stages add their properties to the same two collections: the
// subshader's list and the pass's own set. The set counts the bytes of a repeated name once.
Pass* Pass::CreateFromParsedPass(const ParserPass& parsed, ShaderErrors& errors, dynamic_array<int>& subShaderProperties,
                                 Shader* shader)
{
    Pass* pass = new Pass(kPassNormal);
    pass->m_State.FromParsedShaderState(parsed.state, subShaderProperties, pass->m_PropertyNames);
    FromParsedChannels(pass->m_Channels, parsed.state.channels);
    pass->m_Tags = parsed.state.tags;
    pass->m_Name = parsed.state.name;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const ParserProgram* parsedProgram = parsed.programs[stage];
        if (parsedProgram == nullptr)
            continue;
        Program* program = Program::CreateFromParsedProgram(*parsedProgram, static_cast<ShaderType>(stage),
                                                            parsed.state.gpuProgramID, errors, pass->m_PropertyNames);
        // Mesh channels are gathered over the stages, and CollectPassChannels later adds them to
        // what the bindings ask for.
        pass->m_ProgramMeshChannels |= pass->m_State.SetProgram(static_cast<ShaderType>(stage), program, shader);
        // Gives up the local reference once the state has been handed the program.
        program->Release();
    }
    pass->m_TextureBindingCount = static_cast<int>(parsed.setTextures.size());
    if (pass->m_TextureBindingCount > 0)
        pass->m_TextureBindings = new TextureBinding[pass->m_TextureBindingCount];
    for (int i = 0; i < pass->m_TextureBindingCount; ++i)
    {
        const ParserSetTexture& stage = parsed.setTextures[i];
        TextureBinding& binding = pass->m_TextureBindings[i];
        binding.texName = NameOf(stage.textureName);
        AddPropertyToArray(subShaderProperties, pass->m_PropertyNames, binding.texName, 80);
        binding.matrixName = NameOf(stage.matrixName);
        AddPropertyToArray(subShaderProperties, pass->m_PropertyNames, binding.matrixName, 64);
        binding.combColor = stage.colorCombiner;
        binding.combAlpha = stage.alphaCombiner;
        // Only a stage with its own constant colour registers one; the vector may refer to
        // properties, which then count as read by this pass.
        if (stage.hasConstantColor)
        {
            binding.texColor = ConvertParserVecVal(stage.constantColor);
            binding.hasTexColor = true;
            AddVectorPropertyToArray(subShaderProperties, pass->m_PropertyNames, binding.texColor);
        }
    }
    return pass;
}

Pass* Pass::CreateFromParsedPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(kPassGrab);
    pass->m_Name = parsed.name;
    pass->m_Tags = parsed.tags;
    // Without a texture name m_GrabTextureName stays invalid, which ApplyGrabPass takes to mean
    // the unnamed grab.
    if (!parsed.textureName.empty())
        pass->m_GrabTextureName.Init(parsed.textureName.c_str());
    return pass;
}

// Packs the light mode into the upper 16 bits and the option flags into the lower ones. A
// LIGHTMODE of "ForwardBase" matches index 4, so with SOFTVEGETATION the result is (4 << 16) | 1 =
// 0x40001. Only the light mode is returned.
int Pass::SetupPassOptions()
{
    const int lightModeTag = GetShaderTagID("LIGHTMODE");
    const int requireOptionsTag = GetShaderTagID("REQUIREOPTIONS");
    // The default for a pass without the tag: lit passes count as vertex-lit, the others as always
    // drawn.
    int lightMode = m_State.GetLighting() ? kPassVertex : kPassAlways;
    const int lightModeValue = GetTag(lightModeTag);
    if (lightModeValue != -1)
    {
        const char* text = GetShaderTagName(lightModeValue);
        lightMode = -1;
        // The position in the name table is the light mode, so the table's order must match the
        // pass type enum. Case is ignored.
        for (int i = 0; i < kShaderPassTypeCount && lightMode == -1; ++i)
        {
            if (StrICmp(text, kPassLightModeTypeNames[i]) == 0)
                lightMode = i;
        }
        if (lightMode == -1)
        {
            ErrorString(std::string("Invalid lightMode: ") + text);
            // An unknown name is reported, and the pass then goes on as an always-drawn one.
            lightMode = kPassAlways;
        }
    }
    uint32_t options = 0;
    const int requireOptions = GetTag(requireOptionsTag);
    if (requireOptions != -1)
    {
        // Raised to upper case on a copy, so the search below ignores case. It looks for a
        // substring, so the option may stand among others in the tag.
        std::string upper = GetShaderTagName(requireOptions);
        for (char& c : upper)
        {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        if (upper.find("SOFTVEGETATION") != std::string::npos)
            options |= 1;
    }
    m_Options = options | (static_cast<uint32_t>(lightMode) << 16);
    return lightMode;
}

// Besides answering, this creates the texture combiners that ApplyPass later sets, so a successful
// call with a device leaves the pass ready for fixed-function stages.
bool Pass::IsPassSupported(const PropertySheet* sheet)
{
    if (m_PassType == kPassUse)
        return false;
    if (m_PassType == kPassGrab)
        return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.npotRenderTextureSupport >= 1 && gGraphicsCaps.hasGrabPass;
    // Without fixed function nothing can stand in for an absent stage, so both the vertex and the
    // fragment program are required.
    if (!gGraphicsCaps.hasFixedFunction &&
        (m_State.GetProgram(kShaderVertex) == nullptr || m_State.GetProgram(kShaderFragment) == nullptr))
    {
        WarnUnsupported(Format("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                               g_LastParsedShaderName.c_str(), m_Name.c_str()));
        return false;
    }
    if (!m_State.IsShaderStateSupported())
    {
        WarnUnsupported(Format("Unsupported: '%s' - Pass '%s' shader state not supported\n",
                               g_LastParsedShaderName.c_str(), m_Name.c_str()));
        return false;
    }
    // Combiners are the device's; without one they cannot be judged here.
    GfxDevice* device = GetUncheckedGfxDevice();
    // Combiners made by an earlier call are kept, so repeated checks do not create them again.
    if (m_TextureCombiners.IsValid() || device == nullptr)
        return true;
    // Tells the combiners whether a vertex colour can reach them: from lighting, a vertex program,
    // a bound colour channel or colour material.
    const bool vertexColorOrLighting = m_State.GetLighting() || m_State.GetProgram(kShaderVertex) != nullptr ||
                                       m_Channels.GetSourceForTarget(kVertexCompColor) != kShaderChannelNone ||
                                       m_State.GetColorMaterial() != 0;
    m_TextureCombiners = device->CreateTextureCombiners(m_TextureBindingCount, m_TextureBindings, sheet,
                                                        vertexColorOrLighting, m_State.GetSeparateSpecular());
    if (!m_TextureCombiners.IsValid())
    {
        WarnUnsupported(Format("Unsupported: '%s' - Invalid texture combiner\n", g_LastParsedShaderName.c_str()));
        return false;
    }
    return true;
}

// Used when the shader bound no channels itself: positions are bound in any case, normals for
// lighting, colours for colour material, and per texture stage whatever its texgen mode needs.
void Pass::BuildDefaultChannels(const PropertySheet* sheet)
{
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.GetLighting())
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.GetColorMaterial() != 0)
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (int i = 0; i < m_TextureBindingCount; ++i)
    {
        TextureDimension dimension;
        TexGenMode texGen;
        shaderprops::GetTexEnvInfo(sheet, m_TextureBindings[i].texName, dimension, texGen);
        BindTexGenChannel(m_Channels, texGen, i);
    }
    const Program* fragment = m_State.GetProgram(kShaderFragment);
    // A fragment program without a vertex program gets its inputs from fixed function, so the
    // channels it reads must be added here.
    if (fragment != nullptr && m_State.GetProgram(kShaderVertex) == nullptr)
        fragment->CollectFragmentChannels(m_Channels, sheet);
}

// Turns the pass's bindings into the ones used for drawing and returns a mask of the mesh channels
// needed. It edits m_Channels in place, so the result depends on the sheet passed in.
unsigned Pass::CollectPassChannels(const PropertySheet* sheet)
{
    if (m_Channels.GetTargetMap() != 0)
    {
        if (m_State.GetProgram(kShaderVertex) != nullptr)
            m_Channels.Unbind(kVertexCompTexCoord);
        else
        {
            // Read before the unbind below, which would lose the source. The generic texture
            // coordinate is spread over the numbered ones: with three stages of which the second
            // has a texgen mode, slots 0 and 2 get it.
            const ShaderChannel generic = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
            if (generic != kShaderChannelNone)
            {
                for (int i = 0; i < m_TextureBindingCount; ++i)
                {
                    const TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(m_TextureBindings[i].texName) : nullptr;
                    // A stage that generates its coordinates needs none from the mesh, and the
                    // slot number must not run past the eighth coordinate.
                    if (env != nullptr && env->GetTexGen() == kTexGenNone &&
                        kVertexCompTexCoord0 + i <= kVertexCompTexCoord7)
                        m_Channels.Bind(generic, static_cast<VertexComponent>(kVertexCompTexCoord0 + i));
                }
                m_Channels.Unbind(kVertexCompTexCoord);
            }
            m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        }
    }
    else
        BuildDefaultChannels(sheet);
    // Joins the channels bound for the pass with those its programs read directly.
    return m_Channels.GetSourceMap() | m_ProgramMeshChannels;
}

// Null means there is nothing to draw with this pass, which is the case for use passes and grab
// passes.
const ChannelAssigns* Pass::ApplyPass(uint32_t stateKey, const PropertySheet* sheet, Shader* shader)
{
    // Held draws go out under their own passes before this one is set.
    FlushDeferredDraws();
    if (m_PassType == kPassUse)
        return nullptr;
    if (m_PassType == kPassGrab)
        return ApplyGrabPass();
    const ChannelAssigns* channels = m_State.ApplyShaderState(stateKey, sheet, shader);
    GfxDevice& device = GetGfxDevice();
    // Combiners belong to the fixed-function fragment stage, so they are set only when no fragment
    // program is active.
    if (!device.IsShaderActive(kShaderFragment))
        device.SetTextureCombiners(m_TextureCombiners, sheet);
    // Channels chosen by the applied state win; otherwise the pass's own are used.
    return channels != nullptr ? channels : &m_Channels;
}

const ChannelAssigns* Pass::ApplyGrabPass()
{
    GrabPassServices* services = s_GrabPassServices;
    GrabPassServices::CameraInfo camera;
    if (services == nullptr || !services->GetCurrentCamera(camera))
        return nullptr;
    // Formats of temporary render textures: 9 half-float (HDR), 7 the default.
    const int format = camera.hdr ? 9 : 7;
    // Rounds to the nearest whole size, 639.5 to 640. Zero, negative, huge and NaN sizes give 0,
    // which also keeps the cast to int within range.
    const auto round = [](float size) { return size > 0.0f && size < 1e9f ? static_cast<int>(size + 0.5f) : 0; };
    const int width = camera.hasActiveRenderTexture ? camera.renderTextureWidth : round(camera.rectWidth);
    const int height = camera.hasActiveRenderTexture ? camera.renderTextureHeight : round(camera.rectHeight);
    GrabPassState& state = GetGrabPassState();
    GrabPassServices::GrabTexture texture = nullptr;
    bool fill = true;
    if (!m_GrabTextureName.IsValid())
    {
        // An unnamed grab takes new pixels for each pass, so the previous buffer goes back before
        // another is requested.
        if (state.defaultGrab != nullptr)
            services->ReleaseTempBuffer(state.defaultGrab);
        state.defaultGrab = services->GetTempBuffer(width, height, format);
        texture = state.defaultGrab;
    }
    else
    {
        std::vector<std::pair<int, GrabPassServices::GrabTexture>>::iterator found =
            std::find_if(state.namedGrabs.begin(), state.namedGrabs.end(),
                         [&](const std::pair<int, GrabPassServices::GrabTexture>& grab) {
                             return grab.first == m_GrabTextureName.index;
                         });
        if (found != state.namedGrabs.end() && found->second != nullptr)
        {
            // The first pass to use a name has already copied the pixels; later ones share that
            // texture until the state is cleared.
            texture = found->second;
            fill = false;
        }
        else
        {
            texture = services->GetTempBuffer(width, height, format);
            if (found == state.namedGrabs.end())
                state.namedGrabs.emplace_back(m_GrabTextureName.index, texture);
            else
            {
                found->second = texture;
                fill = false;
            }
        }
    }
    // No buffer could be had, so nothing is copied or published.
    if (texture == nullptr)
        return nullptr;
    if (fill)
        services->GrabPixels(texture, camera.viewport);
    TexEnv* env =
        services->PublishAsGlobalTexture(texture, m_GrabTextureName.IsValid() ? m_GrabTextureName : GrabTextureProperty());
    if (env != nullptr)
    {
        const GfxDevice& device = GetGfxDevice();
        // Flips y where texture rows run the other way: clip y of 1 maps to 0.5 + 0.5 = 1 with the
        // positive factor and to -0.5 + 0.5 = 0 with the negative one.
        const float y = (device.GetInvertProjectionMatrix() || device.UsesOpenGLTextureCoords()) ? 0.5f : -0.5f;
        Matrix4x4f bias;
        bias.SetIdentity();
        // Scale and shift by one half turn the clip range -1 to 1 into the texture range 0 to 1; x
        // = -1 gives 0 and x = 1 gives 1.
        bias.Get(0, 0) = 0.5f;
        bias.Get(0, 3) = 0.5f;
        bias.Get(1, 1) = y;
        bias.Get(1, 3) = 0.5f;
        bias.Get(2, 2) = 0.5f;
        bias.Get(2, 3) = 0.5f;
        Matrix4x4f matrix;
        // The bias is the left factor, so it acts on positions that are already projected.
        MultiplyMatrices4x4_NEON(bias.GetPtr(), camera.projection.GetPtr(), matrix.GetPtr());
        env->SetTextureMatrix(matrix);
        // Eye-linear texgen feeds eye-space positions through the matrix set above, so the texture
        // lines up with the screen.
        env->SetTexGen(kTexGenEyeLinear);
    }
    return nullptr;
}

// Hands the buffers back and forgets them, so the next use of a name grabs again. With no services
// set, the pointers are only dropped.
void ClearGrabPassFrameState()
{
    GrabPassState& state = GetGrabPassState();
    if (s_GrabPassServices != nullptr)
    {
        if (state.defaultGrab != nullptr)
            s_GrabPassServices->ReleaseTempBuffer(state.defaultGrab);
        for (const std::pair<int, GrabPassServices::GrabTexture>& grab : state.namedGrabs)
        {
            if (grab.second != nullptr)
                s_GrabPassServices->ReleaseTempBuffer(grab.second);
        }
    }
    state.defaultGrab = nullptr;
    state.namedGrabs.clear();
}

// Drops the pointers without releasing them, for when the temporary textures have already been
// cleared elsewhere.
void DidClearAllTempRenderTextures()
{
    GrabPassState& state = GetGrabPassState();
    state.defaultGrab = nullptr;
    state.namedGrabs.clear();
}

int GetGrabPassTextureCount()
{
    const GrabPassState& state = GetGrabPassState();
    return (state.defaultGrab != nullptr ? 1 : 0) + static_cast<int>(state.namedGrabs.size());
}

// Hashes a block made of the pass's identity, the keyword words and the values each chosen
// subprogram reads from the sheet. The identity comes from the object's address, so results mean
// something only within one run.
uint32_t Pass::ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* sheet, Shader* shader) const
{
    SubProgram* chosen[kShaderTypeCount] = {};
    // The header is 4 bytes of identity and 8 of keywords. Stages with 64 and 32 bytes of values
    // would make 12 + 64 + 32 = 108.
    size_t size = 12;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = m_State.GetProgram(static_cast<ShaderType>(stage));
        if (program == nullptr)
            continue;
        int result = 0;
        chosen[stage] = program->GetMatchingSubProgram(shader, g_ShaderKeywords, result);
        if (chosen[stage] != nullptr)
            size += chosen[stage]->GetParams(0).GetValuesSize();
    }
    unsigned char stackBuffer[2048];
    // Blocks of up to 2048 bytes stay on the stack; larger ones are allocated and must be freed
    // below.
    unsigned char* buffer = size <= sizeof(stackBuffer)
                                ? stackBuffer
                                : static_cast<unsigned char*>(VX_MALLOC_ALIGNED(kMemTempAlloc, size, 16));
    // The hash covers the whole block, so bytes that PrepareValues leaves unwritten must not hold
    // stack or heap leftovers.
    std::memset(buffer, 0, size);
    const uint32_t identity = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
    std::memcpy(buffer, &identity, 4);
    std::memcpy(buffer + 4, keywords.words, 8);
    unsigned char* cursor = buffer + 12;
    for (SubProgram* sub : chosen)
    {
        // Each call returns where the next stage's values begin, in the same stage order in which
        // the sizes were added up.
        if (sub != nullptr)
            cursor = sub->GetParams(0).PrepareValues(sheet, cursor, buffer, nullptr, nullptr);
    }
    const uint32_t hash = MurmurHash2A(buffer, size, kHashSeed);
    if (buffer != stackBuffer)
        VX_FREE(kMemTempAlloc, buffer);
    return hash;
}

// Only the values are hashed, in list order, so the same properties in another order can give
// another result. An empty list gives 0.
uint32_t ComputeStateBlockValuesHash(const dynamic_array<int>& properties, const PropertySheet* sheet)
{
    if (properties.empty())
        return 0;
    std::vector<float> values(properties.size());
    for (size_t i = 0; i < properties.size(); ++i)
    {
        shaderprops::PropertyLocation location;
        values[i] = *shaderprops::GetFloat(sheet, NameOf(properties[i]), location);
    }
    return MurmurHash2A(values.data(), values.size() * sizeof(float), kHashSeed);
}
}  // namespace Facetry
