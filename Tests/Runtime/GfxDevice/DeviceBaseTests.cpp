// What the device base does for every device without a graphics interface:
// the inverted projection, target limits, texture ids, CPU skinning of a
// mesh without a destination, statistics hand-over, resource reloads;
// program selection by text prefix, parameter declaration and the patch
// records of gathered values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"

namespace
{
// A sheet of no properties of its own (sheets go by reference count).
struct EmptySheet
{
    // The sheet starts with one reference, held by this struct, and the destructor gives it back
    // with Release() instead of delete.
    Facetry::PropertySheet* sheet = new Facetry::PropertySheet();
    ~EmptySheet() { sheet->Release(); }
};

// Sets the property library up on first use, so a test that calls this works alone or in any
// order. The sheet is shared by the whole process and the tests do not clear it, which is why they
// use property names of their own.
Facetry::PropertySheet& Globals()
{
    if (Facetry::g_GlobalProperties == nullptr)
        Facetry::InitFacetry();
    return *Facetry::g_GlobalProperties;
}
}  // namespace

TEST(DeviceBaseTest, InvertingTheProjectionTwiceRestoresItExactly)
{
    RecordingGfxDevice device;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.GetWritableVectorParam(kShaderVecProjectionParams) = Vector4f(1.0f, 0.3f, 100.0f, 0.01f);
    // This is a reference into the device's own values, so what SetInvertProjectionMatrix does to
    // the matrix shows up here directly.
    Matrix4x4f& projection = values.GetWritableMatrixParam(kShaderMatProj);
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    // A nonzero value is needed here, because 0 and -0 compare equal and a sign change of element
    // 13 would otherwise go unseen.
    projection[13] = 0.25f;
    const Matrix4x4f original = projection;

    // Asking for the state the device starts in must leave both the sign and the matrix alone.
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(values.GetVectorParam(kShaderVecProjectionParams).x, 1.0f);
    // Comparing bytes is stricter than comparing floats: a zero that came back as -0 would fail
    // here though == accepts it.
    EXPECT_EQ(std::memcmp(&projection, &original, sizeof(original)), 0);

    device.SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    // The x component carries the sign of the projection, so it goes from 1 to -1 together with
    // elements 5 and 13, while element 0 keeps its value.
    EXPECT_EQ(values.GetVectorParam(kShaderVecProjectionParams).x, -1.0f);
    EXPECT_EQ(projection[5], -original[5]);
    EXPECT_EQ(projection[13], -original[13]);
    EXPECT_EQ(projection[0], original[0]);
    // The same value again changes nothing.
    device.SetInvertProjectionMatrix(true);
    // A second flip would have brought element 5 back to original[5].
    EXPECT_EQ(projection[5], -original[5]);

    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(values.GetVectorParam(kShaderVecProjectionParams).x, 1.0f);
    EXPECT_EQ(std::memcmp(&projection, &original, sizeof(original)), 0);
}

