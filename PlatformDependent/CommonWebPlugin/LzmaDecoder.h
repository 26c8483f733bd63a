// The LZMA decoder behind the calls the file streams make: allocate a
// decoder from the 5 property bytes of an "alone" header, initialise it,
// decode into a bounded output buffer, free it. Underneath sits the host's
// LZMA library in raw LZMA1 mode, so the stream's own size field (read by
// the caller) decides where the payload ends, never the library.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int SRes;
enum
{
    SZ_OK = 0,
    SZ_ERROR_DATA = 1,
    SZ_ERROR_MEM = 2,
    SZ_ERROR_UNSUPPORTED = 4,
};

enum ELzmaFinishMode
{
    LZMA_FINISH_ANY,  // the output may stop anywhere
    LZMA_FINISH_END,  // the stream is meant to end with this output
};

enum ELzmaStatus
{
    LZMA_STATUS_NOT_SPECIFIED,
    LZMA_STATUS_FINISHED_WITH_MARK,
    LZMA_STATUS_NOT_FINISHED,
    LZMA_STATUS_NEEDS_MORE_INPUT,
};

struct ISzAlloc
{
    void* (*Alloc)(const ISzAlloc* self, size_t size);
    void (*Free)(const ISzAlloc* self, void* address);
};

// The decoder's state; the library's stream lives behind impl.
struct CLzmaDec
{
    void* impl = nullptr;
    bool finished = false;
};

constexpr unsigned LZMA_PROPS_SIZE = 5;
// Dictionaries above this are refused as if their memory could not be had:
// the size comes from the download, and the common one is 8 MB.
constexpr uint32_t kLzmaMaximumDictionarySize = 64u * 1024u * 1024u;

SRes LzmaDec_Allocate(CLzmaDec* decoder, const uint8_t* props, unsigned propsSize, const ISzAlloc* alloc);
void LzmaDec_Init(CLzmaDec* decoder);
// Decodes from src into dest; on return *destLen holds the bytes produced
// and *srcLen the bytes used.
SRes LzmaDec_DecodeToBuf(CLzmaDec* decoder, uint8_t* dest, size_t* destLen, const uint8_t* src, size_t* srcLen,
                         ELzmaFinishMode finishMode, ELzmaStatus* status);
void LzmaDec_Free(CLzmaDec* decoder, const ISzAlloc* alloc);
