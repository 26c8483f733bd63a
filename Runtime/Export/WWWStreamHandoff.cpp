// The web request's side of the hand-over to a web stream (see
// WWWStreamHandoff.h). The stream class is not part of this library yet:
// no download is taken for a container, so the other calls never get a
// stream to work on.
#include "Runtime/Export/WWWStreamHandoff.h"

namespace WWWStreamHandoff
{
HeaderState ParseStreamHeader(const uint8_t*, int) { return kNotAContainer; }
VexelWebStream* CreateStream(const char*, int, uint32_t) { return nullptr; }
void Retain(VexelWebStream*) {}
void Release(VexelWebStream*) {}
void SetThreadPriority(VexelWebStream*, int) {}
void FeedDownloadData(VexelWebStream*, const uint8_t*, int, bool) {}
bool IsFinished(VexelWebStream*) { return true; }
std::string GetError(VexelWebStream*) { return std::string(); }
bool HasCacheURL(VexelWebStream*) { return false; }
int GetFileSize(VexelWebStream*) { return 0; }
void WaitForThreadDecompression(VexelWebStream*) {}
}
