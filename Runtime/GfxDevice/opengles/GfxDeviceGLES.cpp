// The shared part of the OpenGL ES devices.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "External/facetry/Library/SubProgram.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/FfpStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
Vector4f ToVector(const float* values)
{
    return Vector4f(values[0], values[1], values[2], values[3]);
}

// Gives a * b for column vectors, so the right-hand matrix is applied first: projection * view, or
// view * world, as the callers below pass them. The product goes into a fresh matrix, so an
// argument may be the very matrix the caller then assigns the result to.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4_NEON(a.GetPtr(), b.GetPtr(), out.GetPtr());
    return out;
}

// Matrices are stored column by column, so element (row, column) sits at column * 4 + row. The
// loops reach indices 0-2, 4-6 and 8-10; the translation in 12-14 and the bottom row in 3, 7, 11
// and 15 keep their values.
void ScaleUpper3x3(Matrix4x4f& m, float scale)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m[column * 4 + row] *= scale;
}

// A 4x4 matrix of a program: a plain uniform, or a member of one of the
// program's uniform blocks (written into the device's buffer for it).
void UploadUniformMatrix4(const BuiltinShaderParamIndices::MatrixParamData& param,
                          const std::vector<GpuProgramParameters::ConstantBuffer>* buffers,
                          ConstantBuffersGLES& constantBuffers, UniformCacheGLES* cache, const Matrix4x4f& matrix)
{
    // A cbID of -1 marks a plain uniform. It goes through the uniform cache of the program being
    // drawn, so the cache passed in has to belong to the same program as the location.
    if (param.cbID == -1)
    {
        CachedUniformMatrix4(cache, param.location, matrix.GetPtr());
        return;
    }
    if (buffers == nullptr)
        return;
    for (const GpuProgramParameters::ConstantBuffer& buffer : *buffers)
    {
        // Blocks are matched by name index. If none matches, the loop ends and nothing is
        // uploaded.
        if (buffer.m_Name.index != param.cbID)
            continue;
        // A negative index means there is no buffer to write to, and the matrix is skipped.
        // Otherwise 64 bytes, sixteen floats, are stored in the device's copy of the block; on ES
        // 3, BeforeDrawCall passes such writes on with UpdateBuffers once all values are in.
        const int index = constantBuffers.FindAndBindCB(param.cbID, buffer.m_BindIndex, buffer.m_Size);
        if (index >= 0)
            constantBuffers.SetCBConstant(index, param.location, matrix.GetPtr(), 64);
        return;
    }
}
} // namespace

// The immediate vertex stride is cut to the texture coordinates this device uses: the offset of
// texCoords plus 12 bytes for each set, so 8 sets add 96 bytes and 1 set adds 12. ImmediateVertex
// copies just that many leading bytes of the current vertex, which works as long as texCoords
// stays the last member that has to reach the GPU.
GfxDeviceGLES::GfxDeviceGLES(DeviceStateGLES& state, bool es3, int immediateTexCoords)
    : m_State(state), m_ES3(es3), m_FfpPrograms(es3 ? 300 : 200), m_ImmediateTexCoords(immediateTexCoords),
      m_ImmediateStride(offsetof(ImmediateVertexGLES, texCoords) + sizeof(float) * 3 * immediateTexCoords)
{
    // The global pointer gives code outside the class access to this device's state. It refers to
    // the state passed in by the caller, which therefore has to outlive the device.
    g_DeviceStateGLES = &m_State;
    std::memset(&m_ImmediateCurrent, 0, sizeof(m_ImmediateCurrent));
    m_IsThreadable = true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // The pointer is cleared only if it still refers to this device's state. When another device
    // has been constructed in the meantime, its registration survives the destruction of this one.
    if (g_DeviceStateGLES == &m_State)
        g_DeviceStateGLES = nullptr;
}

// Has to run with a current GL context, because InvalidateState at the end issues GL calls.
// OnCreate comes first, and the flags are set after it so that they hold whatever the base class
// chose.
void GfxDeviceGLES::InitializeCommon()
{
    GfxDevice::OnCreate();
    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    InvalidateState();
}

// --- state and clear ---

void GfxDeviceGLES::InvalidateState()
{
    // Impossible fog values: colours and distances of -1 and the unknown mode cannot be mistaken
    // for parameters that were really set.
    m_FogParams.mode = kFogUnknown;
    for (float& component : m_FogParams.color)
        component = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;

    m_State.Invalidate();
    // Programs remember the uniform values last sent to them. Without forgetting these, an upload
    // of an unchanged value could be skipped although the context no longer holds it.
    ForgetAllUniformCaches();
    gles::ApplyBackfaceMode(m_State);
    m_ImmediateVertices.clear();
    std::memset(&m_ImmediateCurrent, 0, sizeof(m_ImmediateCurrent));
    InvalidateDeviceState();
    // With the dirty bits set, the model-view matrix is recomputed at the next draw or GetMatrix
    // call instead of being taken from before the invalidation.
    m_State.matrixDirty = DeviceStateGLES::kWorldDirty | DeviceStateGLES::kViewDirty | DeviceStateGLES::kProjDirty;

    // The depth state is recorded as test off and writes off, and the three GL calls below put the
    // context in exactly that state. SetDepthState sends only differences from the recorded state,
    // so record and calls have to be changed together.
    GfxDepthState depth = {};
    depth.depthWrite = false;
    depth.depthFunc = kFuncDisabled;
    m_State.currentDepthState = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(depth));
    gGL.glDepthFunc(GL_NEVER);
    gGL.glDisable(GL_DEPTH_TEST);
    gGL.glDepthMask(GL_FALSE);

    // Neutral defaults for the fixed-function parameters: material and colour are one, while alpha
    // reference, fog and the eight texture environment colours are zero. BeforeDrawCall writes the
    // material values only when lighting is on and the fog values only when fog is on, so
    // otherwise these defaults remain.
    const Vector4f one(1.0f, 1.0f, 1.0f, 1.0f), zero(0.0f, 0.0f, 0.0f, 0.0f);
    for (int param : {kShaderVecFFMatEmission, kShaderVecFFMatAmbient, kShaderVecFFMatDiffuse, kShaderVecFFMatSpecular,
                      kShaderVecFFMatShininess, kShaderVecFFColor})
        m_BuiltinParamValues->SetVectorParam(param, one);
    for (int param : {kShaderVecFFAlphaTestRef, kShaderVecFFFogColor, kShaderVecFFFogParams})
        m_BuiltinParamValues->SetVectorParam(param, zero);
    for (int unit = 0; unit < 8; ++unit)
        m_BuiltinParamValues->SetVectorParam(kShaderVecFFTextureEnvColor0 + unit, zero);
}

