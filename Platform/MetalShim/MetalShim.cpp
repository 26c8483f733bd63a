// The Metal stand-in's objects, its fake compiler and its completion
// thread (see MetalShim.h).
#include "Platform/MetalShim/MetalShim.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

namespace mtlshim
{
namespace
{
// Acts out Metal's objects without a GPU: calls append lines of text to their device's trace, to
// be read back and compared, and textures keep only the pixels uploaded to them. A queue makes
// command buffers, and committing one puts it in the queue's list, from which the queue's thread
// takes buffers in order, runs their completion handlers and marks them completed. The queue's
// mutex guards the list and each buffer's status and handlers; the device's mutex guards the trace
// and the failures asked for. This switch governs class lookups and device creation.
std::atomic<bool> s_MetalAvailable{true};

const DescriptorClass kShimClasses[] = {
    {"MTLDepthStencilDescriptor"},
    {"MTLStencilDescriptor"},
    {"MTLRenderPipelineDescriptor"},
    {"MTLRenderPipelineColorAttachmentDescriptor"},
    {"MTLRenderPassDescriptor"},
    {"MTLRenderPassAttachmentDescriptor"},
    {"MTLRenderPassColorAttachmentDescriptor"},
    {"MTLRenderPassDepthAttachmentDescriptor"},
    {"MTLRenderPassStencilAttachmentDescriptor"},
    {"MTLSamplerDescriptor"},
    {"MTLVertexDescriptor"},
    {"MTLVertexAttributeDescriptor"},
    {"MTLVertexBufferLayoutDescriptor"},
    {"MTLTextureDescriptor"},
};

// Puts a word in the line even for a null or unlabelled object, so that no argument drops out of
// the trace.
std::string ShimObjectName(const Object* object)
{
    if (object == nullptr)
        return "null";
    return object->label.empty() ? std::string("unlabelled") : object->label;
}
}  // namespace

// Acts on later lookups and device creations; a device that exists already goes on working.
void SetMetalAvailable(bool available)
{
    s_MetalAvailable = available;
}

bool IsMetalAvailable()
{
    return s_MetalAvailable;
}

// The result points into the static table, so it stays valid and is the same for the same name.
// With Metal switched off no name is found, as on a system that lacks the classes.
const DescriptorClass* ClassNamed(const char* name)
{
    if (!s_MetalAvailable || name == nullptr)
        return nullptr;
    for (const DescriptorClass& c : kShimClasses)
        if (std::strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

std::shared_ptr<Device> CreateSystemDefaultDevice()
{
    if (!s_MetalAvailable)
        return nullptr;
    return std::make_shared<Device>();
}

// ---- textures ---------------------------------------------------------------

void Texture::replaceRegion(int x, int y, int w, int h, int level, int slice, const void* bytes, int bytesPerRow)
{
    // Uploads to other levels or slices are ignored, as are regions that are empty or reach
    // outside the texture. The sums are made in 64 bits, because x = 2147483647 with w = 1 would
    // overflow an int.
    if (level != 0 || slice != 0 || bytes == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 ||
        int64_t{x} + w > descriptor.width || int64_t{y} + h > descriptor.height)
        return;
    const size_t rowBytes = static_cast<size_t>(descriptor.width) * bytesPerPixel;
    // The first upload makes the whole level, filled with zeros, so pixels outside the uploaded
    // region read as 0.
    m_Level0.resize(rowBytes * descriptor.height);
    // In a texture 4 pixels wide with 4 bytes a pixel, a region at (1, 2) starts at byte 2 × 16 +
    // 4 = 36. The source's rows lie bytesPerRow apart, which may be more than the region's width
    // needs.
    for (int row = 0; row < h; ++row)
        std::memcpy(&m_Level0[(y + row) * rowBytes + static_cast<size_t>(x) * bytesPerPixel],
                    static_cast<const unsigned char*>(bytes) + static_cast<size_t>(row) * bytesPerRow,
                    static_cast<size_t>(w) * bytesPerPixel);
}

void Texture::getBytes(void* out, int bytesPerRow, int x, int y, int w, int h, int level) const
{
    // A refused call leaves the caller's memory as it was.
    if (level != 0 || out == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 || int64_t{x} + w > descriptor.width ||
        int64_t{y} + h > descriptor.height)
        return;
    const size_t rowBytes = static_cast<size_t>(descriptor.width) * bytesPerPixel;
    for (int row = 0; row < h; ++row)
    {
        unsigned char* dst = static_cast<unsigned char*>(out) + static_cast<size_t>(row) * bytesPerRow;
        // Before the first upload there is no storage to read, so the region is given as zeros.
        if (m_Level0.empty())
            std::memset(dst, 0, static_cast<size_t>(w) * bytesPerPixel);
        else
            std::memcpy(dst, &m_Level0[(y + row) * rowBytes + static_cast<size_t>(x) * bytesPerPixel],
                        static_cast<size_t>(w) * bytesPerPixel);
    }
}

// ---- libraries --------------------------------------------------------------

std::shared_ptr<Function> Library::newFunctionWithName(const std::string& name) const
{
    // An empty name would be found at every position of the text.
    if (name.empty())
        return nullptr;
    const std::string& text = *m_Source;
    // Looks for the name as a whole word with an opening parenthesis after it, spaces between them
    // allowed. For "main", the text "domain(" fails on the letter before it and "main0(" on the
    // digit after it, while "main (" matches. A failed match moves the search on by one character.
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    {
        size_t after = at + name.size();
        while (after < text.size() && text[after] == ' ')
            ++after;
        const bool wordStart = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
        if (wordStart && after < text.size() && text[after] == '(')
            return std::make_shared<Function>(name, m_Source);
    }
    return nullptr;
}

// ---- encoders -----------------------------------------------------------------

void RenderCommandEncoder::Record(const std::string& line)
{
    // All encoders of a device share its trace, so their lines stand in the order of the calls.
    m_Device.Record(line);
}

void RenderCommandEncoder::setRenderPipelineState(const RenderPipelineState* state)
{
    Record("setRenderPipelineState " + ShimObjectName(state));
}

void RenderCommandEncoder::setDepthStencilState(const DepthStencilState* state)
{
    Record("setDepthStencilState " + ShimObjectName(state));
}

void RenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    Record("setStencilReferenceValue " + std::to_string(value));
}

void RenderCommandEncoder::setCullMode(int mode)
{
    Record("setCullMode " + std::to_string(mode));
}

void RenderCommandEncoder::setFrontFacingWinding(int winding)
{
    // Any value other than counter-clockwise is written as cw.
    Record(winding == kWindingCounterClockwise ? "setFrontFacingWinding ccw" : "setFrontFacingWinding cw");
}

void RenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp)
{
    Record("setDepthBias " + std::to_string(bias) + " " + std::to_string(slopeScale) + " " + std::to_string(clamp));
}

void RenderCommandEncoder::setTriangleFillMode(int mode)
{
    Record(mode == kFillLines ? "setTriangleFillMode lines" : "setTriangleFillMode fill");
}

void RenderCommandEncoder::setViewport(double x, double y, double w, double h, double znear, double zfar)
{
    // The rectangle is cut to whole numbers, so a width of 99.9 is written as 99; the depth range
    // keeps its decimals.
    Record("setViewport " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)) + " " +
           std::to_string(static_cast<int>(w)) + " " + std::to_string(static_cast<int>(h)) + " " +
           std::to_string(znear) + " " + std::to_string(zfar));
}