TEST(DeviceBaseTest, TargetSizesUpToTheRenderTextureLimitAreValid)
{
    RecordingGfxDevice device;
    // The capabilities are global, so the limit is put back at the end for the tests that follow.
    // The checks in between are EXPECTs, which do not leave the test early and skip that step.
    const int saved = gGraphicsCaps.maxRenderTextureSize;
    gGraphicsCaps.maxRenderTextureSize = 2048;
    // The limit itself is allowed, and one more on either side alone is refused: 2048 passes, 2049
    // by 16 and 16 by 2049 do not. A size of zero counts as valid.
    const struct
    {
        uint32_t width, height;
        bool valid;
    } cases[] = {{2048, 2048, true}, {2049, 16, false}, {16, 2049, false}, {1, 1, true}, {0, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(device.IsRenderTargetConfigValid(c.width, c.height, kRTFormatARGB32, kDepthFormatNone), c.valid)
            << c.width << "x" << c.height;
    gGraphicsCaps.maxRenderTextureSize = saved;
}

TEST(DeviceBaseTest, TextureIdsStartAboveTenAndAreNeverReused)
{
    RecordingGfxDevice device;
    const TextureID first = device.CreateTextureID();
    EXPECT_GE(first, 11u);
    device.FreeTextureID(first);
    const TextureID second = device.CreateTextureID();
    // Freeing does not return an id to the pool: if the first id is 11, the next is 12 although 11
    // has been freed.
    EXPECT_EQ(second, first + 1);
    // Compute buffer ids have a lower floor than textures: they need only be nonzero and
    // consecutive.
    const ComputeBufferID buffer = device.CreateComputeBufferID();
    EXPECT_GE(buffer, 1u);
    EXPECT_EQ(device.CreateComputeBufferID(), buffer + 1);
}

TEST(DeviceBaseTest, StatisticsHandOverLeavesScreenAndTimesAlone)
{
    GfxDeviceStats stats;
    // Negative byte sizes and samples keep the defaults (4, 4, 4, none).
    stats.SetScreenParams(320, 480, -1, -1, -1, -1);
    // Three defaults of 4 bytes make 12 bytes a pixel, so 320 by 480 comes to 1843200 bytes. The
    // sample count of -1 is stored as 0.
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 320 * 480 * 12);
    EXPECT_EQ(stats.GetScreenStats().samples, 0);
    stats.BeginFrameStats();
    EXPECT_TRUE(stats.IsRunning());
    stats.EndClientFrameStats();
    EXPECT_FALSE(stats.IsRunning());
    // The times are read after the client frame has ended, so they stand still and can be compared
    // exactly after the reset.
    const float clientTime = stats.GetClientFrameTime();
    const double frameStart = stats.GetFrameStart();
    stats.AddDrawCall(3, 9, 40);
    stats.AddBatch(5, 2, 3, 9);
    stats.GetClientStats().shadowCasters = 7;
    // The reset clears the draw and client counters but must keep the screen description and both
    // times.
    stats.ResetFrame();
    EXPECT_EQ(stats.GetDrawStats().calls, 0);
    EXPECT_EQ(stats.GetDrawStats().batches, 0);
    EXPECT_EQ(stats.GetClientStats().shadowCasters, 0);
    EXPECT_EQ(stats.GetScreenStats().width, 320);
    EXPECT_EQ(stats.GetScreenStats().screenBytes, 320 * 480 * 12);
    EXPECT_EQ(stats.GetClientFrameTime(), clientTime);
    EXPECT_EQ(stats.GetFrameStart(), frameStart);

    RecordingGfxDevice device;
    // A reference to the device's own statistics, so the save and restore below act on the same
    // counters the test changes.
    GfxDeviceStats& live = device.GetFrameStats();
    live.ResetFrame();
    live.AddDrawCall(3, 9, 40);
    live.GetClientStats().shadowCasters = 2;
    // The saved state is one call with 9 vertices, 40 ticks and 2 shadow casters. The second call
    // and the 5 casters that follow must be gone after the restore, which puts the old numbers
    // back rather than adding to them.
    device.SaveDrawStats();
    live.AddDrawCall(1, 1, 1);
    live.GetClientStats().shadowCasters = 5;
    device.RestoreDrawStats();
    EXPECT_EQ(live.GetDrawStats().calls, 1);
    EXPECT_EQ(live.GetDrawStats().vertices, 9);
    EXPECT_EQ(live.GetDrawStats().drawTicks, 40);
    EXPECT_EQ(live.GetClientStats().shadowCasters, 2);
}

namespace
{
// Kept outside the test so that the callbacks, which are lambdas without captures, can append to
// it.
std::string s_ReloadOrder;
}  // namespace

TEST(DeviceBaseTest, ReloadingResourcesRunsTexturesThenShadersThenRenderTextures)
{
    RecordingGfxDevice device;
    GfxReloadCallbacks& callbacks = GetGfxReloadCallbacks();
    // The callbacks are shared by the process. This copy is written back at the end, so later
    // tests do not run the recording lambdas.
    const GfxReloadCallbacks saved = callbacks;
    callbacks.reloadAllTextures = [] {
        s_ReloadOrder += "textures ";
    };
    callbacks.reloadAllShaders = [] {
        s_ReloadOrder += "shaders ";
    };
    callbacks.releaseAllRenderTextures = [] {
        s_ReloadOrder += "render-textures ";
    };
    // Bit 1 stands for the render textures, and bits 2 and 4 together for textures and shaders: 7
    // = 6 + 1 runs all three, and 0 runs none. The order stays the same whichever flags are set.
    // The cases do not tell bits 2 and 4 apart.
    const struct
    {
        uint32_t flags;
        const char* order;
    } cases[] = {{7, "textures shaders render-textures "}, {1, "render-textures "}, {6, "textures shaders "}, {0, ""}};
    for (const auto& c : cases)
    {
        s_ReloadOrder.clear();
        device.CommonReloadResources(c.flags);
        EXPECT_EQ(s_ReloadOrder, c.order) << c.flags;
    }
    callbacks = saved;
}

TEST(DeviceBaseTest, SkinningWithoutADestinationStillRunsTheJob)
{
    RecordingGfxDevice device;
    // One vertex of one bone, moved by the bone's translation.
    const float source[3] = {1.0f, 2.0f, 3.0f};
    float skinned[3] = {0.0f, 0.0f, 0.0f};
    Matrix4x4f bone;
    bone.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    // With one bone per vertex the skin data is just an array of bone indices, so the address of a
    // single int serves one vertex.
    const int boneIndex = 0;
    SkinMeshInfo info;
    info.inVertices = source;
    info.outVertices = skinned;
    // The stride is the size of three floats, 12 bytes, as the vertices hold a position and
    // nothing else.
    info.inStride = info.outStride = sizeof(source);
    info.vertexCount = 1;
    info.bonesPerVertex = 1;
    info.compactSkin = &boneIndex;
    info.cachedPose = &bone;
    info.boneCount = 1;
    device.BeginSkinning(1);
    // Null means no destination mesh, yet the job must still write to outVertices: x becomes 1 +
    // 10 = 11, while y and z stay 2 and 3. The result is read only after EndSkinning().
    EXPECT_TRUE(device.SkinMesh(info, nullptr));
    device.EndSkinning();
    EXPECT_FLOAT_EQ(skinned[0], 11.0f);
    EXPECT_FLOAT_EQ(skinned[1], 2.0f);
    EXPECT_FLOAT_EQ(skinned[2], 3.0f);
}

TEST(DeviceBaseTest, StartUpAsksForTheDirectDeviceAndThreadsOnlyWithSeveralProcessorsAndAPerson)
{
    // Headless tests run without a person at the controls: the flags are
    // the direct device's alone, and the mode stays direct.
    InitializeGfxDevice();
    EXPECT_EQ(GetLastGfxDeviceCreationFlags() & kGfxCreateDirect, static_cast<uint32_t>(kGfxCreateDirect));
    // The expected bit is worked out from the processor count and the presence of a person, so the
    // check holds on any machine.
    EXPECT_EQ(GetLastGfxDeviceCreationFlags() & kGfxCreateThreadedWanted,
              (systeminfo::GetProcessorCount() > 1 && IsHumanControllingUs()) ? 1u : 0u);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    // Deletes the device that start-up may have made and then clears the global pointer, so that
    // later tests do not reach a deleted device.
    if (IsGfxDevice())
        delete &GetGfxDevice();
    SetGfxDevice(nullptr);
    // 2, 3 and 4 select a real renderer. 5 and numbers outside the range, such as 0 and -1, fall
    // back to the null renderer.
    const struct
    {
        int selected;
        GfxDeviceRenderer renderer;
    } cases[] = {{2, kGfxRendererOpenGLES20}, {3, kGfxRendererOpenGLES30}, {4, kGfxRendererMetal},
                 {5, kGfxRendererNull},       {0, kGfxRendererNull},       {-1, kGfxRendererNull}};
    for (const auto& c : cases)
        EXPECT_EQ(GetRendererForSelectedInterface(c.selected), c.renderer) << c.selected;
    // Creation answers null rather than failing for the null renderer, and also for 99, a number
    // cast to the type to stand for an unknown renderer.
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererNull, false), nullptr);
    EXPECT_EQ(CreateRealGfxDevice(static_cast<GfxDeviceRenderer>(99), true), nullptr);
}