// Clears the requested buffers. GL applies the colour, depth and stencil write masks to glClear as
// well, so each requested buffer first has its mask opened, and the state cache is adjusted to
// match what was changed.
void GfxDeviceGLES::Clear(uint32_t clearFlags, const float* color, float depth, int stencil)
{
    // Draws still queued belong before the clear, so they are issued first; otherwise they would
    // land on top of the cleared image.
    FlushDeferredDraws();
    PrepareForClear();
    GLbitfield bits = 0;
    // Without a colour attachment to clear, the colour part is dropped and the depth and stencil
    // parts still run.
    if ((clearFlags & kGfxClearColor) && ActiveTargetHasColorForClear())
    {
        // Opening the mask makes the current blend state stale, as its write mask is no longer in
        // effect. Setting it to null stops SetBlendState from taking its early exit when the same
        // state is requested again.
        if (m_State.colorWriteMask != 15)
        {
            gGL.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorWriteMask = 15;
            m_State.currentBlendState = nullptr;
        }
        gGL.glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // The depth mask must be on for the clear to reach the depth buffer. The matching state,
        // writes on and test off, is recorded as current, so the next SetDepthState works out its
        // differences from what GL now has.
        GfxDepthState state = {};
        state.depthWrite = true;
        state.depthFunc = kFuncDisabled;
        m_State.currentDepthState = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(state));
        gGL.glDepthFunc(GL_NEVER);
        gGL.glDisable(GL_DEPTH_TEST);
        gGL.glDepthMask(GL_TRUE);
        gGL.glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        // No stencil state is current after this, and the reference of -1 marks the old one as
        // void, so the next non-null state is sent in full. The write mask of 255 lets the clear
        // reach all eight bits of a usual stencil buffer.
        m_State.currentStencilState = nullptr;
        m_State.stencilRefValue = -1;
        gGL.glDisable(GL_STENCIL_TEST);
        gGL.glStencilMask(255);
        gGL.glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gGL.glClear(bits);
}

// Returns one record per distinct description: an equal description finds the existing record
// instead of adding another. SetBlendState depends on this when it compares states by address.
DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    auto found = m_State.blendStates.find(state);
    if (found != m_State.blendStates.end())
        return &found->second;
    DeviceBlendState record;
    record.sourceState = state;
    return &m_State.blendStates.emplace(state, record).first->second;
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    auto found = m_State.depthStates.find(state);
    if (found != m_State.depthStates.end())
        return &found->second;
    DeviceDepthStateGLES record;
    record.sourceState = state;
    // The GL comparison function is looked up once, at creation. The index is clamped to the
    // table, so an out-of-range value takes the nearest end entry instead of reading past the
    // array.
    record.depthFunc = CompareFunctionTable()[std::clamp(state.depthFunc, 0, kFuncCount - 1)];
    return &m_State.depthStates.emplace(state, record).first->second;
}

// Translates both faces' comparison functions and operations once per distinct description, so
// SetStencilState can pass them to GL without any lookup. Out-of-range values are clamped to the
// ends of the tables.
DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    auto found = m_State.stencilStates.find(state);
    if (found != m_State.stencilStates.end())
        return &found->second;
    const GLenum* functions = CompareFunctionTable();
    const auto op = [](int value) { return kStencilOpGLES[std::clamp(value, 0, kStencilOpCount - 1)]; };
    const auto func = [functions](int value) { return functions[std::clamp(value, 0, kFuncCount - 1)]; };
    DeviceStencilStateGLES record;
    record.sourceState = state;
    record.stencilFuncFront = func(state.stencilFuncFront);
    record.stencilFailOpFront = op(state.stencilFailOpFront);
    record.stencilZFailOpFront = op(state.stencilZFailOpFront);
    record.stencilPassOpFront = op(state.stencilPassOpFront);
    record.stencilFuncBack = func(state.stencilFuncBack);
    record.stencilFailOpBack = op(state.stencilFailOpBack);
    record.stencilZFailOpBack = op(state.stencilZFailOpBack);
    record.stencilPassOpBack = op(state.stencilPassOpBack);
    return &m_State.stencilStates.emplace(state, record).first->second;
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    auto found = m_State.rasterStates.find(state);
    if (found != m_State.rasterStates.end())
        return &found->second;
    DeviceRasterState record;
    record.sourceState = state;
    return &m_State.rasterStates.emplace(state, record).first->second;
}