void RenderCommandEncoder::setScissorRect(int x, int y, int w, int h)
{
    Record("setScissorRect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
           std::to_string(h));
}

void RenderCommandEncoder::setVertexBuffer(const Buffer* buffer, size_t offset, int index)
{
    Record("setVertexBuffer " + ShimObjectName(buffer) + " " + std::to_string(offset) + " " + std::to_string(index));
}

void RenderCommandEncoder::setFragmentBuffer(const Buffer* buffer, size_t offset, int index)
{
    Record("setFragmentBuffer " + ShimObjectName(buffer) + " " + std::to_string(offset) + " " +
           std::to_string(index));
}

void RenderCommandEncoder::setVertexTexture(const Texture* texture, int index)
{
    Record("setVertexTexture " + ShimObjectName(texture) + " " + std::to_string(index));
}

void RenderCommandEncoder::setFragmentTexture(const Texture* texture, int index)
{
    Record("setFragmentTexture " + ShimObjectName(texture) + " " + std::to_string(index));
}

void RenderCommandEncoder::setFragmentSamplerState(const SamplerState* sampler, int index)
{
    Record("setFragmentSamplerState " + ShimObjectName(sampler) + " " + std::to_string(index));
}

void RenderCommandEncoder::drawPrimitives(int primitive, int start, int count)
{
    Record("drawPrimitives " + std::to_string(primitive) + " " + std::to_string(start) + " " + std::to_string(count));
}

