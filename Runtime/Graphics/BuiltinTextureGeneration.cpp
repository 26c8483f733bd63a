// Generation of the built-in textures and their binding to the device's
// built-in texture names.
#include <cmath>
#include <cstring>
#include <functional>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace builtintex
{
namespace
{
// Computes small textures pixel by pixel, uploads them, and ties them to the device's texture
// environments and the default-texture table. GenerateBuiltinTextures makes them, mainly through
// build helpers that call a fill function per pixel, keeps them in file-level pointers, records
// the defaults and ends with ReinitBuiltinTextures, which binds from those pointers and can be run
// again alone. The halo, attenuation and default textures are not in that binding table and are
// reached through getters or the default table. ReleaseBuiltinTextures detaches, destroys and
// forgets them, so that generation can run again. Graphics capabilities must be known before
// generation, since they decide a format and whether 3D textures are made.
constexpr int kBuiltinHideFlags = 13;

bool gGenerated = false;
PPtr<Texture2D> gWhite, gBlack, gRed, gGray, gRamp, gBump, gHalo, gAttenuation, gRandomRotation, gDefault2D;
PPtr<Texture3D> gDefault3D, gDitherMask;
PPtr<Cubemap> gDefaultCube;

// Called once per pixel, row by row. It may write only as many bytes as the format has per pixel,
// because the next pixel starts right after them.
typedef std::function<void(uint8_t* pixel, int x, int y, int width, int height)> Fill2D;

// Needs four writable bytes, so it suits the RGBA32 fills but not the Alpha8 ones, which write
// pixel[0] alone.
void PutBytes(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

Fill2D Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return [=](uint8_t* pixel, int, int, int, int) { PutBytes(pixel, r, g, b, a); };
}

// A value in [0, 1] as a byte: v * 255 + 0.5 truncated, 0 below 0 and 255
// above 1.
uint8_t UnitToByte(float value)
{
    // Tested before the cast, since a larger product would not fit a byte; exactly 1 gives 255.5
    // and truncates to 255.
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(std::max(0.0f, value) * 255.0f + 0.5f);
}

// A rounded value stored as an integer: negative ones are lowered by just
// under 1 before truncation.
int TruncateRounded(float value)
{
    // Makes truncation go down instead of towards zero: -0.5 becomes about -1.5 and gives -1,
    // where a plain cast would give 0.
    if (value < 0.0f)
        value -= 0.99999994f;
    return static_cast<int>(value);
}

// Returns null when the object cannot be created, and callers store that null as it is. The fill
// covers only width * height pixels of the first level; with mipmaps, the rest of the chain is
// left to UpdateImageData.
Texture2D* BuildTexture(int width, int height, TextureFormat format, const Fill2D& fill, bool mipmaps)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->InitTexture(width, height, format, mipmaps ? Texture2D::kMipmapMask : 0, 1);
    texture->GetSettings().m_Aniso = 0;
    uint8_t* pixel = texture->GetRawImageData();
    const int bytes = GetBytesFromTextureFormat(format);
    for (int y = 0; y < height && pixel != nullptr; ++y)
        for (int x = 0; x < width; ++x, pixel += bytes)
            fill(pixel, x, y, width, height);
    if (mipmaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// The 3D counterpart of BuildTexture, without mipmaps. Pixels are packed with x fastest, then y,
// then z, and the fill gets no sizes.
Texture3D* Build3DTexture(int width, int height, int depth, TextureFormat format,
                          const std::function<void(uint8_t*, int, int, int)>& fill)
{
    Texture3D* texture = CreateObjectFromCode<Texture3D>();
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->InitTexture(width, height, depth, format, false);
    uint8_t* pixel = texture->GetImageData();
    const int bytes = GetBytesFromTextureFormat(format);
    for (int z = 0; z < depth && pixel != nullptr; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += bytes)
                fill(pixel, x, y, z);
    texture->UpdateImageData(false);
    return texture;
}

// Fills six faces, giving the fill a direction instead of coordinates. For each face the remap
// tables name the component that x, y and the fixed axis go to; the three differ, so the whole
// direction gets set. The size must be a power of two, or Cubemap::InitTexture refuses it.
Cubemap* BuildCubeTexture(int size, TextureFormat format, const std::function<void(uint8_t*, const float[3])>& fill)
{
    static const int kCubeXRemap[6] = {2, 2, 0, 0, 0, 0};
    static const int kCubeYRemap[6] = {1, 1, 2, 2, 1, 1};
    static const int kCubeZRemap[6] = {0, 0, 1, 1, 2, 2};
    static const float kCubeXSign[6] = {-1, 1, 1, 1, 1, -1};
    static const float kCubeYSign[6] = {-1, -1, 1, -1, -1, -1};
    static const float kCubeZSign[6] = {1, -1, 1, -1, 1, -1};
    Cubemap* texture = CreateObjectFromCode<Cubemap>();
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->InitTexture(size, size, format, 0, 6);
    const int bytes = GetBytesFromTextureFormat(format);
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* pixel = texture->GetRawImageData(face);
        for (int y = 0; y < size && pixel != nullptr; ++y)
            for (int x = 0; x < size; ++x, pixel += bytes)
            {
                float direction[3];
                // Maps x from 0..size to -1..1 at the texel's edge, not its centre: with size 2, x
                // = 0 gives -1 and x = 1 gives 0. Face 0 at x = y = 0 yields (1, 1, 1), so
                // directions are not normalised.
                direction[kCubeXRemap[face]] = kCubeXSign[face] * (2.0f * x / size - 1.0f);
                direction[kCubeYRemap[face]] = kCubeYSign[face] * (2.0f * y / size - 1.0f);
                direction[kCubeZRemap[face]] = kCubeZSign[face];
                fill(pixel, direction);
            }
    }
    texture->UpdateImageDataDontTouchMipmap();
    texture->SetWrapMode(kTexWrapClamp);
    texture->ApplySettings();
    return texture;
}

// For lookup textures: with repeat wrapping, filtering at one end would blend in the opposite end,
// such as black into the white end of the ramp.
void ClampAndApply(Texture2D* texture)
{
    if (texture == nullptr)
        return;
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    texture->ApplySettings();
}

TextureID IDOf(Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : 0;
}

// What binding a texture to a built-in environment does: the environment
// draws with the texture and follows its UV scale and mip bias, and the
// built-in vector of the index holds its texel size and device size.
void InitFromTexture(Facetry::TexEnv& texEnv, Texture* texture, int vectorIndex)
{
    if (texture == nullptr)
    {
        // Not made this time: nothing stays bound from an earlier start.
        if (Texture* previous = texEnv.GetTexture())
            previous->RemoveTexEnvUser(&texEnv, static_cast<int>(texEnv.GetUserIndex()));
        texEnv.SetTextureInfo(0, kTexDimNone, nullptr, nullptr);
        return;
    }
    // Joins the texture's user list (once) and takes its UV scale and mip
    // bias.
    texEnv.SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    // Reached only with a texture; when there is none, the vector keeps its earlier value.
    GetBuiltinShaderParamValues().SetVectorParam(
        vectorIndex, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                              static_cast<float>(texture->GetGLWidth()), static_cast<float>(texture->GetGLHeight())));
}
} // namespace