// Sends only the differences between the requested blend state and the values cached in m_State.
// The alpha reference is part of the early-exit test because the same state may be requested with
// a different reference.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == m_State.currentBlendState && alphaRef == m_State.alphaValue)
        return;
    // A null state is remembered as current, but leaves GL and the cached values as they are.
    m_State.currentBlendState = state;
    if (state == nullptr)
        return;
    const GfxBlendState& desc = state->sourceState;
    const auto factor = [](int value) { return static_cast<int>(kBlendModeGLES[std::clamp(value, 0, kBlendCount - 1)]); };
    const auto equation = [](int value) { return static_cast<int>(kBlendOpGLES[std::clamp(value, 0, kBlendOpCount - 1)]); };
    const int src = factor(desc.srcBlend), dst = factor(desc.dstBlend);
    const int srcAlpha = factor(desc.srcBlendAlpha), dstAlpha = factor(desc.dstBlendAlpha);
    const int op = equation(desc.blendOp), opAlpha = equation(desc.blendOpAlpha);
    // One times source plus zero times destination just replaces the target, so GL blending can be
    // turned off. This needs to hold for colour and alpha alike; a separate alpha factor keeps
    // blending on.
    const bool noBlending = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                            desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero;

    // The device may alter the mask, depending on whether blending is in use, so the adjusted mask
    // is what gets compared and cached.
    const int mask = AdjustColorWriteMask(desc.renderTargetWriteMask, !noBlending);
    if (mask != m_State.colorWriteMask)
    {
        // Bit 8 is red, 4 green, 2 blue and 1 alpha. A mask of 14 therefore writes the colour and
        // leaves alpha alone, and 15 writes everything.
        gGL.glColorMask((mask & 8) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE,
                        (mask & 1) ? GL_TRUE : GL_FALSE);
        m_State.colorWriteMask = mask;
    }

    if (noBlending)
    {
        if (m_State.blending != 0)
        {
            gGL.glDisable(GL_BLEND);
            m_State.blending = 0;
        }
    }
    else
    {
        // Factors and equations are touched only while blending is on. After a stretch without
        // blending the cached values still describe GL, so returning to the earlier blend state
        // costs a single glEnable.
        if (src != m_State.srcBlend || dst != m_State.destBlend || srcAlpha != m_State.srcBlendAlpha ||
            dstAlpha != m_State.destBlendAlpha)
        {
            gGL.glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
            m_State.srcBlend = src;
            m_State.destBlend = dst;
            m_State.srcBlendAlpha = srcAlpha;
            m_State.destBlendAlpha = dstAlpha;
        }
        if (op != m_State.blendOp || opAlpha != m_State.blendOpAlpha)
        {
            const bool minMax = op == GL_MIN || op == GL_MAX || opAlpha == GL_MIN || opAlpha == GL_MAX;
            // Where min and max equations depend on a capability that is absent, the previous
            // equation stays in GL. The cache is left alone too, so it keeps describing the
            // equation really in force.
            if (!(minMax && BlendEquationNeedsMinMaxCap() && !gGraphicsCaps.hasBlendMinMax))
            {
                gGL.glBlendEquationSeparate(op, opAlpha);
                m_State.blendOp = op;
                m_State.blendOpAlpha = opAlpha;
            }
        }
        if (m_State.blending != 1)
        {
            gGL.glEnable(GL_BLEND);
            m_State.blending = 1;
        }
    }

    // On devices with this rule and the unreliable near-zero test, a "greater than" test with a
    // reference of up to 0.01 is turned off. A reference of 0.005 drops the test, while 0.5 keeps
    // it.
    int alphaFunc = desc.alphaTest;
    if (AlphaTestNearZeroRule() && alphaFunc == kFuncGreater && alphaRef <= 0.01f &&
        gGraphicsCaps.gles.alphaTestNearZeroUnreliable)
        alphaFunc = kFuncDisabled;
    if (gGraphicsCaps.gles.hasAlphaTestQCOM && (alphaFunc != m_State.alphaFunc || alphaRef != m_State.alphaValue))
    {
        if (alphaFunc != kFuncDisabled)
        {
            gGL.glAlphaFuncQCOM(CompareFunctionTable()[std::clamp(alphaFunc, 0, kFuncCount - 1)], alphaRef);
            gGL.glEnable(GL_ALPHA_TEST_QCOM);
        }
        else
            gGL.glDisable(GL_ALPHA_TEST_QCOM);
    }
    // Stored even without the GL alpha test extension: BeforeDrawCall hands alphaValue to the
    // shaders as the alpha test reference.
    m_State.alphaFunc = alphaFunc;
    m_State.alphaValue = alphaRef;
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    const DeviceDepthStateGLES* next = static_cast<const DeviceDepthStateGLES*>(state);
    const DeviceDepthStateGLES* previous = m_State.currentDepthState;
    // A null state is ignored and the current one stays in force, unlike in SetBlendState and
    // SetStencilState, which record the null.
    if (next == previous || next == nullptr)
        return;
    // With no previous state there is nothing to compare against. The unknown function and the
    // inverted write flag then make both comparisons below fail, so function and mask are sent.
    const int previousFunc = previous != nullptr ? previous->sourceState.depthFunc : kFuncUnknown;
    const bool previousWrite = previous != nullptr ? previous->sourceState.depthWrite : !next->sourceState.depthWrite;
    if (next->sourceState.depthFunc != previousFunc)
    {
        if (next->sourceState.depthFunc != kFuncDisabled)
        {
            // Going from one active function to another, such as less to equal, needs only
            // glDepthFunc, as the test is already enabled.
            if (previousFunc == kFuncDisabled || previousFunc == kFuncUnknown)
                gGL.glEnable(GL_DEPTH_TEST);
            gGL.glDepthFunc(next->depthFunc);
        }
        else
            gGL.glDisable(GL_DEPTH_TEST);
    }
    if (next->sourceState.depthWrite != previousWrite)
        gGL.glDepthMask(next->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
    m_State.currentDepthState = next;
}

// The reference value is an argument of the stencil function in GL, so a change of the reference
// alone also sends the whole state again.
void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const DeviceStencilStateGLES* next = static_cast<const DeviceStencilStateGLES*>(state);
    if (next == m_State.currentStencilState && stencilRef == m_State.stencilRefValue)
        return;
    m_State.currentStencilState = next;
    if (next == nullptr)
        return;
    const GfxStencilState& desc = next->sourceState;
    if (desc.stencilEnable)
        gGL.glEnable(GL_STENCIL_TEST);
    else
        gGL.glDisable(GL_STENCIL_TEST);
    // With the capability, front and back faces get their own functions and operations. Without
    // it, the front settings serve both faces and the back settings are not used.
    if (gGraphicsCaps.hasStencil)
    {
        gGL.glStencilFuncSeparate(GL_FRONT, next->stencilFuncFront, stencilRef, desc.readMask);
        gGL.glStencilOpSeparate(GL_FRONT, next->stencilFailOpFront, next->stencilZFailOpFront, next->stencilPassOpFront);
        gGL.glStencilFuncSeparate(GL_BACK, next->stencilFuncBack, stencilRef, desc.readMask);
        gGL.glStencilOpSeparate(GL_BACK, next->stencilFailOpBack, next->stencilZFailOpBack, next->stencilPassOpBack);
    }
    else
    {
        gGL.glStencilFunc(next->stencilFuncFront, stencilRef, desc.readMask);
        gGL.glStencilOp(next->stencilFailOpFront, next->stencilZFailOpFront, next->stencilPassOpFront);
    }
    gGL.glStencilMask(desc.writeMask);
    m_State.stencilRefValue = stencilRef;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    // The state is recorded before the null check, so null becomes current without any GL call.
    // Culling and depth offset are compared by value further down, so two states that share them
    // cause no GL traffic.
    m_State.currentRasterState = state;
    if (state == nullptr)
        return;
    const GfxRasterState& desc = state->sourceState;
    if (desc.cullMode != m_State.culling)
    {
        switch (desc.cullMode)
        {
        case kCullBack:
            gGL.glCullFace(GL_BACK);
            gGL.glEnable(GL_CULL_FACE);
            break;
        case kCullFront:
            gGL.glCullFace(GL_FRONT);
            gGL.glEnable(GL_CULL_FACE);
            break;
        default: gGL.glDisable(GL_CULL_FACE); break;
        }
        m_State.culling = desc.cullMode;
    }
    const float factor = desc.slopeScaledDepthBias;
    const float units = static_cast<float>(desc.depthBias);
    if (factor != m_State.offsetFactor || units != m_State.offsetUnits)
    {
        gGL.glPolygonOffset(factor, units);
        // Offsets of zero have no effect on depth, so the offset stage is switched off for them.
        // Either value being nonzero is enough to switch it on.
        if (factor == 0.0f && units == 0.0f)
            gGL.glDisable(GL_POLYGON_OFFSET_FILL);
        else
            gGL.glEnable(GL_POLYGON_OFFSET_FILL);
        m_State.offsetFactor = factor;
        m_State.offsetUnits = units;
    }
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == m_State.userBackfaceMode)
        return;
    m_State.userBackfaceMode = enable;
    gles::ApplyBackfaceMode(m_State);
}

