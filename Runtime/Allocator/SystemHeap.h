// Whether the labelled entry points (malloc_internal, realloc_internal,
// free_alloc_internal and the labelled new and delete) hand every block to
// the system allocator instead of the engine's heaps. It is on in the
// address-sanitizer build, whose checker sees only system blocks: a use of
// a freed engine object is then reported as one. A block an engine heap
// holds is still freed by that heap, so the setting may change at any time
// (the tests of the engine's heaps and their routing turn it off).
#pragma once

bool UsesSystemHeap();
void SetUsesSystemHeap(bool on);
