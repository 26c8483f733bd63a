// The dictionary of active regions: a sorted circular doubly linked list
// with a head node whose key is null. Searches are linear, which suits the
// few edges that cross the sweep line at any time.
#pragma once

#include "External/libtess2/Tessellator.h"

struct BucketAlloc;

typedef void* DictKey;

struct DictNode
{
    DictKey key;
    DictNode* next;
    DictNode* prev;
};

struct Dict
{
    DictNode head;
    void* frame; // passed to leq
    BucketAlloc* nodePool;
    bool (*leq)(void* frame, DictKey key1, DictKey key2);
};

// The node pool's bucket size is clamped to 16..4096.
Dict* dictNewDict(TESSalloc* alloc, void* frame, bool (*leq)(void* frame, DictKey key1, DictKey key2));
void dictDeleteDict(TESSalloc* alloc, Dict* dict);

// Inserts key at its place, searching downwards from node. Null when out of memory.
DictNode* dictInsertBefore(Dict* dict, DictNode* node, DictKey key);
inline DictNode* dictInsert(Dict* dict, DictKey key)
{
    return dictInsertBefore(dict, &dict->head, key);
}
void dictDelete(Dict* dict, DictNode* node);
// The first node whose key is not below key (the head when there is none).
DictNode* dictSearch(Dict* dict, DictKey key);

inline DictKey dictKey(const DictNode* n)
{
    return n->key;
}
inline DictNode* dictSucc(const DictNode* n)
{
    return n->next;
}
inline DictNode* dictPred(const DictNode* n)
{
    return n->prev;
}
inline DictNode* dictMin(Dict* d)
{
    return d->head.next;
}
