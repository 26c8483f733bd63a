// The web request's side of the hand-over to a web stream (see
// WWWStreamHandoff.h).
#include "Runtime/Export/WWWStreamHandoff.h"

#include <algorithm>
#include <cstdint>

#include "Platform/Host/WebTransport.h"
#include "PlatformDependent/CommonWebPlugin/VexelWebStream.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace WWWStreamHandoff
{
HeaderState ParseStreamHeader(const uint8_t* data, int size)
{
    if (data == nullptr || size <= 0)
        return kHeaderIncomplete;
    VexelWebStreamHeader header;
    switch (::ParseStreamHeader(header, data, data + size))
    {
        case kParseStreamHeaderComplete: return kHeaderComplete;
        case kParseStreamHeaderNeedsMoreBytes: return kHeaderIncomplete;
        default: return kNotAContainer;
    }
}

VexelWebStream* CreateStream(const char* url, int cacheVersion, uint32_t expectedCrc)
{
    VexelWebStream* stream = VX_NEW(VexelWebStream, kMemFile)(url, cacheVersion, expectedCrc);
    // An LZMA payload kept in memory may hold no more than the download
    // itself could.
    if (stream != nullptr)
        stream->SetPayloadLimit(uint32_t(std::min<size_t>(GetWebTransportBodyLimit(), UINT32_MAX)));
    return stream;
}

void Retain(VexelWebStream* stream) { stream->Retain(); }
void Release(VexelWebStream* stream) { stream->Release(); }
// The decompression thread runs at the priority it was made with.
void SetThreadPriority(VexelWebStream*, int) {}
void FeedDownloadData(VexelWebStream* stream, const uint8_t* data, int size, bool finished)
{
    stream->FeedDownloadData(data, size > 0 ? uint32_t(size) : 0u, finished);
}
bool IsFinished(VexelWebStream* stream) { return stream->IsFinished(); }
std::string GetError(VexelWebStream* stream) { return stream->IsFailed() ? stream->GetError() : std::string(); }
bool HasCacheURL(VexelWebStream* stream) { return stream->HasCacheUrl(); }
int GetFileSize(VexelWebStream* stream)
{
    const VexelWebStreamHeader& header = stream->GetHeader();
    return header.complete ? int(header.fileSize) : 0;
}
void WaitForThreadDecompression(VexelWebStream* stream) { stream->WaitForThreadDecompression(); }
}