float AttenuateNormalized(float distanceSqr)
{
    if (distanceSqr > 1.0f)
        return 0.0f;
    const float attenuation = 1.0f / (1.0f + 25.0f * distanceSqr);
    if (distanceSqr < 0.64000005f)
        return attenuation;
    return attenuation * (1.0f + (distanceSqr - 0.64000005f) / -0.35999995f);
}

// Brightness drops with the squared distance from the centre and is 0 outside the inscribed
// ellipse. In a 64 x 64 image, (32, 32) gives 255, (48, 32) has d = 0.25 and gives 191, and (0,
// 32) gives 0. Width and height must be at least 2, because their halves are divisors.
uint8_t HaloValue(int x, int y, int width, int height)
{
    const int halfWidth = width / 2, halfHeight = height / 2;
    const float dy = static_cast<float>(y - halfHeight) / static_cast<float>(halfHeight);
    const float dx = static_cast<float>(x - halfWidth) / static_cast<float>(halfWidth);
    const float d = dx * dx + dy * dy;
    const float value = d > 1.0f ? 0.5f : (1.0f - d) * 255.0f + 0.5f;
    return static_cast<uint8_t>(TruncateRounded(value));
}

void RandomRotationPixels(uint8_t out[16 * 16 * 4])
{
    // Fixed start state of a xorshift generator, so each run produces the same pixels. The state
    // must not become all zero, or it would yield only zeros.
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;
    for (int i = 0; i < 16 * 16; ++i)
    {
        uint32_t t = x ^ (x << 11);
        t ^= t >> 8;
        const uint32_t next = t ^ w ^ (w >> 19);
        x = y;
        y = z;
        z = w;
        w = next;
        // The low 23 bits times 2^-23 give a fraction in [0, 1), scaled to an angle below a full
        // turn.
        const float angle = static_cast<float>(next & 0x7FFFFF) * 1.1920930376163597e-07f * 6.2831855f;
        const float c = std::cos(angle), s = std::sin(angle);
        // Stores the 2 x 2 rotation matrix (c, -s, s, c), moved from [-1, 1] to [0, 1]; a shader
        // has to undo this with 2v - 1. Angle 0 gives 255, 128, 128, 255.
        PutBytes(out + i * 4, UnitToByte(c * 0.5f + 0.5f), UnitToByte(-s * 0.5f + 0.5f), UnitToByte(s * 0.5f + 0.5f),
                 UnitToByte(c * 0.5f + 0.5f));
    }
}

