// Sorted-list dictionary of active regions.
#include "External/libtess2/dict.h"

#include "External/libtess2/bucketalloc.h"

// Keeps keys in ascending leq order on a ring closed by the embedded head, whose null key ends
// both the insertion and the search walk, so a stored key must not be null. Nodes live in the
// dictionary's own pool; keys are not freed here.
Dict* dictNewDict(TESSalloc* alloc, void* frame, bool (*leq)(void* frame, DictKey key1, DictKey key2))
{
    void* block = alloc->allocate(alloc->userData, sizeof(Dict));
    if (!block)
        return nullptr;
    Dict* dict = static_cast<Dict*>(block);
    dict->head.key = nullptr;
    dict->head.next = &dict->head;
    dict->head.prev = &dict->head;
    dict->frame = frame;
    dict->leq = leq;
    dict->nodePool = createBucketAlloc(alloc, "Dict", sizeof(DictNode), alloc->dictNodeBucketSize);
    if (!dict->nodePool)
    {
        alloc->free(alloc->userData, dict);
        return nullptr;
    }
    return dict;
}

void dictDeleteDict(TESSalloc* alloc, Dict* dict)
{
    deleteBucketAlloc(dict->nodePool);
    alloc->free(alloc->userData, dict);
}

DictNode* dictInsertBefore(Dict* dict, DictNode* node, DictKey key)
{
    do
    {
        // Equal keys stop the walk: inserting 5 from the head into 2, 5, 9 passes 9 and lands
        // after the old 5.
        node = node->prev;
    } while (node->key != nullptr && !dict->leq(dict->frame, node->key, key));

    // Allocated before any relinking, so a failure leaves the list intact.
    DictNode* newNode = static_cast<DictNode*>(bucketAlloc(dict->nodePool));
    if (!newNode)
        return nullptr;
    newNode->key = key;
    newNode->next = node->next;
    node->next->prev = newNode;
    newNode->prev = node;
    node->next = newNode;
    return newNode;
}

void dictDelete(Dict* dict, DictNode* node)
{
    node->next->prev = node->prev;
    node->prev->next = node->next;
    // The free-list link overwrites part of the node, so read its neighbours before deleting it.
    bucketFree(dict->nodePool, node);
}

DictNode* dictSearch(Dict* dict, DictKey key)
{
    DictNode* node = &dict->head;
    do
    {
        node = node->next;
    } while (node->key != nullptr && !dict->leq(dict->frame, key, node->key));
    return node;
}