TEST(ProgramSelectionTest, EachRendererTakesOnlyItsOwnProgramTexts)
{
    // The flags give the expected answer on each renderer. "!!GLES" is itself the start of
    // "!!GLES3", so the longer prefix has to be told apart: the second text must fail on ES 2.0
    // and pass on ES 3.0. A text with no known prefix passes everywhere, and the null renderer
    // takes every text in the table.
    const struct
    {
        const char* text;
        bool none, es2, es3, metal;
    } cases[] = {
        {"!!GLES\n#ifdef VERTEX", true, true, false, false},
        {"!!GLES3\n#ifdef VERTEX", true, false, true, false},
        {"3.0-!!ARBfp1.0 MOV", true, false, false, false},
        {"!!ARBvp1.0", true, false, false, false},
        {"!!GLSL", true, false, false, false},
        {"!!ATIfs1.0", true, false, false, false},
        {"ps_4_0_level_9 x", true, false, false, false},
        {"sce_gs", true, false, false, false},
        {"metal_vs x", true, false, false, true},
        {"metal_fs x", true, false, false, true},
        {"anything else", true, true, true, true},
    };
    for (const auto& c : cases)
    {
        const std::pair<GfxDeviceRenderer, bool> renderers[] = {{kGfxRendererNull, c.none},
                                                                {kGfxRendererOpenGLES20, c.es2},
                                                                {kGfxRendererOpenGLES20Mobile, c.es2},
                                                                {kGfxRendererOpenGLES30, c.es3},
                                                                {kGfxRendererMetal, c.metal}};
        for (const auto& renderer : renderers)
        {
            // The check is given only the text, so this device is what makes the answer differ
            // between renderers. It must stay alive during the call, and it is rebuilt for each
            // renderer.
            RecordingGfxDevice device(renderer.first);
            EXPECT_EQ(CheckGpuProgramUsable(c.text), renderer.second) << c.text << " on " << renderer.first;
        }
    }
}