// --- matrices, material and colour ---

void GfxDeviceGLES::DoSetWorldMatrix(const float* matrix)
{
    std::memcpy(m_State.worldMatrix.GetPtr(), matrix, sizeof(float) * 16);
    m_State.matrixDirty |= DeviceStateGLES::kWorldDirty;
}

// Also resets the world matrix to identity, so a view matrix has to be set before the world matrix
// that goes with it. Until then the model-view matrix equals the view.
void GfxDeviceGLES::DoSetViewMatrix(const float* matrix)
{
    m_State.matrixDirty |= DeviceStateGLES::kWorldDirty | DeviceStateGLES::kViewDirty;
    const Matrix4x4f view(matrix);
    m_BuiltinParamValues->SetMatrixParam(kShaderMatView, view);
    // The view-projection product uses the projection stored at this moment, and
    // DoSetProjectionMatrix does not rebuild it. A new projection therefore has to be set before
    // the view for the product to include it.
    m_BuiltinParamValues->SetMatrixParam(kShaderMatViewProj,
                                        Multiply(m_BuiltinParamValues->GetMatrixParam(kShaderMatProj), view));
    m_State.worldMatrix = Matrix4x4f::identity;
}

void GfxDeviceGLES::DoSetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.projectionMatrix = matrix;
    m_BuiltinParamValues->SetMatrixParam(kShaderMatProj, matrix);
    m_State.matrixDirty |= DeviceStateGLES::kProjDirty;
}

// Returns the model-view matrix, computing view * world only if either has changed since the last
// time. BeforeDrawCall shares the same cached result and dirty bits, so whichever runs first does
// the work for both.
void GfxDeviceGLES::GetMatrix(float* outMatrix) const
{
    if (m_State.matrixDirty & (DeviceStateGLES::kWorldDirty | DeviceStateGLES::kViewDirty))
    {
        m_State.modelViewMatrix = Multiply(m_BuiltinParamValues->GetMatrixParam(kShaderMatView), m_State.worldMatrix);
        // The projection bit is left set, because this product does not involve the projection.
        m_State.matrixDirty &= ~(DeviceStateGLES::kWorldDirty | DeviceStateGLES::kViewDirty);
    }
    std::memcpy(outMatrix, m_State.modelViewMatrix.GetPtr(), sizeof(float) * 16);
}

void GfxDeviceGLES::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    // The normalization mode is read again in BeforeDrawCall, where kNormalizationScale rescales
    // the matrices that transform normals.
    m_State.normalization = mode;
    if (backface != m_State.appBackfaceMode)
    {
        m_State.appBackfaceMode = backface;
        gles::ApplyBackfaceMode(m_State);
    }
}

void GfxDeviceGLES::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = colorMaterial;
}

void GfxDeviceGLES::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                const float* emissive, float shininess)
{
    // Ambient, specular and emissive take three components and get an alpha of 1; only diffuse
    // keeps the caller's alpha, so its array needs four values. BeforeDrawCall passes the stored
    // material on while lighting is enabled.
    m_State.matAmbient = Vector4f(ambient[0], ambient[1], ambient[2], 1.0f);
    m_State.matDiffuse = ToVector(diffuse);
    m_State.matSpecular = Vector4f(specular[0], specular[1], specular[2], 1.0f);
    m_State.matEmissive = Vector4f(emissive[0], emissive[1], emissive[2], 1.0f);
    // Maps 0 to 1 onto an exponent of 0 to 128, clamping at both ends: 0.5 gives 64, 3 gives 128
    // and -1 gives 0.
    m_State.matShininess = shininess < 0.0f ? 0.0f : std::min(shininess, 1.0f) * 128.0f;
}

void GfxDeviceGLES::SetColor(const float* color)
{
    // The colour is kept twice: as floats for the fixed-function colour parameter, and as bytes in
    // the current immediate vertex, so later immediate vertices take it up as well.
    m_State.color = ToVector(color);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

// --- viewport and scissor ---

void GfxDeviceGLES::SetViewport(int x, int y, int width, int height)
{
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    ApplyViewport();
}

void GfxDeviceGLES::GetViewport(int* outValues) const
{
    std::memcpy(outValues, m_State.viewport, sizeof(m_State.viewport));
}

void GfxDeviceGLES::SetScissorRect(int x, int y, int width, int height)
{
    if (m_State.scissor != 1)
    {
        gGL.glEnable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    // The rectangle is stored before ApplyScissor runs, which takes no arguments and so has to
    // work from the stored values.
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    ApplyScissor();
}

// Turns the test off but keeps the stored rectangle, which GetScissorRect goes on returning.
void GfxDeviceGLES::DisableScissor()
{
    if (m_State.scissor != 0)
    {
        gGL.glDisable(GL_SCISSOR_TEST);
        m_State.scissor = 0;
    }
}

void GfxDeviceGLES::GetScissorRect(int* outValues) const
{
    std::memcpy(outValues, m_State.scissorRect, sizeof(m_State.scissorRect));
}

// --- textures and combiners ---

TextureCombinersHandle GfxDeviceGLES::CreateTextureCombiners(int count, const Facetry::TextureBinding* texEnvs,
                                                             const Facetry::PropertySheet*, bool, bool)
{
    return CreateTextureCombinersGLES(count, texEnvs);
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    DeleteTextureCombinersGLES(textureCombiners);
}

void GfxDeviceGLES::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Facetry::PropertySheet* props)
{
    SetTextureCombinersGLES(textureCombiners, props);
}

void GfxDeviceGLES::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                  const TexEnvData* texEnvData, const Vector4f* texColors)
{
    const TextureCombinersGLES* combiners = static_cast<const TextureCombinersGLES*>(textureCombiners.object);
    if (combiners == nullptr)
        return;
    // The unit count is limited to what the hardware offers; combiners beyond it are ignored. The
    // caller's two arrays need at least this many entries.
    const int count = std::min(combiners->count, gGraphicsCaps.maxTexUnits);
    m_State.textureCount = count;
    for (int i = 0; i < count; ++i)
    {
        ApplyTexEnvData(static_cast<unsigned>(i), static_cast<unsigned>(i), texEnvData[i]);
        TextureUnitStateGLES& unit = m_State.textures[i];
        unit.color = texColors[i];
        unit.combColor = combiners->bindings[i].combColor;
        unit.combAlpha = combiners->bindings[i].combAlpha;
    }
    // Units past the new count lose their texgen bits. Otherwise bits left over from earlier
    // combiners would make the queries for the whole device still ask for positions or normals.
    for (int i = count; i < gGraphicsCaps.maxTexUnits && i < kMaxSupportedTextureUnitsGLES; ++i)
    {
        m_State.positionTexGen &= ~(1u << i);
        m_State.normalTexGen &= ~(1u << i);
    }
    // Combiners and a GPU program exclude each other. With no active program, BeforeDrawCall takes
    // the fixed-function path and picks a generated program from this texture state.
    m_State.activeGpuProgram = nullptr;
    m_State.activeGpuProgramParams = nullptr;
    ActivateTextureUnit(0);
}

