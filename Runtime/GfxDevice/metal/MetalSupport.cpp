// The Metal device's globals and the descriptor class look-up.
#include "Runtime/GfxDevice/metal/MetalSupport.h"

namespace metal
{
// While this is null, CreateMTLLibraryFromSource returns null without compiling or logging.
std::shared_ptr<mtlshim::Device> g_Device;

namespace buffer
{
int g_CurFrame = 0;
// Starts one below g_CurFrame's initial 0.
std::atomic<int> g_SafeFrame{-1};
}  // namespace buffer

namespace
{
// Indexed by MetalDescriptorClass, so the order must match that enum. A name left out at the end
// would still compile and leave a null entry.
const char* const kMetalDescriptorClassNames[kMetalDescriptorClassCount] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};
// All null until InitMetalSupport runs.
const mtlshim::DescriptorClass* s_DescriptorClasses[kMetalDescriptorClassCount] = {};
}  // namespace

bool InitMetalSupport()
{
    bool all = true;
    for (int i = 0; i < kMetalDescriptorClassCount; ++i)
    {
        s_DescriptorClasses[i] = mtlshim::ClassNamed(kMetalDescriptorClassNames[i]);
        // The loop goes on after a missing class, so the others are still found and usable even
        // when the result is false.
        all = all && s_DescriptorClasses[i] != nullptr;
    }
    return all;
}

const mtlshim::DescriptorClass* GetDescriptorClass(MetalDescriptorClass which)
{
    // Null therefore means either an index out of range or a class that was not found.
    if (which < 0 || which >= kMetalDescriptorClassCount)
        return nullptr;
    return s_DescriptorClasses[which];
}
}  // namespace metal
