// The null kit and the kit in use.
#include "Platform/SubstanceKit/SubstanceKit.h"

namespace
{
// Keeps the kit in use behind one pointer and implements the null kit, whose calls all return the
// same failure code. The pointer starts at the null kit and returns to it when null is installed,
// so GetSubstanceKit has an object to refer to in either case.
NullSubstanceKit gNullKit;
SubstanceKit* gKit = &gNullKit;
constexpr int kFail = NullSubstanceKit::kSubstanceKitUnavailable;
} // namespace

// The context pointer is not written, so a caller must check the result before using it.
int NullSubstanceKit::substanceLinkerContextInit(SubstanceLinkerContext**, uint32_t, uint32_t) { return kFail; }
int NullSubstanceKit::substanceLinkerContextSetCallback(SubstanceLinkerContext*, int, SubstanceLinkerUIDCollision)
{
    return kFail;
}
int NullSubstanceKit::substanceLinkerHandleInit(SubstanceLinkerHandle**, SubstanceLinkerContext*) { return kFail; }
int NullSubstanceKit::substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle*, const void*, size_t)
{
    return kFail;
}
int NullSubstanceKit::substanceLinkerHandleCreateOutput(SubstanceLinkerHandle*, uint32_t*, int, int, int,
                                                        const SubstanceLinkerOutputDesc&)
{
    return kFail;
}
int NullSubstanceKit::substanceLinkerConstifyInput(SubstanceLinkerHandle*, uint32_t, const int[4]) { return kFail; }
int NullSubstanceKit::substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle*, int, uint32_t) { return kFail; }
// Neither the binary's address nor its size is set on this failure.
int NullSubstanceKit::substanceLinkerHandleLink(SubstanceLinkerHandle*, const void**, size_t*) { return kFail; }
int NullSubstanceKit::substanceLinkerHandleRelease(SubstanceLinkerHandle*) { return kFail; }
int NullSubstanceKit::substanceLinkerContextRelease(SubstanceLinkerContext*) { return kFail; }
int NullSubstanceKit::substanceContextInit(SubstanceContext**) { return kFail; }
int NullSubstanceKit::substanceContextRelease(SubstanceContext*) { return kFail; }
int NullSubstanceKit::substanceHandleInit(SubstanceHandle**, SubstanceContext*, const void*, size_t, int)
{
    return kFail;
}
int NullSubstanceKit::substanceHandleGetInputDesc(SubstanceHandle*, uint32_t, SubstanceInputDesc*) { return kFail; }
int NullSubstanceKit::substanceHandleRelease(SubstanceHandle*) { return kFail; }
int NullSubstanceKit::substanceHandleSetInput(SubstanceHandle*, uint32_t, int, const float[4]) { return kFail; }
// The allocate callback is not called, so a failed render leaves no pixel buffer to free.
int NullSubstanceKit::substanceHandleRender(SubstanceHandle*, uint32_t, SubstanceTexture_*, SubstanceKitAllocate)
{
    return kFail;
}

// The reference names the kit installed at the time of the call; one kept across SetSubstanceKit
// still refers to the former kit.
SubstanceKit& GetSubstanceKit()
{
    return *gKit;
}

// Ownership stays with the caller: the former kit is not deleted, and the new one must live until
// it is replaced.
void SetSubstanceKit(SubstanceKit* kit)
{
    gKit = kit != nullptr ? kit : &gNullKit;
}