void GfxDeviceGLES::ActivateTextureUnit(int unit)
{
    // The cached unit is right only if other code also switches units through this method; a
    // direct glActiveTexture call would make the early exit skip a needed switch.
    if (unit == m_State.activeTextureUnit)
        return;
    gGL.glActiveTexture(GL_TEXTURE0 + unit);
    m_State.activeTextureUnit = unit;
}

// Brings the records in line with a texture that has been bound to a unit. The count only grows
// here: binding to unit 3 with a count of 1 makes it 4, while binding to unit 0 changes nothing.
// SetTextureCombinersThreadable sets it outright.
void GfxDeviceGLES::RecordBoundTexture(int unit, int glName, TextureDimension dimension)
{
    m_State.textureCount = std::max(m_State.textureCount, unit + 1);
    TextureUnitStateGLES& record = m_State.textures[unit];
    record.texID = glName;
    record.texDim = dimension;
    // A texgen of -1 means not set yet. It becomes kTexGenNone so that BeforeDrawCall does not
    // report an unknown mode for the unit.
    if (record.texGen == -1)
        record.texGen = kTexGenNone;
    gles::UpdateTexGenMasks(m_State, unit);
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                     TextureWrapMode wrap, int anisoLevel, bool hasMipMap, TextureColorSpace)
{
    // The GL name is created on first use and entered in the id map before SetTexture runs, so
    // that the binding can find it.
    if (TextureIdMap::QueryNativeTexture(texture) == 0)
    {
        GLuint name = 0;
        gGL.glGenTextures(1, &name);
        TextureIdMap::UpdateTexture(texture, name);
    }
    // glTexParameteri acts on the texture bound to the active unit, so the texture has to be bound
    // before its parameters are set.
    SetTexture(kShaderFragment, 0, 0, texture, dimension, INFINITY);
    const GLenum target = TextureTarget(dimension);
    // Dimensions without a GL target get no parameters, but FinishTextureParams still runs, as it
    // does on the normal path.
    if (target == 0)
    {
        FinishTextureParams();
        return;
    }
    if (gGraphicsCaps.hasAnisoFilter)
        gGL.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(gGraphicsCaps.maxAnisoLevel, anisoLevel));
    const GLint wrapMode = static_cast<GLint>(kWrapModeGLES[std::clamp(static_cast<int>(wrap), 0, 1)]);
    gGL.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gGL.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    int mode = std::clamp(static_cast<int>(filter), 0, 2);
    if (mode == kTexFilterTrilinear && !hasMipMap)
        mode = kTexFilterBilinear;
    const GLint magnification = mode == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    // A minification filter that reads mip levels would make a texture without a full mip chain
    // incomplete in GL, so without mips the plain magnification filter is used for both.
    const GLint minification = hasMipMap ? static_cast<GLint>(kMipFilterGLES[mode]) : magnification;
    gGL.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magnification);
    gGL.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minification);
    FinishTextureParams();
}

void GfxDeviceGLES::SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                                        const float* matrix)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    TextureUnitStateGLES& record = m_State.textures[unit];
    gles::SetTexGen(record, texGen);
    // With identity set, the matrix argument is not read.
    record.textureMatrix = identity ? Matrix4x4f::identity : Matrix4x4f(matrix);
    record.identityMatrix = identity;
    const Matrix4x4f& m = record.textureMatrix;
    // A 2D texture counts as projected when the bottom row of its matrix differs from 0, 0, 0, 1,
    // because then the fourth coordinate can differ from 1 and a division is needed. A matrix that
    // only scales and offsets keeps that row and is not projected.
    record.isProjected =
        dimension == kTexDim2D && !identity && (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f);
    gles::UpdateTexGenMasks(m_State, unit);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    // Queued draws may still use the texture, so they are issued while it exists.
    FlushDeferredDraws();
    GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture));
    // A texture that never received a GL name has no storage to release and needs no further work.
    if (name == 0)
        return;
    UnregisterTextureMemory(texture);
    gGL.glDeleteTextures(1, &name);
    // GL may hand out the deleted name again for a new texture. A record that still held it would
    // make that texture look already bound, so matching units are invalidated.
    for (int unit = 0; unit < gGraphicsCaps.maxTexUnits && unit < kMaxSupportedTextureUnitsGLES; ++unit)
        if (m_State.textures[unit].texID == static_cast<int>(name))
            gles::Invalidate(m_State.textures[unit]);
    TextureIdMap::RemoveTexture(texture);
    OnTextureDeleted();
}

intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    return TextureIdMap::QueryNativeTexture(texture);
}

// Texgen inputs matter only on the fixed-function path; with an active GPU program the answer is
// false whatever the unit's texgen mode. Units outside the current count are also answered with
// false.
bool GfxDeviceGLES::IsPositionRequiredForTexGen(int unit) const
{
    if (m_State.activeGpuProgram != nullptr || unit >= m_State.textureCount || unit < 0)
        return false;
    return m_State.textures[unit].posForTexGen;
}

bool GfxDeviceGLES::IsNormalRequiredForTexGen(int unit) const
{
    if (m_State.activeGpuProgram != nullptr || unit >= m_State.textureCount || unit < 0)
        return false;
    return m_State.textures[unit].nrmForTexGen;
}

bool GfxDeviceGLES::IsPositionRequiredForTexGen() const
{
    return m_State.positionTexGen != 0 && m_State.activeGpuProgram == nullptr;
}

bool GfxDeviceGLES::IsNormalRequiredForTexGen() const
{
    return m_State.normalTexGen != 0 && m_State.activeGpuProgram == nullptr;
}

// --- programs ---

void GfxDeviceGLES::SetShadersThreadable(const ChannelAssigns*, GpuProgram* programs[kShaderTypeCount],
                                         const GpuProgramParameters* params[kShaderTypeCount],
                                         const uint8_t* const paramsBuffers[kShaderTypeCount])
{
    // Only the vertex slot is examined, since in GL one linked program covers all stages. The type
    // check here is what allows BeforeDrawCall to cast activeGpuProgram to GlslGpuProgramGLES
    // without checking.
    GpuProgram* vertex = programs[kShaderVertex];
    if (vertex != nullptr && vertex->GetImplType() == kGpuProgramGLSL && params[kShaderVertex] != nullptr)
    {
        m_State.activeGpuProgram = vertex;
        // The parameter description is kept by pointer and has to stay alive until the draws that
        // use it are done. The values are copied, so the caller may reuse its buffer straight
        // away.
        m_State.activeGpuProgramParams = params[kShaderVertex];
        const int size = params[kShaderVertex]->GetValuesSize();
        m_State.activeGpuProgramBuffer.resize_uninitialized(static_cast<size_t>(size));
        if (size > 0 && paramsBuffers[kShaderVertex] != nullptr)
            std::memcpy(m_State.activeGpuProgramBuffer.data(), paramsBuffers[kShaderVertex], static_cast<size_t>(size));
        return;
    }
    // Anything other than a GLSL vertex program with parameters selects the fixed-function path
    // for the next draw.
    m_State.activeGpuProgram = nullptr;
    m_State.activeGpuProgramParams = nullptr;
    m_State.activeGpuProgramBuffer.clear();
}