void RenderCommandEncoder::drawIndexedPrimitives(int primitive, int indexCount, int indexType, const Buffer* indices,
                                                 size_t offset)
{
    Record("drawIndexedPrimitives " + std::to_string(primitive) + " " + std::to_string(indexCount) + " " +
           std::to_string(indexType) + " " + ShimObjectName(indices) + " " + std::to_string(offset));
}

void RenderCommandEncoder::endEncoding()
{
    m_Ended = true;
    Record("endEncoding");
}

void BlitCommandEncoder::generateMipmapsForTexture(const Texture* texture)
{
    m_Device.Record("generateMipmapsForTexture " + ShimObjectName(texture));
}

void BlitCommandEncoder::copyFromTexture(const Texture* source, int x, int y, int w, int h,
                                         const Texture* destination)
{
    m_Device.Record("copyFromTexture " + ShimObjectName(source) + " " + std::to_string(x) + " " + std::to_string(y) +
                    " " + std::to_string(w) + " " + std::to_string(h) + " " + ShimObjectName(destination));
}

void BlitCommandEncoder::endEncoding()
{
    // The extra word tells this line from the one a render encoder writes at its end.
    m_Device.Record("blit endEncoding");
}

// ---- command buffers and queue ----------------------------------------------

std::shared_ptr<RenderCommandEncoder> CommandBuffer::renderCommandEncoderWithDescriptor(const RenderPassDescriptor& pass)
{
    // Only attachments with a texture are named. One color and one depth texture, both with load
    // action 2 and store action 1, give "renderCommandEncoder color0 load2 store1 depth load2
    // store1".
    std::string line = "renderCommandEncoder";
    for (int i = 0; i < 4; ++i)
        if (pass.colorAttachments[i].texture)
            line += " color" + std::to_string(i) + " load" + std::to_string(pass.colorAttachments[i].loadAction) +
                    " store" + std::to_string(pass.colorAttachments[i].storeAction);
    if (pass.depthAttachment.texture)
        line += " depth load" + std::to_string(pass.depthAttachment.loadAction) + " store" +
                std::to_string(pass.depthAttachment.storeAction);
    if (pass.stencilAttachment.texture)
        line += " stencil load" + std::to_string(pass.stencilAttachment.loadAction) + " store" +
                std::to_string(pass.stencilAttachment.storeAction);
    m_Device.Record(line);
    return std::make_shared<RenderCommandEncoder>(m_Device, pass);
}

std::shared_ptr<BlitCommandEncoder> CommandBuffer::blitCommandEncoder()
{
    m_Device.Record("blitCommandEncoder");
    return std::make_shared<BlitCommandEncoder>(m_Device);
}

// Handlers have to be added before the commit: the queue's thread takes the list once, and one
// added after that is not run.
void CommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler)
{
    std::lock_guard<std::mutex> lock(m_Queue.m_Mutex);
    m_Handlers.push_back(std::move(handler));
}

int CommandBuffer::status() const
{
    std::lock_guard<std::mutex> lock(m_Queue.m_Mutex);
    return m_Status;
}

void CommandBuffer::presentDrawable(const Drawable* drawable)
{
    // A missing drawable and one without a texture are both written as null.
    m_Device.Record("presentDrawable " + ShimObjectName(drawable != nullptr ? drawable->texture.get() : nullptr));
}

std::shared_ptr<Drawable> MetalLayer::nextDrawable()
{
    // Callers have to expect null, as from a real layer; withholdDrawables brings that case about
    // at will.
    if (!device || width <= 0 || height <= 0 || withholdDrawables)
        return nullptr;
    TextureDescriptor desc;
    desc.pixelFormat = pixelFormat;
    desc.width = width;
    desc.height = height;
    std::shared_ptr<Texture> texture = device->newTextureWithDescriptor(desc);
    // Numbers the drawables from drawable0, so that trace lines tell them apart. A refused request
    // uses up no number.
    texture->label = "drawable" + std::to_string(drawablesGiven++);
    return std::make_shared<Drawable>(std::move(texture));
}

