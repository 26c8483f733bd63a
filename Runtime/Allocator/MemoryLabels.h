// Memory labels: every allocation of the engine names one of these, and the
// memory manager routes it to an allocator by its number.
#pragma once

#include <cstdint>

#define VX_MEMORY_LABELS(X)                                                                          \
    X(Default) X(Permanent) X(NewDelete) X(MallocFree) X(Thread) X(PVS) X(Manager)                   \
    X(DynamicGeometry) X(VertexData) X(ImmediateGeometry) X(Geometry) X(BatchedGeometry)             \
    X(Particles) X(Texture) X(Shader) X(TextureCache) X(GfxDevice) X(GfxThread) X(Animation)         \
    X(Audio) X(AudioData) X(AudioProcessing) X(FMOD) X(FMODStream) X(FMODSample) X(FMODExtraDSP)     \
    X(Font) X(Physics) X(Serialization) X(Input) X(IO) X(IO2) X(ThreadStack) X(TextAsset)            \
    X(GarbageCollector) X(GLib) X(GLibImage) X(Mono) X(MonoCode) X(BaseObject) X(Resource)           \
    X(Renderer) X(Transform) X(File) X(TempOverflow) X(Network) X(WebCam) X(Profiler)                \
    X(MemoryProfiler) X(MemoryProfilerString) X(Culling) X(Skinning) X(Terrain) X(Shadow) X(STL)     \
    X(String) X(StaticString) X(DynamicArray) X(UTF16String) X(Utility) X(Curl) X(PoolAlloc)         \
    X(Navigation) X(AssetServerCache) X(TypeTree) X(ScriptManager) X(Substance) X(Sprites)           \
    X(ClusterRenderer) X(EditorGui) X(EditorUtility) X(VersionControl) X(UndoBuffer) X(Undo)         \
    X(AssetDatabase) X(PreviewImage) X(AssetImporter) X(FBXImporter) X(TempAlloc) X(PS3VideoMemory)  \
    X(PS3RingBuffers) X(PS3RSXBuffers) X(PS3DelayedRelease) X(PSP2GXMBuffers)                        \
    X(PSP2GXMVertexData) X(WinRTTLS)

// The label numbers; usable as template arguments (stl_allocator).
enum MemLabelIdentifier : int
{
#define VX_LABEL_ID(name) kMem##name##Id,
    VX_MEMORY_LABELS(VX_LABEL_ID)
#undef VX_LABEL_ID
    kMemLabelCount
};

static_assert(kMemLabelCount == 86, "the engine has 86 memory labels");

struct MemLabelId
{
    constexpr MemLabelId() : label(kMemDefaultId) {}
    constexpr MemLabelId(MemLabelIdentifier identifier) : label(identifier) {}
    constexpr bool operator==(const MemLabelId& other) const { return label == other.label; }
    constexpr bool operator!=(const MemLabelId& other) const { return label != other.label; }

    MemLabelIdentifier label;
};

typedef const MemLabelId& MemLabelRef;

// One variable per label. They hold their number from the moment the program
// is loaded (constant initialisation), so static constructors that allocate
// before any code runs already see the right numbers.
#define VX_LABEL_VARIABLE(name) inline constexpr MemLabelId kMem##name{kMem##name##Id};
VX_MEMORY_LABELS(VX_LABEL_VARIABLE)
#undef VX_LABEL_VARIABLE

// Display names: the variable names without their kMem prefix.
extern const char* const MemLabelName[kMemLabelCount];
