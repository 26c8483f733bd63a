// The Metal stand-in. Sections:
//   1. availability switch and descriptor classes looked up by name
//   2. enumerations (values as the Metal device maps them)
//   3. descriptors (plain records the caller fills)
//   4. objects: buffers, textures, state objects, libraries and functions
//   5. encoders, command buffers and the queue with its completion thread
//   6. the device and the call trace
//
// Nothing is drawn: every object keeps its descriptor's contents and every
// call that changes encoder or queue state appends one line to the device's
// trace, so tests read what the Metal device asked for. A command buffer
// completes on the queue's own thread, as a GPU's would, and can be held
// back so that a test decides when the "GPU" has finished a frame.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mtlshim
{
// ---- 1. availability -------------------------------------------------------

// Off: no device and no descriptor class exists, as on a system without
// Metal; the program must start and choose another device.
void SetMetalAvailable(bool available);
bool IsMetalAvailable();

// A descriptor class handle; null when the class is unknown or Metal is off.
struct DescriptorClass
{
    const char* name;
};
const DescriptorClass* ClassNamed(const char* name);

// ---- 2. enumerations -------------------------------------------------------

enum BlendFactor
{
    kBlendZero = 0, kBlendOne, kBlendSourceColor, kBlendOneMinusSourceColor, kBlendSourceAlpha,
    kBlendOneMinusSourceAlpha, kBlendDestinationColor, kBlendOneMinusDestinationColor,
    kBlendDestinationAlpha, kBlendOneMinusDestinationAlpha, kBlendSourceAlphaSaturated
};
enum BlendOperation { kBlendOpAdd = 0, kBlendOpSubtract, kBlendOpReverseSubtract, kBlendOpMin, kBlendOpMax };
enum CompareFunction
{
    kCompareNever = 0, kCompareLess, kCompareEqual, kCompareLessEqual, kCompareGreater,
    kCompareNotEqual, kCompareGreaterEqual, kCompareAlways
};
enum StencilOperation
{
    kStencilKeep = 0, kStencilZero, kStencilReplace, kStencilIncrementClamp, kStencilDecrementClamp,
    kStencilInvert, kStencilIncrementWrap, kStencilDecrementWrap
};
enum CullMode { kCullNone = 0, kCullFront, kCullBack };
enum Winding { kWindingClockwise = 0, kWindingCounterClockwise };
enum TriangleFillMode { kFillFill = 0, kFillLines };
enum SamplerMinMagFilter { kFilterNearest = 0, kFilterLinear };
enum SamplerMipFilter { kMipNotMipmapped = 0, kMipNearest, kMipLinear };
enum SamplerAddressMode { kAddressClampToEdge = 0, kAddressRepeat = 2 };
enum LoadAction { kLoadDontCare = 0, kLoadLoad, kLoadClear };
enum StoreAction { kStoreDontCare = 0, kStoreStore, kStoreMultisampleResolve };
enum CommandBufferStatus { kStatusNotEnqueued = 0, kStatusCommitted = 2, kStatusCompleted = 4 };

// ---- 3. descriptors --------------------------------------------------------

struct TextureDescriptor
{
    int textureType = 2;  // 2D
    int pixelFormat = 0;
    int width = 1;
    int height = 1;
    int depth = 1;
    int mipmapLevelCount = 1;
    int sampleCount = 1;
    int arrayLength = 1;
};

struct SamplerDescriptor
{
    int minFilter = kFilterNearest;
    int magFilter = kFilterNearest;
    int mipFilter = kMipNotMipmapped;
    int maxAnisotropy = 1;
    int sAddressMode = kAddressClampToEdge;
    int tAddressMode = kAddressClampToEdge;
    int rAddressMode = kAddressClampToEdge;
    std::string label;
};

struct StencilDescriptor
{
    int stencilCompareFunction = kCompareAlways;
    int stencilFailureOperation = kStencilKeep;
    int depthFailureOperation = kStencilKeep;
    int depthStencilPassOperation = kStencilKeep;
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
};

struct DepthStencilDescriptor
{
    int depthCompareFunction = kCompareAlways;
    bool depthWriteEnabled = false;
    // Absent: no stencil test on that face.
    std::shared_ptr<StencilDescriptor> frontFaceStencil;
    std::shared_ptr<StencilDescriptor> backFaceStencil;
    std::string label;
};

class Function;

struct RenderPipelineColorAttachmentDescriptor
{
    int pixelFormat = 0;
    bool blendingEnabled = false;
    int sourceRGBBlendFactor = kBlendOne;
    int destinationRGBBlendFactor = kBlendZero;
    int rgbBlendOperation = kBlendOpAdd;
    int sourceAlphaBlendFactor = kBlendOne;
    int destinationAlphaBlendFactor = kBlendZero;
    int alphaBlendOperation = kBlendOpAdd;
    int writeMask = 15;  // 8 red, 4 green, 2 blue, 1 alpha
};

struct VertexAttributeDescriptor
{
    int format = 0;  // 0: invalid (attribute unused)
    int offset = 0;
    int bufferIndex = 0;
};

struct VertexBufferLayoutDescriptor
{
    int stride = 0;
    int stepFunction = 1;  // per vertex
    int stepRate = 1;
};

struct VertexDescriptor
{
    VertexAttributeDescriptor attributes[31];
    VertexBufferLayoutDescriptor layouts[31];
};

struct RenderPipelineDescriptor
{
    RenderPipelineColorAttachmentDescriptor colorAttachments[4];
    int depthAttachmentPixelFormat = 0;
    int stencilAttachmentPixelFormat = 0;
    int sampleCount = 1;
    std::shared_ptr<Function> vertexFunction;
    std::shared_ptr<Function> fragmentFunction;
    std::shared_ptr<VertexDescriptor> vertexDescriptor;
    std::string label;
};

class Texture;

struct RenderPassAttachmentDescriptor
{
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Texture> resolveTexture;
    int level = 0;
    int slice = 0;
    int loadAction = kLoadDontCare;
    int storeAction = kStoreDontCare;
    float clearColor[4] = {0, 0, 0, 1};
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

struct RenderPassDescriptor
{
    RenderPassAttachmentDescriptor colorAttachments[4];
    RenderPassAttachmentDescriptor depthAttachment;
    RenderPassAttachmentDescriptor stencilAttachment;
};

// What a failed creation or compile reports.
struct Error
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

// ---- 4. objects ------------------------------------------------------------

class Device;

class Object
{
public:
    virtual ~Object() = default;
    std::string label;
};

class Buffer : public Object
{
public:
    explicit Buffer(size_t length) : m_Bytes(length) {}
    void* contents() { return m_Bytes.data(); }
    size_t length() const { return m_Bytes.size(); }

private:
    std::vector<unsigned char> m_Bytes;
};

// Level 0 of slice 0 holds bytes (tightly packed rows as the caller wrote
// them); other levels are recorded only as calls.
class Texture : public Object
{
public:
    explicit Texture(const TextureDescriptor& desc) : descriptor(desc) {}
    void replaceRegion(int x, int y, int w, int h, int level, int slice, const void* bytes, int bytesPerRow);
    // Copies rows written by replaceRegion back; rows never written read as 0.
    void getBytes(void* out, int bytesPerRow, int x, int y, int w, int h, int level) const;

    const TextureDescriptor descriptor;
    int bytesPerPixel = 4;

private:
    std::vector<unsigned char> m_Level0;
};

class SamplerState : public Object
{
public:
    explicit SamplerState(const SamplerDescriptor& desc) : descriptor(desc) { label = desc.label; }
    const SamplerDescriptor descriptor;
};

class DepthStencilState : public Object
{
public:
    explicit DepthStencilState(const DepthStencilDescriptor& desc) : descriptor(desc) { label = desc.label; }
    const DepthStencilDescriptor descriptor;
};

class RenderPipelineState : public Object
{
public:
    explicit RenderPipelineState(const RenderPipelineDescriptor& desc) : descriptor(desc) { label = desc.label; }
    const RenderPipelineDescriptor descriptor;
};

class Library;

class Function : public Object
{
public:
    Function(std::string functionName, std::shared_ptr<const std::string> source)
        : name(std::move(functionName)), librarySource(std::move(source))
    {
    }
    const std::string name;
    // The text of the library the function came from.
    const std::shared_ptr<const std::string> librarySource;
};

class Library : public Object
{
public:
    explicit Library(std::string source) : m_Source(std::make_shared<const std::string>(std::move(source))) {}
    // The stand-in compiler's functions: a name the source follows with an
    // opening parenthesis (spaces between allowed).
    std::shared_ptr<Function> newFunctionWithName(const std::string& name) const;
    const std::string& source() const { return *m_Source; }

private:
    std::shared_ptr<const std::string> m_Source;
};

// ---- 5. encoders, command buffers, queue -----------------------------------

class RenderCommandEncoder : public Object
{
public:
    RenderCommandEncoder(Device& device, const RenderPassDescriptor& pass) : descriptor(pass), m_Device(device) {}
    void setRenderPipelineState(const RenderPipelineState* state);
    void setDepthStencilState(const DepthStencilState* state);
    void setStencilReferenceValue(uint32_t value);
    void setCullMode(int mode);
    void setFrontFacingWinding(int winding);
    void setDepthBias(float bias, float slopeScale, float clamp);
    void setTriangleFillMode(int mode);
    void setViewport(double x, double y, double w, double h, double znear, double zfar);
    void setScissorRect(int x, int y, int w, int h);
    void setVertexBuffer(const Buffer* buffer, size_t offset, int index);
    void setFragmentBuffer(const Buffer* buffer, size_t offset, int index);
    void setVertexTexture(const Texture* texture, int index);
    void setFragmentTexture(const Texture* texture, int index);
    void setFragmentSamplerState(const SamplerState* sampler, int index);
    void drawPrimitives(int primitive, int start, int count);
    void drawIndexedPrimitives(int primitive, int indexCount, int indexType, const Buffer* indices, size_t offset);
    void endEncoding();
    bool ended() const { return m_Ended; }

    const RenderPassDescriptor descriptor;

private:
    void Record(const std::string& line);
    Device& m_Device;
    bool m_Ended = false;
};

class BlitCommandEncoder : public Object
{
public:
    explicit BlitCommandEncoder(Device& device) : m_Device(device) {}
    void generateMipmapsForTexture(const Texture* texture);
    void copyFromTexture(const Texture* source, int x, int y, int w, int h, const Texture* destination);
    void endEncoding();

private:
    Device& m_Device;
};

class CommandQueue;

// A drawable of the view's layer: the texture shown once presented.
class Drawable : public Object
{
public:
    explicit Drawable(std::shared_ptr<Texture> drawableTexture) : texture(std::move(drawableTexture)) {}
    const std::shared_ptr<Texture> texture;
};

// The view's layer: hands out one drawable of its size and format per call.
class MetalLayer : public Object
{
public:
    // Null when no device is set, the size is empty or drawables are
    // withheld (a system that has none to give this frame).
    std::shared_ptr<Drawable> nextDrawable();

    std::shared_ptr<Device> device;
    int pixelFormat = 80;
    int width = 0;
    int height = 0;
    bool framebufferOnly = true;
    bool presentsWithTransaction = true;
    bool drawsAsynchronously = false;
    float backgroundColor[4] = {0, 0, 0, 0};
    bool withholdDrawables = false;
    int drawablesGiven = 0;
};

class CommandBuffer : public Object, public std::enable_shared_from_this<CommandBuffer>
{
public:
    CommandBuffer(Device& device, CommandQueue& queue) : m_Device(device), m_Queue(queue) {}
    std::shared_ptr<RenderCommandEncoder> renderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass);
    std::shared_ptr<BlitCommandEncoder> blitCommandEncoder();
    // Runs on the queue's completion thread once the buffer has completed.
    void addCompletedHandler(std::function<void(CommandBuffer&)> handler);
    void presentDrawable(const Drawable* drawable);
    void commit();
    // Blocks until completed; a held queue lets this buffer through.
    void waitUntilCompleted();
    int status() const;

private:
    friend class CommandQueue;
    Device& m_Device;
    CommandQueue& m_Queue;
    std::vector<std::function<void(CommandBuffer&)>> m_Handlers;
    int m_Status = kStatusNotEnqueued;
};

// Completes committed buffers in commit order on a thread of its own. While
// held, nothing completes until ReleaseCompletions (or a wait on a buffer).
class CommandQueue : public Object
{
public:
    explicit CommandQueue(Device& device);
    ~CommandQueue() override;
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    std::shared_ptr<CommandBuffer> commandBuffer();

    void HoldCompletions();
    // Lets every buffer committed so far complete (and later ones too).
    void ReleaseCompletions();
    // Returns once every committed buffer has completed and its handlers ran.
    void WaitIdle();
    int CompletedCount() const;

private:
    friend class CommandBuffer;
    void Commit(std::shared_ptr<CommandBuffer> buffer);
    void Wait(const CommandBuffer& buffer);
    void Run();

    Device& m_Device;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::shared_ptr<CommandBuffer>> m_Committed;
    const CommandBuffer* m_WaitedFor = nullptr;
    bool m_Held = false;
    bool m_Busy = false;
    bool m_Quit = false;
    int m_Completed = 0;
    std::thread m_Thread;
};

// ---- 6. device and trace ---------------------------------------------------

class Device : public std::enable_shared_from_this<Device>
{
public:
    explicit Device(std::string deviceName = "Vexel Metal stand-in") : name(std::move(deviceName)) {}

    std::shared_ptr<CommandQueue> newCommandQueue();
    std::shared_ptr<Buffer> newBufferWithLength(size_t length);
    std::shared_ptr<Buffer> newBufferWithBytes(const void* bytes, size_t length);
    std::shared_ptr<Texture> newTextureWithDescriptor(const TextureDescriptor& desc);
    std::shared_ptr<SamplerState> newSamplerStateWithDescriptor(const SamplerDescriptor& desc);
    std::shared_ptr<DepthStencilState> newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& desc);
    // Fails (null, error filled) when a function is missing or a pipeline
    // failure was asked for with FailPipelinesLabelled.
    std::shared_ptr<RenderPipelineState> newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& desc,
                                                                              Error* error);
    // The stand-in compiler: fails when the source holds a text given to
    // FailCompilesContaining, or is empty, or its braces do not balance.
    std::shared_ptr<Library> newLibraryWithSource(const std::string& source, Error* error);

    void FailCompilesContaining(const std::string& text, const std::string& description, const std::string& reason);
    void FailPipelinesLabelled(const std::string& label);

    // One line per recorded call, in call order (any thread).
    std::vector<std::string> Trace() const;
    void ClearTrace();
    void Record(const std::string& line);
    int CreatedCount(const std::string& kind) const;

    const std::string name;

private:
    struct CompileFailure
    {
        std::string text, description, reason;
    };
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Trace;
    std::vector<CompileFailure> m_CompileFailures;
    std::vector<std::string> m_FailedPipelineLabels;
};

// The system device: a fresh one per call while Metal is available, else null.
std::shared_ptr<Device> CreateSystemDefaultDevice();

}  // namespace mtlshim