void CommandBuffer::commit()
{
    // Written for a repeated commit too, although the queue then ignores it. The buffer has to be
    // owned by a shared_ptr, as commandBuffer makes it, for shared_from_this to work.
    m_Device.Record("commit " + label);
    // The queue keeps the buffer alive until its handlers have run.
    m_Queue.Commit(shared_from_this());
}

void CommandBuffer::waitUntilCompleted()
{
    m_Queue.Wait(*this);
}

CommandQueue::CommandQueue(Device& device) : m_Device(device)
{
    // Started in the body, when all members are built, because the thread uses the mutex and the
    // list at once.
    m_Thread = std::thread([this] { Run(); });
}

// Buffers already committed are still completed, as the thread ends only with an empty list. The
// last owner must not let go of the queue inside a completion handler, since the thread cannot
// join itself.
CommandQueue::~CommandQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
        m_Held = false;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

std::shared_ptr<CommandBuffer> CommandQueue::commandBuffer()
{
    m_Device.Record("commandBuffer");
    return std::make_shared<CommandBuffer>(m_Device, *this);
}

// A buffer whose handlers are already running still completes.
void CommandQueue::HoldCompletions()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Held = true;
}

void CommandQueue::ReleaseCompletions()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Held = false;
    }
    m_Changed.notify_all();
}

// Ends a hold for good, not just for this wait. It must not be called from a completion handler:
// the queue counts as busy until the handler returns.
void CommandQueue::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Held = false;
    m_Changed.notify_all();
    // The thread takes a buffer off the list before it runs the handlers, so an empty list alone
    // does not mean that the work is done.
    m_Changed.wait(lock, [this] { return m_Committed.empty() && !m_Busy; });
}

int CommandQueue::CompletedCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Completed;
}

void CommandQueue::Commit(std::shared_ptr<CommandBuffer> buffer)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (buffer->m_Status != kStatusNotEnqueued)
            return;  // a second commit of one buffer changes nothing
        buffer->m_Status = kStatusCommitted;
        // Buffers complete in the order of their commits, since the thread takes them from the
        // front.
        m_Committed.push_back(std::move(buffer));
    }
    m_Changed.notify_all();
}

void CommandQueue::Wait(const CommandBuffer& buffer)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (buffer.m_Status == kStatusNotEnqueued)
        return;  // never committed: it would never complete
    // Lets the thread go on in spite of a hold. With A, B and C held, waiting for B completes A,
    // then B, and leaves C held.
    m_WaitedFor = &buffer;
    m_Changed.notify_all();
    m_Changed.wait(lock, [&buffer] { return buffer.m_Status == kStatusCompleted; });
    m_WaitedFor = nullptr;
}

void CommandQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        // A held queue still completes up to a buffer someone waits for.
        m_Changed.wait(lock, [this] {
            // With an empty list the thread wakes only to quit. With buffers left, quitting
            // overrides a hold, so they are completed first.
            if (m_Committed.empty())
                return m_Quit;
            if (!m_Held || m_Quit)
                return true;
            return std::any_of(m_Committed.begin(), m_Committed.end(),
                               [this](const std::shared_ptr<CommandBuffer>& b) { return b.get() == m_WaitedFor; });
        });
        if (m_Committed.empty())
            return;
        std::shared_ptr<CommandBuffer> buffer = std::move(m_Committed.front());
        m_Committed.pop_front();
        m_Busy = true;
        // Taken out under the lock, so that the handlers can be called without it and each runs
        // once.
        std::vector<std::function<void(CommandBuffer&)>> handlers = std::move(buffer->m_Handlers);
        buffer->m_Handlers.clear();
        // Handlers may call back into the queue, for a buffer's status or to commit another one;
        // with the mutex still held, that would deadlock.
        lock.unlock();
        for (auto& handler : handlers)
            handler(*buffer);
        lock.lock();
        // Set after the handlers, so whoever returns from waitUntilCompleted finds their work
        // done. A handler that asks for the status still reads committed.
        buffer->m_Status = kStatusCompleted;
        ++m_Completed;
        m_Busy = false;
        m_Changed.notify_all();
    }
}

// ---- device -----------------------------------------------------------------

std::shared_ptr<CommandQueue> Device::newCommandQueue()
{
    Record("newCommandQueue");
    return std::make_shared<CommandQueue>(*this);
}