void GfxDeviceGLES::CreateShaderParameters(Facetry::SubProgram* subProgram, FogMode fogMode)
{
    if (subProgram == nullptr)
        return;
    GpuProgram* program = subProgram->GetGpuProgram();
    if (program == nullptr || program->GetImplType() != kGpuProgramGLSL)
        return;
    // The returned program is not needed here: the call is made so that the variant for this fog
    // mode and its parameters are set up before the first draw.
    static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram(fogMode, subProgram->GetParams(fogMode),
                                                            subProgram->GetChannels());
}

void GfxDeviceGLES::DestroySubProgram(Facetry::SubProgram* subProgram)
{
    delete subProgram;
}

// --- lights and fog ---

void GfxDeviceGLES::DisableLights(int startLight)
{
    // startLight is also the number of lights that stay on, held between 0 and the device's
    // maximum. With startLight 1, light 0 is kept and lights 1 to 3 are reset.
    const int count = std::min(gGraphicsCaps.maxLights, std::max(startLight, 0));
    m_State.vertexLightCount = count;
    for (int light = count; light < 4; ++light)
    {
        // Unused lights get a black colour, so a shader that sums all four adds nothing for them.
        // The position with w = 0 is a direction, which stays a valid vector to normalize.
        m_BuiltinParamValues->SetVectorParam(kShaderVecLightColor0 + light, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        m_BuiltinParamValues->SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

void GfxDeviceGLES::SetLight(int light, const GfxVertexLight& data)
{
    // There are four vertex light slots; other indices are ignored without a message.
    if (light < 0 || light > 3)
        return;
    m_State.lightType[light] = data.type;
    SetupVertexLightParams(light, data);
}

void GfxDeviceGLES::SetAmbient(const float* ambient)
{
    m_State.ambient = ToVector(ambient);
    m_BuiltinParamValues->SetVectorParam(kShaderVecLightModelAmbient, m_State.ambient);
}

void GfxDeviceGLES::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

// Density goes to zero together with the mode, while colour, start and end keep their last values.
void GfxDeviceGLES::DisableFog()
{
    if (m_FogParams.mode != kFogDisabled)
    {
        m_FogParams.mode = kFogDisabled;
        m_FogParams.density = 0.0f;
    }
}

// --- immediate mode ---

void GfxDeviceGLES::ImmediateBegin(GfxPrimitiveType type)
{
    m_ImmediateMode = type;
    // Drops vertices left from an earlier batch. The current normal, colour and texture
    // coordinates are kept, so they carry over from one batch to the next.
    m_ImmediateVertices.clear();
}

void GfxDeviceGLES::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateCurrent.normal[0] = x;
    m_ImmediateCurrent.normal[1] = y;
    m_ImmediateCurrent.normal[2] = z;
}

void GfxDeviceGLES::ImmediateColor(float r, float g, float b, float a)
{
    const float channels[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
    {
        // Values are clamped to 0 to 1 and then truncated, not rounded: 0.5 becomes 127, and only
        // 1 or more gives 255.
        const float v = channels[i];
        m_ImmediateCurrent.color[i] =
            v < 0.0f ? 0 : v > 1.0f ? 255 : static_cast<uint8_t>(static_cast<int>(v * 255.0f));
    }
}

void GfxDeviceGLES::ImmediateTexCoordAll(float x, float y, float z)
{
    const int count = m_ES3 ? std::min(gGraphicsCaps.maxTexCoords, m_ImmediateTexCoords) : m_ImmediateTexCoords;
    for (int unit = 0; unit < count; ++unit)
    {
        m_ImmediateCurrent.texCoords[unit][0] = x;
        m_ImmediateCurrent.texCoords[unit][1] = y;
        m_ImmediateCurrent.texCoords[unit][2] = z;
    }
}

void GfxDeviceGLES::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // Units up to 7 are accepted, but those at or beyond m_ImmediateTexCoords lie outside the
    // stride and never reach the vertex buffer.
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_ImmediateCurrent.texCoords[unit][0] = x;
    m_ImmediateCurrent.texCoords[unit][1] = y;
    m_ImmediateCurrent.texCoords[unit][2] = z;
}

// Completes the current vertex with a position and appends it, so normal, colour and texture
// coordinates have to be set before this call. Attributes that are not set again repeat from the
// previous vertex.
void GfxDeviceGLES::ImmediateVertex(float x, float y, float z)
{
    const size_t count = GetImmediateVertexCount();
    // Large batches are split between whole primitives. Quads are flushed on arrival of the next
    // vertex after 2044, which is 511 quads. For triangles 2044 and 2045 leave a remainder, so the
    // flush waits for 2046, which is 682 triangles.
    if (count >= 2044)
    {
        const bool complete = m_ImmediateMode == kPrimitiveTriangles ? count % 3 == 0 : count % 4 == 0;
        if (complete)
        {
            // The mode is saved first and used to reopen the batch, so the caller can continue
            // without noticing the split.
            const GfxPrimitiveType mode = m_ImmediateMode;
            ImmediateEnd();
            ImmediateBegin(mode);
        }
    }
    m_ImmediateCurrent.position[0] = x;
    m_ImmediateCurrent.position[1] = y;
    m_ImmediateCurrent.position[2] = z;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&m_ImmediateCurrent);
    // Copies the first m_ImmediateStride bytes only, which leaves out unused texture coordinate
    // sets.
    m_ImmediateVertices.insert(m_ImmediateVertices.end(), bytes, bytes + m_ImmediateStride);
}

int GfxDeviceGLES::ImmediatePrimitiveCount(uint32_t vertexCount) const
{
    const int n = static_cast<int>(vertexCount);
    switch (m_ImmediateMode)
    {
    case kPrimitiveTriangles: return n / 3;
    case kPrimitiveTriangleStrip: return n - 2;
    // A quad counts as two triangles and an incomplete one is dropped: 10 vertices hold 2 whole
    // quads, so the result is 4.
    case kPrimitiveQuads: return (n / 4) * 2;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n - 1;
    case kPrimitivePoints: return n;
    default: return 0;
    }
}

// The draw of the collected vertices; quads use the bound quad index
// buffer, and only whole quads are drawn.
void GfxDeviceGLES::DrawImmediateArrays(uint32_t vertexCount)
{
    const GLsizei n = static_cast<GLsizei>(vertexCount);
    switch (m_ImmediateMode)
    {
    case kPrimitiveTriangles: gGL.glDrawArrays(GL_TRIANGLES, 0, n); break;
    case kPrimitiveTriangleStrip: gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, n); break;
    // Six indices for each group of four vertices, so 10 vertices draw 12 indices. With an index
    // buffer bound, the null pointer is a byte offset of zero into it.
    case kPrimitiveQuads: gGL.glDrawElements(GL_TRIANGLES, (n / 4) * 6, GL_UNSIGNED_SHORT, nullptr); break;
    case kPrimitiveLines: gGL.glDrawArrays(GL_LINES, 0, n); break;
    case kPrimitiveLineStrip: gGL.glDrawArrays(GL_LINE_STRIP, 0, n); break;
    case kPrimitivePoints: gGL.glDrawArrays(GL_POINTS, 0, n); break;
    default: return;
    }
    m_Stats.AddDrawCall(ImmediatePrimitiveCount(vertexCount), static_cast<int>(vertexCount));
}

