// The LZMA decoder calls over the host's LZMA library (raw LZMA1).
#include "PlatformDependent/CommonWebPlugin/LzmaDecoder.h"

#include <lzma.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// Must stay at one address once allocated, since stream.allocator points at the allocator member
// of the same object.
struct LzmaDecoderImpl
{
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma options = {};
    lzma_allocator allocator = {};
    const ISzAlloc* alloc = nullptr;
    // Set by LzmaDec_Init only if the library accepted the options; until then decoding answers
    // SZ_ERROR_MEM.
    bool started = false;
};

void* LzmaLibraryAlloc(void* opaque, size_t count, size_t size)
{
    const ISzAlloc* alloc = static_cast<const ISzAlloc*>(opaque);
    // A wrapped product would yield a block that is too small: with a 32-bit size_t, 0x40000001
    // items of 4 bytes would ask for just 4.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return alloc->Alloc(alloc, count * size);
}

void LzmaLibraryFree(void* opaque, void* address)
{
    const ISzAlloc* alloc = static_cast<const ISzAlloc*>(opaque);
    alloc->Free(alloc, address);
}

// The library's properties decoder allocates its options through the
// allocator; they are copied out and freed at once.
bool DecodeLzmaProperties(const uint8_t* props, lzma_options_lzma* options)
{
    lzma_filter filter = {LZMA_FILTER_LZMA1, nullptr};
    if (lzma_properties_decode(&filter, nullptr, props, LZMA_PROPS_SIZE) != LZMA_OK || filter.options == nullptr)
        return false;
    *options = *static_cast<lzma_options_lzma*>(filter.options);
    // The null allocator above makes the library use malloc, so plain free is the matching call.
    free(filter.options);
    return true;
}
}

SRes LzmaDec_Allocate(CLzmaDec* decoder, const uint8_t* props, unsigned propsSize, const ISzAlloc* alloc)
{
    // Lets a decoder be allocated again without leaking its old state, and leaves impl null on
    // each failure below.
    LzmaDec_Free(decoder, alloc);
    if (propsSize < LZMA_PROPS_SIZE)
        return SZ_ERROR_UNSUPPORTED;
    LzmaDecoderImpl* impl = new (std::nothrow) LzmaDecoderImpl();
    if (impl == nullptr)
        return SZ_ERROR_MEM;
    if (!DecodeLzmaProperties(props, &impl->options))
    {
        delete impl;
        return SZ_ERROR_UNSUPPORTED;
    }
    // Checked before LzmaDec_Init, where the library allocates the dictionary; exactly 64 MB still
    // passes.
    if (impl->options.dict_size > kLzmaMaximumDictionarySize)
    {
        delete impl;
        return SZ_ERROR_MEM;
    }
    impl->alloc = alloc;
    impl->allocator.alloc = &LzmaLibraryAlloc;
    impl->allocator.free = &LzmaLibraryFree;
    // The library frees through this pointer too, so the caller's alloc must live until
    // LzmaDec_Free.
    impl->allocator.opaque = const_cast<ISzAlloc*>(alloc);
    impl->stream.allocator = &impl->allocator;
    decoder->impl = impl;
    decoder->finished = false;
    return SZ_OK;
}

void LzmaDec_Init(CLzmaDec* decoder)
{
    LzmaDecoderImpl* impl = static_cast<LzmaDecoderImpl*>(decoder->impl);
    if (impl == nullptr)
        return;
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &impl->options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // There is no result to return, so a failure here first shows in the next LzmaDec_DecodeToBuf.
    impl->started = lzma_raw_decoder(&impl->stream, filters) == LZMA_OK;
    decoder->finished = false;
}

SRes LzmaDec_DecodeToBuf(CLzmaDec* decoder, uint8_t* dest, size_t* destLen, const uint8_t* src, size_t* srcLen,
                         ELzmaFinishMode, ELzmaStatus* status)
{
    // Both lengths are read before they are zeroed, so that the early returns report no bytes
    // moved.
    const size_t outCapacity = *destLen;
    const size_t inAvailable = *srcLen;
    *destLen = 0;
    *srcLen = 0;
    *status = LZMA_STATUS_NOT_SPECIFIED;
    LzmaDecoderImpl* impl = static_cast<LzmaDecoderImpl*>(decoder->impl);
    if (impl == nullptr || !impl->started)
        return SZ_ERROR_MEM;
    // Input after the end mark is left unused with *srcLen at 0, so a loop that feeds until its
    // input is gone must also check the status.
    if (decoder->finished)
    {
        *status = LZMA_STATUS_FINISHED_WITH_MARK;
        return SZ_OK;
    }
    impl->stream.next_in = src;
    impl->stream.avail_in = inAvailable;
    impl->stream.next_out = dest;
    impl->stream.avail_out = outCapacity;
    const lzma_ret result = lzma_code(&impl->stream, LZMA_RUN);
    *destLen = outCapacity - impl->stream.avail_out;
    *srcLen = inAvailable - impl->stream.avail_in;
    switch (result)
    {
    case LZMA_STREAM_END:
        decoder->finished = true;
        *status = LZMA_STATUS_FINISHED_WITH_MARK;
        return SZ_OK;
    case LZMA_OK:
    // Not fatal: decoding can go on with new buffers. The status depends on the input alone, so a
    // full output with 10 bytes unread gives LZMA_STATUS_NOT_FINISHED.
    case LZMA_BUF_ERROR:  // no progress possible: the input is used up
        *status = impl->stream.avail_in == 0 ? LZMA_STATUS_NEEDS_MORE_INPUT : LZMA_STATUS_NOT_FINISHED;
        return SZ_OK;
    case LZMA_MEM_ERROR:
        return SZ_ERROR_MEM;
    default:
        return SZ_ERROR_DATA;
    }
}

void LzmaDec_Free(CLzmaDec* decoder, const ISzAlloc*)
{
    LzmaDecoderImpl* impl = static_cast<LzmaDecoderImpl*>(decoder->impl);
    if (impl == nullptr)
        return;
    // Must precede the delete, as it frees through the allocator inside impl.
    lzma_end(&impl->stream);
    delete impl;
    decoder->impl = nullptr;
    decoder->finished = false;
}
