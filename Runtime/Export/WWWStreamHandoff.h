// The one place where a web request meets the web stream that unpacks a
// streamed bundle container: the request classifies the first bytes of a
// download, makes the stream and hands it the bytes through these calls
// only. The stream itself lives beside the other web plug-in streams
// (PlatformDependent/CommonWebPlugin).
#pragma once

#include <cstdint>
#include <string>

class VexelWebStream;

namespace WWWStreamHandoff
{
// The result of reading a container header from the first bytes.
enum HeaderState
{
    kHeaderComplete = 0,
    kHeaderIncomplete = 1,
    kNotAContainer = 2,
};

HeaderState ParseStreamHeader(const uint8_t* data, int size);
// A new stream; the caller takes its reference with Retain.
VexelWebStream* CreateStream(const char* url, int cacheVersion, uint32_t expectedCrc);
void Retain(VexelWebStream* stream);
void Release(VexelWebStream* stream);
void SetThreadPriority(VexelWebStream* stream, int priority);
void FeedDownloadData(VexelWebStream* stream, const uint8_t* data, int size, bool finished);
bool IsFinished(VexelWebStream* stream);
// Empty while the stream has not failed.
std::string GetError(VexelWebStream* stream);
bool HasCacheURL(VexelWebStream* stream);
// The container's file size once its header was read, else 0.
int GetFileSize(VexelWebStream* stream);
void WaitForThreadDecompression(VexelWebStream* stream);
}
