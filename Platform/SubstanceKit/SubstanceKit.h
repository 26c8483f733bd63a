// The procedural-material kit: a linker that joins graph packages into one
// binary with derived outputs, and an engine that makes handles from such
// binaries, describes their inputs and renders their outputs. The engine
// reaches it only through this interface; every call returns 0 on success.
//
// The game runs with the null kit, whose every call fails: nothing links,
// so every procedural material ends up broken and generates nothing. Tests
// install a kit of their own.
#pragma once

#include <cstddef>
#include <cstdint>

// Opaque handles of the kit.
struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceContext;
struct SubstanceHandle;

// One channel of a derived output: which output feeds it, from which of its
// channels, and two levels.
struct SubstanceLinkerChannel
{
    uint32_t outputIdentifier = 0;
    uint32_t sourceChannel = 0;
    float levelMin = 0.0f;
    float levelMax = 0.0f;
};

// A derived output: red, green, blue and alpha, then 1 for a normal map.
struct SubstanceLinkerOutputDesc
{
    SubstanceLinkerChannel channels[4];
    uint32_t normalMap = 0;
};

// What the engine handle tells of one input; the identifier comes first.
struct SubstanceInputDesc
{
    uint32_t identifier = 0;
    uint32_t type = 0;
};

// One rendered output: the pixel buffer (the full mip chain), the level-0
// size, the pixel format and channel order, and the mip count (0: the full
// chain).
struct SubstanceTexture_
{
    void* buffer = nullptr;
    uint16_t level0Width = 0;
    uint16_t level0Height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelsOrder = 0;
    uint8_t mipmapCount = 0;
};

// Called while packages are pushed when an identifier of the package being
// pushed collides: type 0 an output, 1 an input.
typedef void (*SubstanceLinkerUIDCollision)(SubstanceLinkerHandle* handle, int type, uint32_t previous,
                                            uint32_t next);

// The kit's allocation of output pixel buffers, handed to it by the engine.
typedef void* (*SubstanceKitAllocate)(size_t bytes);

class SubstanceKit
{
public:
    virtual ~SubstanceKit() = default;

    // --- the linker ---
    virtual int substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t apiVersion,
                                           uint32_t platform) = 0;
    virtual int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, int kind,
                                                  SubstanceLinkerUIDCollision callback) = 0;
    virtual int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context) = 0;
    virtual int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes,
                                                        size_t size) = 0;
    virtual int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* handle, uint32_t* outIdentifier,
                                                  int formatCode, int mipCount, int kind,
                                                  const SubstanceLinkerOutputDesc& output) = 0;
    virtual int substanceLinkerConstifyInput(SubstanceLinkerHandle* handle, uint32_t inputIdentifier,
                                             const int values[4]) = 0;
    virtual int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode,
                                                   uint32_t outputIdentifier) = 0;
    // The binary stays readable until the handle is released.
    virtual int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** bytes, size_t* size) = 0;
    virtual int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle) = 0;
    virtual int substanceLinkerContextRelease(SubstanceLinkerContext* context) = 0;

    // --- the engine ---
    virtual int substanceContextInit(SubstanceContext** context) = 0;
    virtual int substanceContextRelease(SubstanceContext* context) = 0;
    // The binary must outlive the handle.
    virtual int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* binary,
                                    size_t size, int reserved) = 0;
    // Fails for an index past the last input.
    virtual int substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* out) = 0;
    virtual int substanceHandleRelease(SubstanceHandle* handle) = 0;
    // Sets input index to the values (as many as its kind has).
    virtual int substanceHandleSetInput(SubstanceHandle* handle, uint32_t index, int internalType,
                                        const float values[4]) = 0;
    // Renders the output of that identifier into a buffer it takes from
    // allocate.
    virtual int substanceHandleRender(SubstanceHandle* handle, uint32_t outputIdentifier, SubstanceTexture_* out,
                                      SubstanceKitAllocate allocate) = 0;
};

// Every call fails with kSubstanceKitUnavailable and touches no argument.
class NullSubstanceKit : public SubstanceKit
{
public:
    static constexpr int kSubstanceKitUnavailable = 1;

    int substanceLinkerContextInit(SubstanceLinkerContext**, uint32_t, uint32_t) override;
    int substanceLinkerContextSetCallback(SubstanceLinkerContext*, int, SubstanceLinkerUIDCollision) override;
    int substanceLinkerHandleInit(SubstanceLinkerHandle**, SubstanceLinkerContext*) override;
    int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle*, const void*, size_t) override;
    int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle*, uint32_t*, int, int, int,
                                          const SubstanceLinkerOutputDesc&) override;
    int substanceLinkerConstifyInput(SubstanceLinkerHandle*, uint32_t, const int[4]) override;
    int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle*, int, uint32_t) override;
    int substanceLinkerHandleLink(SubstanceLinkerHandle*, const void**, size_t*) override;
    int substanceLinkerHandleRelease(SubstanceLinkerHandle*) override;
    int substanceLinkerContextRelease(SubstanceLinkerContext*) override;
    int substanceContextInit(SubstanceContext**) override;
    int substanceContextRelease(SubstanceContext*) override;
    int substanceHandleInit(SubstanceHandle**, SubstanceContext*, const void*, size_t, int) override;
    int substanceHandleGetInputDesc(SubstanceHandle*, uint32_t, SubstanceInputDesc*) override;
    int substanceHandleRelease(SubstanceHandle*) override;
    int substanceHandleSetInput(SubstanceHandle*, uint32_t, int, const float[4]) override;
    int substanceHandleRender(SubstanceHandle*, uint32_t, SubstanceTexture_*, SubstanceKitAllocate) override;
};

// The kit in use: the null kit until another is installed; null puts the
// null kit back.
SubstanceKit& GetSubstanceKit();
void SetSubstanceKit(SubstanceKit* kit);