// --- frames ---

void GfxDeviceGLES::PresentFrame()
{
    PresentContextGLES();
}

bool GfxDeviceGLES::IsValidState()
{
    return ContextGLES::IsValid();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    bool needsReload = false;
    // On failure the state is left untouched and the caller is told, since GL calls need a working
    // context.
    if (!ContextGLES::HandleInvalidState(&needsReload))
        return false;
    // Resources are reloaded before the state is invalidated, so bindings changed during the
    // reload are forgotten as well.
    if (needsReload)
        ReloadResources();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::FinishRendering()
{
    gGL.glFinish();
}

// --- draw preparation ---

void GfxDeviceGLES::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // The device is told while the object still exists, so it can drop its references before the
    // memory goes away.
    OnDeleteVBO(vbo);
    delete vbo;
}

// Turns the collected state into what the draw needs: it updates the shared parameter values,
// picks the program, then uploads the per-instance matrices and the material properties. The
// program has to be applied before the uploads, since glUniform calls act on the program in use.
void GfxDeviceGLES::BeforeDrawCall(bool)
{
    PrepareDrawTarget();
    DeviceStateGLES& state = m_State;
    BuiltinShaderParamValues& values = *m_BuiltinParamValues;

    if (state.matrixDirty & (DeviceStateGLES::kWorldDirty | DeviceStateGLES::kViewDirty))
    {
        state.modelViewMatrix = Multiply(values.GetMatrixParam(kShaderMatView), state.worldMatrix);
        state.matrixDirty &= ~(DeviceStateGLES::kWorldDirty | DeviceStateGLES::kViewDirty);
    }
    if (state.lighting)
    {
        values.SetVectorParam(kShaderVecFFMatEmission, state.matEmissive);
        values.SetVectorParam(kShaderVecFFMatAmbient, state.matAmbient);
        values.SetVectorParam(kShaderVecFFMatDiffuse, state.matDiffuse);
        values.SetVectorParam(kShaderVecFFMatSpecular, state.matSpecular);
        values.SetVectorParam(kShaderVecFFMatShininess,
                              Vector4f(state.matShininess, state.matShininess, state.matShininess, state.matShininess));
    }
    if (m_FogParams.mode > kFogDisabled)
    {
        values.SetVectorParam(kShaderVecFFFogColor, ToVector(m_FogParams.color));
        // The first two components depend on density and are filled in for each fog mode; the last
        // two stay zero unless the mode is linear.
        Vector4f fog(m_FogParams.density * 1.2011224f, m_FogParams.density * 1.4426950f, 0.0f, 0.0f);
        const float distance = m_FogParams.end - m_FogParams.start;
        if (m_FogParams.mode == kFogLinear && std::fabs(distance) > 0.0001f)
        {
            // With these, z * d + w falls from 1 at the start distance to 0 at the end. For start
            // 10 and end 60, z is -0.02 and w is 1.2, which gives 1 at 10 and 0 at 60. A range of
            // nearly zero is skipped to avoid dividing by it.
            fog.z = -1.0f / distance;
            fog.w = m_FogParams.end / distance;
        }
        values.SetVectorParam(kShaderVecFFFogParams, fog);
    }
    values.SetVectorParam(kShaderVecFFAlphaTestRef,
                          Vector4f(state.alphaValue, state.alphaValue, state.alphaValue, state.alphaValue));

    const BuiltinShaderParamIndices* indices;
    const std::vector<GpuProgramParameters::ConstantBuffer>* buffers;
    UniformCacheGLES* cache;
    if (state.activeGpuProgram == nullptr)
    {
        // The fixed-function values are written before ApplyGpuProgramGLES, which receives them as
        // its input.
        values.SetVectorParam(kShaderVecFFColor, state.color);
        for (int unit = 0; unit < state.textureCount && unit < 8; ++unit)
            values.SetVectorParam(kShaderVecFFTextureEnvColor0 + unit, state.textures[unit].color);
        // The key describes the current fixed-function state including fog, and the program for it
        // comes from m_FfpPrograms. State that affects the generated shader has to be part of the
        // key, or two different states would share a program.
        FfpState key;
        gles::ComputeFFPState(state, m_FogParams, &key);
        FfpGpuProgramGLES& program = m_FfpPrograms.GetProgram(key);
        program.ApplyGpuProgramGLES(values, state.constantBuffers);
        indices = &program.GetParams().GetBuiltinParams();
        buffers = &program.GetParams().GetConstantBuffers();
        cache = &program.GetUniformCache();
    }
    else
    {
        GlslGpuProgramGLES* program = static_cast<GlslGpuProgramGLES*>(state.activeGpuProgram);
        // Block bindings start afresh for this program, before it and the uploads below bind the
        // buffers they need.
        if (m_ES3)
            state.constantBuffers.ResetBinds();
        const int fogMode = program->ApplyGpuProgramGLES(*state.activeGpuProgramParams, state.activeGpuProgramBuffer.data());
        indices = &state.activeGpuProgramParams->GetBuiltinParams();
        buffers = &state.activeGpuProgramParams->GetConstantBuffers();
        // The uniform cache depends on the fog mode that ApplyGpuProgramGLES reports, because
        // locations and stored values belong to one particular GL program.
        cache = &program->GetUniformCache(fogMode);
    }
    m_BuiltinParamIndices[kShaderVertex] = indices;

    // From here on, a negative location means the program does not use the parameter, so matrices
    // are only computed when they are needed.
    const Matrix4x4f& modelView = state.modelViewMatrix;
    const auto matrixParam = [indices](int index) -> const BuiltinShaderParamIndices::MatrixParamData& {
        return indices->mat[index];
    };
    const float inverseScale = values.GetInstanceVectorParam(kShaderInstanceVecScale).w;
    const bool scaled = state.normalization == kNormalizationScale;
    if (matrixParam(kShaderInstanceMatMVP).location >= 0)
        UploadUniformMatrix4(matrixParam(kShaderInstanceMatMVP), buffers, state.constantBuffers, cache,
                             Multiply(values.GetMatrixParam(kShaderMatProj), modelView));
    if (matrixParam(kShaderInstanceMatMV).location >= 0)
        UploadUniformMatrix4(matrixParam(kShaderInstanceMatMV), buffers, state.constantBuffers, cache, modelView);
    if (matrixParam(kShaderInstanceMatTransMV).location >= 0)
    {
        Matrix4x4f transposed;
        TransposeMatrix4x4_NEON(modelView.GetPtr(), transposed.GetPtr());
        UploadUniformMatrix4(matrixParam(kShaderInstanceMatTransMV), buffers, state.constantBuffers, cache, transposed);
    }
    if (matrixParam(kShaderInstanceMatInvTransMV).location >= 0)
    {
        // For a uniformly scaled object the scale is taken out before inverting, so the result
        // turns normals without changing their length. With a world scale of 2 and an inverse
        // scale of 0.5, the upper columns return to length 1.
        Matrix4x4f m = modelView;
        if (scaled)
            ScaleUpper3x3(m, inverseScale);
        Matrix4x4f inverse, transposed;
        InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());
        TransposeMatrix4x4_NEON(inverse.GetPtr(), transposed.GetPtr());
        UploadUniformMatrix4(matrixParam(kShaderInstanceMatInvTransMV), buffers, state.constantBuffers, cache, transposed);
    }
    if (matrixParam(kShaderInstanceMatM).location >= 0)
        UploadUniformMatrix4(matrixParam(kShaderInstanceMatM), buffers, state.constantBuffers, cache, state.worldMatrix);
    if (matrixParam(kShaderInstanceMatInvM).location >= 0)
    {
        Matrix4x4f m = state.worldMatrix, inverse;
        if (scaled)
            ScaleUpper3x3(m, inverseScale);
        InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());
        UploadUniformMatrix4(matrixParam(kShaderInstanceMatInvM), buffers, state.constantBuffers, cache, inverse);
    }
    const BuiltinShaderParamIndices::MatrixParamData& normalParam = matrixParam(kShaderInstanceMatNormalMatrix);
    if (normalParam.location >= 0)
    {
        Matrix4x4f m = modelView;
        m[12] = m[13] = m[14] = 0.0f;
        if (scaled)
            ScaleUpper3x3(m, inverseScale);
        // The nine values of the upper 3x3, column by column; the fourth element of each column is
        // left out. This form is for a plain mat3 uniform, which is sent straight to GL without
        // going through the cache.
        const float upper[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        if (normalParam.cbID == -1)
            gGL.glUniformMatrix3fv(normalParam.location, 1, GL_FALSE, upper);
        else
        {
            // A mat3 in a uniform block takes three columns of four floats.
            const float columns[12] = {m[0], m[1], m[2], 0.0f, m[4], m[5], m[6], 0.0f, m[8], m[9], m[10], 0.0f};
            for (const GpuProgramParameters::ConstantBuffer& buffer : *buffers)
            {
                if (buffer.m_Name.index != normalParam.cbID)
                    continue;
                const int index = state.constantBuffers.FindAndBindCB(normalParam.cbID, buffer.m_BindIndex, buffer.m_Size);
                if (index >= 0)
                    state.constantBuffers.SetCBConstant(index, normalParam.location, columns, sizeof(columns));
                break;
            }
        }
    }
    const BuiltinShaderParamIndices::VectorParamData& scaleParam = indices->vec[kShaderInstanceVecScale];
    // The dimension check keeps the upload within the four floats of the vector.
    if (scaleParam.location >= 0 && scaleParam.dim >= 1 && scaleParam.dim <= 4)
        CachedUniform(cache, kShaderParamFloat, scaleParam.location,
                      &values.GetInstanceVectorParam(kShaderInstanceVecScale).x, scaleParam.dim);

    for (int unit = 0; unit < 8; ++unit)
    {
        const BuiltinShaderParamIndices::MatrixParamData& param = matrixParam(kShaderInstanceMatTexture0 + unit);
        if (param.location < 0)
            continue;
        // Units without a texture get the identity, so a program that reads their matrix passes
        // the coordinates through unchanged.
        Matrix4x4f matrix = Matrix4x4f::identity;
        if (unit < state.textureCount)
        {
            const TextureUnitStateGLES& record = state.textures[unit];
            switch (record.texGen)
            {
            // Eye-linear coordinates start from the eye-space position, so the model-view matrix
            // is applied first and the texture matrix after it.
            case kTexGenEyeLinear: matrix = Multiply(record.textureMatrix, modelView); break;
            case kTexGenCubeReflect:
            case kTexGenCubeNormal:
            {
                const Matrix4x4f& world = state.worldMatrix;
                // The length of the world matrix's first column stands for the object's scale,
                // which assumes a uniform one. A scale of 2 gives a factor of 0.5; a zero column
                // falls back to 1 to avoid dividing by zero.
                const float length = std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
                const float s = length > 0.0f ? 1.0f / length : 1.0f;
                matrix = modelView;
                ScaleUpper3x3(matrix, s);
                // Reflection vectors and normals are directions, so the translation is removed.
                matrix[12] = matrix[13] = matrix[14] = 0.0f;
                break;
            }
            case kTexGenNone:
            case kTexGenSphereMap:
            case kTexGenObject: matrix = record.identityMatrix ? Matrix4x4f::identity : record.textureMatrix; break;
            default:
            {
                char message[48];
                std::snprintf(message, sizeof(message), "Unknown TexGen mode %d", record.texGen);
                ErrorString(message);
                break;
            }
            }
        }
        UploadUniformMatrix4(param, buffers, state.constantBuffers, cache, matrix);
    }

    // Material properties are applied after the built-in values, so a property that shares a
    // location with one of them wins.
    SetValuesFunctorGLES functor(*this, cache);
    ApplyMaterialPropertyBlockValuesES(m_MaterialProperties, m_MaterialPropertyValues, state.activeGpuProgram,
                                       state.activeGpuProgramParams, functor);
    // Has to come last: the writes above go into the device's copies of the uniform blocks, and
    // this passes the finished contents on before the draw.
    if (m_ES3)
        state.constantBuffers.UpdateBuffers();
}