TEST(ProgramSelectionTest, CreationRefusesOtherRenderersTextsAndReportsUnknownOnes)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES30);
    // None of these texts is a program for the ES 3.0 device, so creation gives null for each. A
    // null error marks a text that is refused silently because its prefix is known. An unknown
    // text is reported with its beginning quoted, and an empty one has a message of its own.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {{"!!GLES\nvoid main", nullptr}, {"3.0-!!ARBfp1.0 MOV", nullptr},
                 {"metal_fs x", nullptr},        {"!!ATIfs1.0", nullptr},
                 {"!!error", nullptr},           {"abcde", "Unrecognized program string: abcde ..."},
                 {"", "Empty program string"}};
    for (const auto& c : cases)
    {
        CreateGpuProgramOutput output;
        EXPECT_EQ(CreateGpuProgram(c.text, output), nullptr) << c.text;
        if (c.error == nullptr)
        {
            // A silent refusal leaves no error object at all, not an empty list.
            EXPECT_EQ(output.GetShaderErrors(), nullptr) << c.text;
            continue;
        }
        // ASSERT stops the test here, because the lines below dereference the errors.
        ASSERT_NE(output.GetShaderErrors(), nullptr) << c.text;
        ASSERT_EQ(output.GetShaderErrors()->GetErrors().size(), 1u);
        EXPECT_EQ(output.GetShaderErrors()->GetErrors().begin()->message, c.error);
    }
}

TEST(ProgramParametersTest, BuiltInsFillOnlyTheIndicesAndNamesCountOncePerSet)
{
    // Called for its side effect: the property library has to be set up before parameters with
    // names of their own are added.
    Globals();
    PropertyNamesSet names;
    GpuProgramParameters first;
    // A built-in name records location 3 and its row count in the built-in table. It takes no
    // space among the gathered values and is not added to the name set.
    first.AddMatrixParam(3, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1, &names);
    EXPECT_TRUE(first.GetValueParams().empty());
    EXPECT_EQ(first.GetValuesSize(), 0);
    EXPECT_EQ(first.GetBuiltinParams().mat[kShaderInstanceMatMVP].location, 3);
    EXPECT_EQ(first.GetBuiltinParams().mat[kShaderInstanceMatMVP].rows, 4);
    EXPECT_TRUE(names.names.empty());

    first.AddVectorParam(5, kShaderParamFloat, 4, "_CountOnceColor", -1, &names);
    first.AddMatrixParam(6, kShaderParamFloat, "_CountOnceMatrix", 4, 4, -1, &names);
    GpuProgramParameters second;
    second.AddVectorParam(2, kShaderParamFloat, 4, "_CountOnceColor", -1, &names);
    // The vector takes 16 bytes. The matrix takes 68, which is 64 for its sixteen floats and 4
    // more.
    EXPECT_EQ(first.GetValuesSize(), 16 + 68);
    EXPECT_EQ(second.GetValuesSize(), 16);
    EXPECT_EQ(names.names.size(), 2u);
    // Both programs use _CountOnceColor but the shared set counts it once, so its size is 16 + 68
    // = 84 and not 100.
    EXPECT_EQ(names.valueSize, 16 + 68);
}

