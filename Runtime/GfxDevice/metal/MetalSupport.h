// The Metal device's process-wide globals: the system device, the frame
// being recorded and the last frame the GPU has completed, and the
// descriptor classes looked up by name so that the program starts where
// Metal is missing.
#pragma once

#include <atomic>
#include <memory>

#include "Platform/MetalShim/MetalShim.h"

namespace metal
{
extern std::shared_ptr<mtlshim::Device> g_Device;

namespace buffer
{
extern int g_CurFrame;
// Written by the command buffer's completion handler on its own thread.
extern std::atomic<int> g_SafeFrame;
}  // namespace buffer

// The fourteen descriptor class handles, in look-up order.
enum MetalDescriptorClass
{
    kMTLDepthStencilDescriptor,
    kMTLStencilDescriptor,
    kMTLRenderPipelineDescriptor,
    kMTLRenderPipelineColorAttachmentDescriptor,
    kMTLRenderPassDescriptor,
    kMTLRenderPassAttachmentDescriptor,
    kMTLRenderPassColorAttachmentDescriptor,
    kMTLRenderPassDepthAttachmentDescriptor,
    kMTLRenderPassStencilAttachmentDescriptor,
    kMTLSamplerDescriptor,
    kMTLVertexDescriptor,
    kMTLVertexAttributeDescriptor,
    kMTLVertexBufferLayoutDescriptor,
    kMTLTextureDescriptor,
    kMetalDescriptorClassCount
};

// Fills the class handles; false (handles null) where Metal is missing.
bool InitMetalSupport();
const mtlshim::DescriptorClass* GetDescriptorClass(MetalDescriptorClass which);
}  // namespace metal