std::shared_ptr<Buffer> Device::newBufferWithLength(size_t length)
{
    Record("newBuffer " + std::to_string(length));
    return std::make_shared<Buffer>(length);
}

std::shared_ptr<Buffer> Device::newBufferWithBytes(const void* bytes, size_t length)
{
    Record("newBuffer " + std::to_string(length));
    auto buffer = std::make_shared<Buffer>(length);
    // With null bytes the buffer keeps the contents it was constructed with.
    if (bytes != nullptr && length > 0)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

std::shared_ptr<Texture> Device::newTextureWithDescriptor(const TextureDescriptor& desc)
{
    // A refused size returns before the trace line, so CreatedCount does not count it.
    if (desc.width <= 0 || desc.height <= 0)
        return nullptr;
    Record("newTexture " + std::to_string(desc.width) + "x" + std::to_string(desc.height));
    return std::make_shared<Texture>(desc);
}

std::shared_ptr<SamplerState> Device::newSamplerStateWithDescriptor(const SamplerDescriptor& desc)
{
    Record("newSamplerState " + desc.label);
    return std::make_shared<SamplerState>(desc);
}

std::shared_ptr<DepthStencilState> Device::newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& desc)
{
    Record("newDepthStencilState " + desc.label);
    return std::make_shared<DepthStencilState>(desc);
}

std::shared_ptr<RenderPipelineState> Device::newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& desc,
                                                                                  Error* error)
{
    // Written before the checks, so CreatedCount includes pipelines that then fail.
    Record("newRenderPipelineState " + desc.label);
    std::string reason;
    {
        // The block keeps the lock short. Record takes the same mutex, so it must not be called
        // inside.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (std::find(m_FailedPipelineLabels.begin(), m_FailedPipelineLabels.end(), desc.label) !=
            m_FailedPipelineLabels.end())
            reason = "pipeline failure requested for '" + desc.label + "'";
    }
    // A missing function takes the place of a failure asked for by label as the reason given.
    if (!desc.vertexFunction || !desc.fragmentFunction)
        reason = "a vertex and a fragment function are required";
    if (!reason.empty())
    {
        if (error != nullptr)
            *error = {"Render pipeline creation failed", reason};
        return nullptr;
    }
    return std::make_shared<RenderPipelineState>(desc);
}

std::shared_ptr<Library> Device::newLibraryWithSource(const std::string& source, Error* error)
{
    Record("newLibraryWithSource");
    Error failure;
    // The checks run in this order and the first that fails gives the error. Only the numbers of
    // braces are compared, so their order does not matter and braces in comments count too.
    if (source.empty())
        failure = {"Compilation failed", "the source is empty"};
    else if (std::count(source.begin(), source.end(), '{') != std::count(source.begin(), source.end(), '}'))
        failure = {"Compilation failed", "unbalanced braces"};
    else
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Of several matching requests, the one registered first decides the error.
        for (const CompileFailure& f : m_CompileFailures)
            if (source.find(f.text) != std::string::npos)
            {
                failure = {f.description, f.reason};
                break;
            }
    }
    if (!failure.localizedDescription.empty() || !failure.localizedFailureReason.empty())
    {
        if (error != nullptr)
            *error = failure;
        return nullptr;
    }
    return std::make_shared<Library>(source);
}

// Needs a description or a reason that is not empty: newLibraryWithSource takes a failure with
// both empty for none. An empty text matches every source that reaches this check.
void Device::FailCompilesContaining(const std::string& text, const std::string& description,
                                    const std::string& reason)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CompileFailures.push_back({text, description, reason});
}

// Holds for each later pipeline with exactly this label, not just the next one.
void Device::FailPipelinesLabelled(const std::string& label)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_FailedPipelineLabels.push_back(label);
}

// Returns a copy, so the caller can go through it while other threads record.
std::vector<std::string> Device::Trace() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Trace;
}

// Also sets CreatedCount back to 0, as that counts lines of the trace.
void Device::ClearTrace()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Trace.clear();
}

// Takes the mutex itself, so a caller must not hold it already.
void Device::Record(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Trace.push_back(line);
}

int Device::CreatedCount(const std::string& kind) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only the start of a line is compared: the kind "Texture" counts "newTexture 64x64", and
    // "Buffer" counts buffers made by length and from bytes alike.
    const std::string prefix = "new" + kind;
    int count = 0;
    for (const std::string& line : m_Trace)
        count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

}  // namespace mtlshim