TEST(ProgramParametersTest, AFloatTakesSixteenBytesWithThreeZeros)
{
    Facetry::PropertySheet& globals = Globals();
    globals.SetFloat(Facetry::FastPropertyName("_SixteenFloat"), 0.75f);
    globals.SetVector(Facetry::FastPropertyName("_SixteenVector"), 1.0f, 2.0f, 3.0f, 4.0f);
    GpuProgramParameters params;
    params.AddVectorParam(0, kShaderParamFloat, 1, "_SixteenFloat", -1, nullptr);
    params.AddVectorParam(1, kShaderParamFloat, 4, "_SixteenVector", -1, nullptr);
    // The 0xCD filling shows that the three zeros after the float are really written and are not
    // left over from a cleared buffer.
    std::vector<uint8_t> buffer(params.GetValuesSize(), 0xCD);
    const EmptySheet empty;
    // The sheet passed in is empty, so both values have to come from the global sheet. The
    // returned pointer is just past the last value: two slots of 16 bytes make 32.
    const uint8_t* end = params.PrepareValues(empty.sheet, buffer.data(), buffer.data(), nullptr, nullptr);
    EXPECT_EQ(end, buffer.data() + 32);
    // Sorted by name id: the one registered first comes first.
    const bool floatFirst =
        Facetry::FastPropertyName("_SixteenFloat").index < Facetry::FastPropertyName("_SixteenVector").index;
    float values[8];
    // The bytes are copied into floats instead of being read through a cast pointer, which would
    // break the aliasing rules.
    std::memcpy(values, buffer.data(), sizeof(values));
    // A slot is four floats wide, so the parameter that sorts second starts at index 4.
    const float* floatSlot = floatFirst ? values : values + 4;
    const float* vectorSlot = floatFirst ? values + 4 : values;
    EXPECT_EQ(floatSlot[0], 0.75f);
    EXPECT_EQ(floatSlot[1], 0.0f);
    EXPECT_EQ(floatSlot[2], 0.0f);
    EXPECT_EQ(floatSlot[3], 0.0f);
    EXPECT_EQ(vectorSlot[3], 4.0f);
}

TEST(ProgramParametersTest, ATextureStageIsPatchedForTheMatrixItsEnvironmentNames)
{
    Facetry::PropertySheet& globals = Globals();
    const Facetry::FastPropertyName plain("_PatchPlainTex");
    const Facetry::FastPropertyName withMatrix("_PatchMatrixTex");
    const Facetry::FastPropertyName matrixName("_PatchMatrixTexMatrix");
    globals.SetRectTextureID(plain, 21, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    Facetry::TexEnv* env = globals.SetRectTextureID(withMatrix, 22, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    ASSERT_NE(env, nullptr);
    // Naming a matrix is what sets this texture apart from the plain one, and it should add the
    // matrix flag to its patch.
    env->SetMatrixName(matrixName);
    // Sixteen equal values of 2 are easy to recognise in the slot and cannot be mistaken for an
    // identity matrix.
    std::vector<float> doubled(16, 2.0f);
    globals.SetValueProp(matrixName, 16, doubled.data());

    TexEnvData slots[2];
    GfxPatchInfo info;
    const EmptySheet empty;
    // The empty property name means the caller names no matrix. The array start is passed along
    // with the slot, so a patch can store its place as an offset.
    EXPECT_TRUE(info.AddPatchableTexEnv(plain, Facetry::FastPropertyName(), kTexDim2D, &slots[0], slots, empty.sheet));
    EXPECT_TRUE(
        info.AddPatchableTexEnv(withMatrix, Facetry::FastPropertyName(), kTexDim2D, &slots[1], slots, empty.sheet));
    // ASSERT guards the indexing of both patches below.
    ASSERT_EQ(info.GetTexEnvPatches().size(), 2u);
    EXPECT_EQ(info.GetTexEnvPatches()[0].patchFlags, static_cast<uint32_t>(GfxTexEnvPatch::kPatchTexture));
    EXPECT_EQ(info.GetTexEnvPatches()[1].patchFlags,
              static_cast<uint32_t>(GfxTexEnvPatch::kPatchTexture | GfxTexEnvPatch::kPatchMatrix));
    // The second slot lies one TexEnvData after the start of the array, which gives this byte
    // offset.
    EXPECT_EQ(info.GetTexEnvPatches()[1].patchOffset, sizeof(TexEnvData));
    // With no name of the caller's, the patch keeps the environment's own.
    EXPECT_EQ(info.GetTexEnvPatches()[1].matrixNameIndex, matrixName);
    // Adding a patch also fills the slot at once, so the matrix values are already there before
    // any patching.
    EXPECT_EQ(slots[1].matrix[0], 2.0f);
    // A texture the sheets lack makes no patch.
    EXPECT_FALSE(info.AddPatchableTexEnv(Facetry::FastPropertyName("_PatchMissingTex"), Facetry::FastPropertyName(),
                                         kTexDim2D, &slots[0], slots, empty.sheet));
    // The failed call must leave the list as it was, with no half-made record added.
    EXPECT_EQ(info.GetTexEnvPatches().size(), 2u);
}