void DitherMaskSlice(int z, uint8_t out[16])
{
    // The values 0 to 7 occur once each and give the order in which texels light up; the eight 9s
    // exceed any i, so they light only in the upper half.
    static const int kMask[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    const bool lower = z < 8;
    const int i = lower ? z : 15 - z;
    // Slices z and 15 - z are complements. Slice 0 is all 0, slice 7 lights 7 texels, slice 8
    // inverts that and lights 9, and slice 15 lights all 16.
    for (int j = 0; j < 16; ++j)
        out[j] = (kMask[j] < i) == lower ? 255 : 0;
}

void GenerateBuiltinTextures()
{
    if (gGenerated)
        return;
    // Set before building, so a texture that could not be made is not tried again until a release.
    gGenerated = true;
    // Read as 2v - 1, the bytes give about 0, 0 and 1, a normal pointing straight out; alpha
    // repeats red.
    gBump = BuildTexture(4, 4, kTexFormatRGBA32, Solid(127, 127, 255, 127), false);
    gWhite = BuildTexture(4, 4, kTexFormatRGBA32, Solid(255, 255, 255, 255), false);
    gBlack = BuildTexture(4, 4, kTexFormatRGBA32, Solid(0, 0, 0, 0), false);
    uint8_t rotation[16 * 16 * 4];
    RandomRotationPixels(rotation);
    // The lambda may hold the local array by reference because BuildTexture calls it only before
    // returning.
    gRandomRotation = BuildTexture(
        16, 16, kTexFormatRGBA32,
        [&rotation](uint8_t* pixel, int x, int y, int, int) { std::memcpy(pixel, rotation + (y * 16 + x) * 4, 4); },
        false);
    gRed = BuildTexture(4, 4, kTexFormatRGBA32, Solid(255, 0, 0, 0), true);
    gGray = BuildTexture(4, 4, kTexFormatRGBA32, Solid(127, 127, 127, 127), false);
    // The width of 256 makes x fit a byte exactly, so column 200 holds 200 in all four channels.
    gRamp = BuildTexture(
        256, 2, kTexFormatRGBA32,
        [](uint8_t* pixel, int x, int, int, int) {
            const uint8_t v = static_cast<uint8_t>(x);
            PutBytes(pixel, v, v, v, v);
        },
        false);
    ClampAndApply(gRamp);
    gHalo = BuildTexture(
        64, 64, kTexFormatAlpha8,
        [](uint8_t* pixel, int x, int y, int width, int height) { pixel[0] = HaloValue(x, y, width, height); }, false);
    ClampAndApply(gHalo);
    const bool sixteenBit = gGraphicsCaps.supportsTextureFormat[kTexFormatAlphaLum16];
    // The column is the squared distance times 1024. Sixteen bits keep the faint tail: column 512
    // stores 4854 or, in 8 bits, 19, while the last column stores 7 against 0.
    gAttenuation = BuildTexture(
        1024, 1, sixteenBit ? kTexFormatAlphaLum16 : kTexFormatAlpha8,
        [sixteenBit](uint8_t* pixel, int x, int, int width, int) {
            const float attenuation = AttenuateNormalized(static_cast<float>(x) / static_cast<float>(width));
            if (sixteenBit)
            {
                const uint16_t value = static_cast<uint16_t>(TruncateRounded(attenuation * 65535.0f + 0.5f));
                std::memcpy(pixel, &value, sizeof(value));
            }
            else
                pixel[0] = static_cast<uint8_t>(TruncateRounded(attenuation * 255.0f + 0.5f));
        },
        false);
    ClampAndApply(gAttenuation);
    gDefault2D = BuildTexture(16, 16, kTexFormatRGBA32, Solid(128, 128, 128, 128), false);
    if (gGraphicsCaps.has3DTexture)
        gDefault3D = Build3DTexture(1, 1, 1, kTexFormatRGBA32,
                                    [](uint8_t* pixel, int, int, int) { PutBytes(pixel, 128, 128, 128, 128); });
    gDefaultCube =
        BuildCubeTexture(1, kTexFormatRGBA32, [](uint8_t* pixel, const float*) { PutBytes(pixel, 128, 128, 128, 128); });
    if (gGraphicsCaps.has3DTexture)
    {
        Texture3D* dither = CreateObjectFromCode<Texture3D>();
        if (dither != nullptr)
        {
            dither->SetHideFlags(kBuiltinHideFlags);
            dither->InitTexture(4, 4, 16, kTexFormatAlpha8, false);
            // Nearest filtering keeps the mask at 0 or 255 instead of blending neighbouring texels
            // and slices.
            dither->GetSettings().m_FilterMode = kTexFilterNearest;
            dither->GetSettings().m_Aniso = 0;
            dither->ApplySettings();
            // Each Alpha8 slice takes 4 * 4 = 16 bytes, so slice z starts at z * 16.
            for (int z = 0; z < 16; ++z)
                DitherMaskSlice(z, dither->GetImageData() + z * 16);
            dither->UpdateImageData(false);
            gDitherMask = dither;
        }
    }
    SetDefaultTexture(kTexDim2D, IDOf(gDefault2D));
    // Without 3D texture support the pointer is null and 0 is recorded.
    SetDefaultTexture(kTexDim3D, IDOf(gDefault3D));
    SetDefaultTexture(kTexDimCUBE, IDOf(gDefaultCube));
    SetDefaultTexture(kTexDimAny, IDOf(gDefault2D));
    ReinitBuiltinTextures();
}

void ReinitBuiltinTextures()
{
    struct Binding
    {
        int texEnv;
        Texture* texture;
        int vector;
    };
    // Built on each call, so the pointers are current after a release and a new generation.
    // Several names share one texture, but each has its own vector index.
    const Binding bindings[] = {
        {kShaderTexEnvWhite, gWhite, 85},
        {kShaderTexEnvBlack, gBlack, 86},
        {kShaderTexEnvRed, gRed, 87},
        {kShaderTexEnvGray, gGray, 88},
        {kShaderTexEnvGrey, gGray, 89},
        {kShaderTexEnvGrayscaleRamp, gRamp, 90},
        {kShaderTexEnvGreyscaleRamp, gRamp, 91},
        {kShaderTexEnvBump, gBump, 92},
        {kShaderTexEnvLightmap, gBlack, 93},
        {kShaderTexEnvVexelLightmap, gBlack, 94},
        {kShaderTexEnvVexelLightmapInd, gBlack, 95},
        {kShaderTexEnvVexelLightmapThird, gBlack, 96},
        {kShaderTexEnvDitherMaskLOD, gDitherMask, 99},
        {kShaderTexEnvRandomRotation16, gRandomRotation, 100},
    };
    for (const Binding& binding : bindings)
        InitFromTexture(GetBuiltinShaderParamValues().GetWritableTexEnvParam(binding.texEnv), binding.texture,
                        binding.vector);
}

void ReleaseBuiltinTextures()
{
    // Goes through all environments, not just those in the binding table, and must come before the
    // textures are destroyed, while they can still be taken off their user lists.
    for (int index = 0; index < kShaderTexEnvCount; ++index)
    {
        Facetry::TexEnv& texEnv = GetBuiltinShaderParamValues().GetWritableTexEnvParam(index);
        if (Texture* texture = texEnv.GetTexture())
            texture->RemoveTexEnvUser(&texEnv, static_cast<int>(texEnv.GetUserIndex()));
    }
    const int ids[] = {gWhite.GetInstanceID(),        gBlack.GetInstanceID(),       gRed.GetInstanceID(),
                       gGray.GetInstanceID(),         gRamp.GetInstanceID(),        gBump.GetInstanceID(),
                       gHalo.GetInstanceID(),         gAttenuation.GetInstanceID(), gRandomRotation.GetInstanceID(),
                       gDefault2D.GetInstanceID(),    gDefault3D.GetInstanceID(),   gDitherMask.GetInstanceID(),
                       gDefaultCube.GetInstanceID()};
    for (int id : ids)
        DestroySingleObject(Object::IDToPointerNoThreadCheck(id));
    gWhite = gBlack = gRed = gGray = gRamp = gBump = gHalo = gAttenuation = gRandomRotation = gDefault2D = nullptr;
    gDefault3D = gDitherMask = nullptr;
    gDefaultCube = nullptr;
    // Otherwise GetDefaultTexture would go on returning ids of destroyed textures.
    for (int dimension = 0; dimension < kTexDimCount; ++dimension)
        SetDefaultTexture(static_cast<TextureDimension>(dimension), 0);
    gGenerated = false;
}

// Null before generation, after a release, or if the texture could not be made; the other pointer
// getters behave the same.
Texture2D* GetWhiteTexture()
{
    return gWhite;
}

Texture2D* GetBlackTexture()
{
    return gBlack;
}

Texture2D* GetAttenuationTexture()
{
    return gAttenuation;
}

Texture2D* GetHaloTexture()
{
    return gHalo;
}

// Gives 0 instead of failing when there is no black texture.
TextureID GetBlackTextureID()
{
    return IDOf(gBlack);
}
} // namespace builtintex
