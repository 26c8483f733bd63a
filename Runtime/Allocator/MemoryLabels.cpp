// The display names of the memory labels.
#include "Runtime/Allocator/MemoryLabels.h"

const char* const MemLabelName[kMemLabelCount] = {
#define VX_LABEL_NAME(name) #name,
    VX_MEMORY_LABELS(VX_LABEL_NAME)
#undef VX_LABEL_NAME
};
