// Transforms: hierarchy links, change announcement, the world-matrix
// cache, world-space getters and setters, load-time repair and path search.
#include "Runtime/Graphics/Transform.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Interfaces/IRectTransforms.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr float kTransformTypeEpsilon = 0.0001f;
constexpr float kCompareEpsilon = 0.00001f;
constexpr int kMaxPathSearchNesting = 2000;
// The UI module's rect transform.
constexpr int kUIRectTransformClassID = 224;
// How many children ahead of the one in work the walks over a child list
// read into the cache.
constexpr int kChildReadAhead = 16;
constexpr float kDegreesToRadians = 0.0174532942f;

int gPathSearchNesting = 0;

// Into the returned matrix itself: the product of the world matrices'
// hot paths copies neither factor.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices4x4_NEON(a.GetPtr(), b.GetPtr(), result.GetPtr());
    return result;
}

Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f result = a;
    result *= b;
    return result;
}

Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < Vector3f::epsilon)
        return Quaternionf::identity();
    return q / length;
}

float InverseSafe(float s)
{
    return std::fabs(s) > Vector3f::epsilon ? 1.0f / s : 0.0f;
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}

float FiniteOrZero(float value)
{
    return IsFinite(value) ? value : 0.0f;
}

// Clears bit 1 when bit 2 is set.
int CleanTransformType(int type)
{
    return (type & kNonUniformScaleTransform) ? (type & ~kUniformScaleTransform) : type;
}

// Drops the translation of an affine matrix.
void ClearTranslation(Matrix4x4f& m)
{
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
}

int CombineChainTypes(int type, int localType)
{
    const int parity = (type ^ localType) & kOddNegativeScaleTransform;
    return ((type | localType) & ~kOddNegativeScaleTransform) | parity;
}

// Finds the name at the start of path followed by its end or "/".
bool PathStartsWithName(const char* path, const char* name, const char*& rest)
{
    const size_t length = std::strlen(name);
    if (std::strncmp(path, name, length) != 0 || (path[length] != '\0' && path[length] != '/'))
        return false;
    rest = path + length;
    return true;
}

struct PathSearchNesting
{
    PathSearchNesting() { ++gPathSearchNesting; }
    ~PathSearchNesting() { --gPathSearchNesting; }
};
} // namespace

TransformType UpdateTransformType(TransformType type, const Transform* transform)
{
    int result = type;
    if (result & kOddNegativeScaleTransform)
    {
        result &= ~kOddNegativeScaleTransform;
        for (const Transform* t = transform; t != nullptr; t = t->GetParent())
            result = CombineChainTypes(result, t->GetLocalTransformType());
    }
    return static_cast<TransformType>(CleanTransformType(result));
}

std::atomic<uint64_t> Transform::s_TransferCount{0};

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Vexel::Component(label, mode), m_LocalRotation(Quaternionf::identity()), m_LocalPosition(0, 0, 0),
      m_LocalScale(0, 0, 0)
{
    m_CachedMatrix.SetIdentity();
}

// --- life cycle ---

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0, 0, 0);
    m_LocalScale = Vector3f(1, 1, 1);
    RecalculateTransformType();
    m_HasCachedMatrix = false;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPositionRotationScale);
}

void Transform::RepairLoadedLinks(Object& object)
{
    if (object.IsDerivedFrom(kClassID))
    {
        Transform& transform = static_cast<Transform&>(object);
        transform.RepairLinks();
        transform.m_HasRepairedLinks = true;
        transform.m_RepairedAtTransferCount = s_TransferCount.load(std::memory_order_relaxed);
    }
}

void Transform::InitializeClass()
{
    SetLoadedLinkRepairFunction(&RepairLoadedLinks, kClassID);
}

void Transform::CleanupClass()
{
    SetLoadedLinkRepairFunction(nullptr, 0);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Links repaired with no transform transferred since hold (see
    // s_TransferCount). For a large level the second repair would walk
    // every child list again.
    const bool repaired =
        m_HasRepairedLinks && m_RepairedAtTransferCount == s_TransferCount.load(std::memory_order_relaxed);
    if ((mode & kDidLoadFromDisk) != 0 && !repaired)
        RepairLinks();
    m_HasRepairedLinks = false;
    SetCacheDirty();
    if ((mode & kDidLoadFromDisk) == 0)
    {
        RecalculateTransformType();
        SendTransformChanged(kPositionRotationScale | kAwakeChanged);
    }
}

int Transform::CalculateSupportedMessages()
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged) ? Vexel::kTransformChangedMessage
                                                                                      : 0;
}

void Transform::SupportedMessagesDidChange(int mask)
{
    m_HasTransformChangedReceivers = static_cast<uint8_t>(mask & Vexel::kTransformChangedMessage);
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    for (int i = 0; i < 4; ++i)
        m_LocalRotation[i] = FiniteOrZero(m_LocalRotation[i]);
    for (int i = 0; i < 3; ++i)
    {
        m_LocalPosition[i] = FiniteOrZero(m_LocalPosition[i]);
        m_LocalScale[i] = FiniteOrZero(m_LocalScale[i]);
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    RepairLinks();
}

// Loaded links can form a loop of parents (a transform its own child, or
// any circle), leave a transform out of its parent's list, or list
// children that name another parent. Every walk up the parents or down
// the children must end, and a parent's destruction must reach every
// transform that names it, so these are repaired on load.
void Transform::RepairLinks()
{
    BreakParentLoop();
    if (Transform* father = GetParent())
    {
        // Loaded siblings wake in the order their parent lists them (or the
        // reverse), so the search starts beside the slot where the last one
        // was found: a parent of k children costs k steps, not k * k / 2.
        thread_local const Transform* t_LastFather = nullptr;
        thread_local int t_LastSlot = 0;
        const int slot = father->FindNear(this, father == t_LastFather ? t_LastSlot + 1 : 0);
        if (slot == father->GetChildrenCount())
        {
            father->m_Children.push_back(ImmediatePtr<Transform>(this));
            LoseQuiet(father);
        }
        t_LastFather = father;
        t_LastSlot = slot;
    }
    RepairChildSlots();
}

void Transform::BreakParentLoop()
{
    // The chain of parents is a list that may end in a loop: a slow and a
    // fast walker meet inside it, and the loop's first transform and the
    // one whose parent it is follow from there.
    auto up = [](Transform* t) { return t != nullptr ? t->GetParent() : nullptr; };
    Transform* slow = this;
    Transform* fast = this;
    do
    {
        slow = up(slow);
        fast = up(up(fast));
    } while (fast != nullptr && slow != fast);
    if (fast == nullptr)
        return;
    Transform* first = this;
    while (first != slow)
    {
        first = up(first);
        slow = up(slow);
    }
    Transform* last = first;
    while (up(last) != first)
        last = up(last);
    ErrorStringObject("The parents of a transform form a loop; it is detached from its parent", last);
    last->m_Father = nullptr;
    first->RemoveChildSlot(last);
}

void Transform::RepairChildSlots()
{
    // One pass that keeps the slots naming a loaded child of this
    // transform, in order; erasing slot by slot would cost a shift each.
    // It also notes whether the kept children's instance ids rise from
    // slot to slot, as they do in a list read in the file's order: then no
    // child is listed twice and the search for duplicates is skipped.
    // The children of a large parent lie scattered: each is read ahead a
    // few slots before it is resolved and checked, only the two lines the
    // check reads (its instance id at the start, its parent link further
    // in), as a walk over many children is bound by the memory it reads.
    const size_t fatherAt =
        static_cast<size_t>(reinterpret_cast<const char*>(&m_Father) - reinterpret_cast<const char*>(this));
    size_t kept = 0;
    bool idsRise = true;
    int previousID = 0;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (i + static_cast<size_t>(kChildReadAhead) < m_Children.size())
            if (const char* ahead = m_Children[i + static_cast<size_t>(kChildReadAhead)].PrefetchAddress())
            {
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + fatherAt);
            }
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            DebugStringToFile("CheckConsistency: Transform child can't be loaded", 0, "", __LINE__, kLogModeError,
                              GetInstanceID());
            continue;
        }
        if (child->GetParent() != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child);
            continue;
        }
        const int id = child->GetInstanceID();
        idsRise = idsRise && (kept == 0 || id > previousID);
        previousID = id;
        m_Children[kept++] = m_Children[i];
    }
    m_Children.resize(kept);
    if (kept < 2 || idsRise)
        return;

    // A child listed more than once keeps its first slot. The slots are
    // resolved now, so duplicates are equal addresses: sorted, they are
    // neighbours, which finds them in k log k steps for any k.
    dynamic_array<const Transform*> sorted(kMemTempAlloc);
    sorted.reserve(kept);
    for (size_t i = 0; i < kept; ++i)
        sorted.push_back(m_Children[i]);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        return;
    // The rare damaged list: each address goes once, from its first slot,
    // with one error per child that was listed again.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    dynamic_array<uint8_t> seen(kMemTempAlloc);
    seen.resize_initialized(sorted.size(), 0);
    size_t unique = 0;
    for (size_t i = 0; i < kept; ++i)
    {
        Transform* child = m_Children[i];
        const size_t index = static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), child) - sorted.begin());
        if (seen[index] != 0)
        {
            if (seen[index] == 1)
                ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed "
                                  "extraneous links from parent",
                                  child);
            seen[index] = 2;
            continue;
        }
        seen[index] = 1;
        m_Children[unique++] = m_Children[i];
    }
    m_Children.resize(unique);
}

// --- hierarchy ---

Transform* Transform::OwnChild(int index) const
{
    Transform* child = m_Children[index];
    return child != nullptr && child->m_Father == this ? child : nullptr;
}

namespace
{
// Whether an object went away during a send: the table is asked only when
// some object left it since the watch began.
class DestructionWatch
{
public:
    explicit DestructionWatch(const Object* object)
        : m_Object(object), m_ID(object != nullptr ? object->GetInstanceID() : 0), m_Epoch(GetObjectTableEpoch())
    {
    }
    bool Destroyed() const
    {
        return m_Object != nullptr && GetObjectTableEpoch() != m_Epoch &&
               Object::IDToPointerNoThreadCheck(m_ID) != m_Object;
    }

private:
    const Object* m_Object;
    int m_ID;
    uint64_t m_Epoch;
};
}

template <class Visit>
bool Transform::ForEachChildWhileSending(Visit visit)
{
    const int count = GetChildrenCount();
    if (count == 0)
        return true;
    // Ids are kept beside the pointers: a receiver may have destroyed a
    // child, and this transform too, by the time the child's turn comes.
    // While no object has left the table since the list was taken, every
    // pointer is still its id's object and the table need not be asked.
    struct Entry
    {
        Transform* child;
        int instanceID;
    };
    constexpr int kInlineChildren = 16;
    Entry inlineEntries[kInlineChildren];
    dynamic_array<Entry> heapEntries(kMemTempAlloc);
    Entry* entries = inlineEntries;
    if (count > kInlineChildren)
    {
        heapEntries.resize_uninitialized(static_cast<size_t>(count));
        entries = heapEntries.data();
    }
    int taken = 0;
    for (int i = 0; i < count; ++i)
        if (Transform* child = OwnChild(i))
            entries[taken++] = Entry{child, child->GetInstanceID()};
    const uint64_t epoch = GetObjectTableEpoch();
    bool all = taken == count;
    for (int i = 0; i < taken; ++i)
    {
        Transform* child = entries[i].child;
        if (GetObjectTableEpoch() != epoch)
            child = static_cast<Transform*>(Object::IDToPointerNoThreadCheck(entries[i].instanceID));
        if (child != nullptr && child->m_Father == this)
            visit(*child);
        else
            all = false;
    }
    return all;
}

int Transform::Find(const Transform* child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] == child)
            return static_cast<int>(i);
    return static_cast<int>(m_Children.size());
}

int Transform::FindNear(const Transform* child, int start) const
{
    const int count = GetChildrenCount();
    start = std::clamp(start, 0, count);
    // Outward from start: the slots just after it first, then just before.
    for (int after = start, before = start - 1; after < count || before >= 0; ++after, --before)
    {
        if (after < count && m_Children[after] == child)
            return after;
        if (before >= 0 && m_Children[before] == child)
            return before;
    }
    return count;
}

void Transform::RemoveChildSlot(Transform* child)
{
    const int index = Find(child);
    if (index < GetChildrenCount())
        m_Children.erase(m_Children.begin() + index);
}

bool Transform::CanTakeParent(Transform* newFather)
{
    const Vexel::GameObject* gameObject = GetGameObjectPtr();
    const Vexel::GameObject* newFatherObject = newFather ? newFather->GetGameObjectPtr() : nullptr;
    if ((gameObject && gameObject->IsDestroying()) || (newFatherObject && newFatherObject->IsDestroying()))
        return false;
    const Transform* oldFather = GetParent();
    const Vexel::GameObject* oldFatherObject = oldFather ? oldFather->GetGameObjectPtr() : nullptr;
    if ((oldFatherObject && oldFatherObject->IsActivating()) || (newFatherObject && newFatherObject->IsActivating()))
    {
        DebugStringToFile("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, "",
                          __LINE__, kLogModeError, GetInstanceID());
        return false;
    }
    return newFather == nullptr || !IsChildOrSameTransform(*newFather, *this);
}

bool Transform::SetParent(Transform* newFather, int options)
{
    if (!CanTakeParent(newFather))
        return false;
    const bool sendMessages = (options & kDisableTransformMessage) == 0;
    if (sendMessages)
    {
        // A receiver may destroy this transform or the new parent, or move
        // either of them somewhere the change is no longer allowed.
        const DestructionWatch fatherWatch(newFather);
        if (!SendBeforeParentingChanged() || fatherWatch.Destroyed() || !CanTakeParent(newFather))
            return false;
    }
    Transform* oldFather = GetParent();
    Vexel::GameObject* oldFatherObject = oldFather ? oldFather->GetGameObjectPtr() : nullptr;
    Vexel::GameObject* newFatherObject = newFather ? newFather->GetGameObjectPtr() : nullptr;

    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    const Matrix3x3f rotationAndScale = GetWorldRotationAndScale();
    // A rect transform keeps its rectangle across the change too.
    IRectTransforms* rectTransforms = GetClassID() == kUIRectTransformClassID ? GetIRectTransforms() : nullptr;
    Vector3f rectPosition;
    Rectf rect;
    if (rectTransforms != nullptr)
        rectTransforms->GetWorldSpace(*this, rectPosition, rect);

    if (oldFather != nullptr)
        oldFather->RemoveChildSlot(this);
    if (newFather != nullptr)
    {
        newFather->m_Children.push_back(ImmediatePtr<Transform>(this));
        LoseQuiet(newFather);
    }
    m_Father = newFather;

    if (sendMessages)
    {
        // The receivers may destroy this transform or either parent.
        const DestructionWatch watch(this), oldFatherWatch(oldFatherObject), newFatherWatch(newFatherObject);
        if (options & kWorldPositionStays)
        {
            SetPositionAndRotationSafeWithoutNotification(position, rotation);
            SetWorldRotationAndScaleWithoutNotification(rotationAndScale);
            if (rectTransforms != nullptr)
                rectTransforms->SetWorldSpace(*this, rectPosition, rect);
            Announce(kParentingChanged);
        }
        else
            Announce(kPositionRotationScale | kParentingChanged);
        MessageData data;
        if (oldFatherObject != nullptr && !oldFatherWatch.Destroyed())
            oldFatherObject->SendMessageAny(kTransformChildrenChanged, data);
        if (newFatherObject != nullptr && !newFatherWatch.Destroyed())
            newFatherObject->SendMessageAny(kTransformChildrenChanged, data);
        if (watch.Destroyed())
            return true;
    }
    SetCacheDirty();
    return true;
}

void Transform::RemoveFromParent(bool sendMessages)
{
    if (GetParent() == nullptr)
        return;
    sendMessages = sendMessages && GetGameObjectPtr() != nullptr;
    // A receiver may destroy this transform, or give it another parent.
    if (sendMessages && !SendBeforeParentingChanged())
        return;
    Transform* father = GetParent();
    if (father == nullptr)
        return;
    Children& siblings = father->m_Children;
    if (!siblings.empty() && siblings.back() == this)
        siblings.pop_back();
    else
        father->RemoveChildSlot(this);
    if (sendMessages)
    {
        Vexel::GameObject* fatherObject = father->GetGameObjectPtr();
        const DestructionWatch fatherWatch(fatherObject);
        Announce(kParentingChanged);
        if (fatherObject != nullptr && !fatherWatch.Destroyed())
        {
            MessageData data;
            fatherObject->SendMessageAny(kTransformChildrenChanged, data);
        }
    }
}

void Transform::SetAsFirstSibling()
{
    Transform* father = GetParent();
    if (father == nullptr || father->GetChildrenCount() < 2 || father->GetChild(0) == this)
        return;
    Children& siblings = father->m_Children;
    const int index = father->Find(this);
    std::rotate(siblings.begin(), siblings.begin() + index, siblings.begin() + index + 1);
    SendTransformChanged(kSiblingOrderChanged);
}

void Transform::ClearChild(Transform* child)
{
    RemoveChildSlot(child);
}

void Transform::DetachFromParent()
{
    if (Transform* father = GetParent())
        father->RemoveChildSlot(this);
    m_Father = nullptr;
    SetCacheDirty();
}

// --- change announcement ---

void Transform::SendTransformChanged(int mask)
{
    Announce(mask);
}

bool Transform::Announce(int mask)
{
    // A receiver may destroy this transform (its game object or an
    // ancestor's): it is touched after a send only when no object left the
    // table, or when its id still names it.
    // Nothing here to clear, nobody here to tell and a silent subtree
    // below: the walk would change nothing (a new parent or sibling order
    // is heard by every transform).
    constexpr int kStructureChanged = kParentingChanged | kSiblingOrderChanged;
    if (m_PendingChanges == 0 && !m_HasCachedMatrix && !m_HasTransformChangedReceivers &&
        (mask & kStructureChanged) == 0 && DescendantsAreSilent())
        return true;
    const DestructionWatch watch(this);
    const int pending = m_PendingChanges;
    m_PendingChanges = 0;
    m_HasCachedMatrix = false;
    const int combined = mask | pending;
    const int announced = pending != 0 ? (combined & ~kChangedThroughAncestor) : combined;
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && (m_HasTransformChangedReceivers || (announced & kParentingChanged)))
    {
        if (m_HasTransformChangedReceivers)
        {
            MessageData data;
            data.SetInt(announced);
            gameObject->SendMessageAny(kTransformChanged, data);
            if (watch.Destroyed())
                return false;
        }
        if (announced & (kParentingChanged | kSiblingOrderChanged))
        {
            gameObject->TransformParentHasChanged();
            MessageData data;
            gameObject->SendMessageAny(kTransformParentChanged, data);
            if (watch.Destroyed())
                return false;
        }
    }
    const int childMask = combined | kPositionChanged | kChangedThroughAncestor;
    if (IsQuietAncestorChange(childMask) && DescendantsAreQuiet())
        return true;
    if ((childMask & kStructureChanged) == 0 && DescendantsAreSilent())
        return true;
    // The walk finds out on the way whether the subtree is quiet (and
    // silent) now.
    const uint64_t receivers = GetMessageReceiversEpoch();
    m_DescendantsQuiet = kFindingQuiet;
    bool quiet = true, silent = true;
    const bool all = ForEachChildWhileSending(
        [&](Transform& child)
        {
            // A child its own receiver destroyed is not asked after it.
            quiet = child.Announce(childMask) && quiet && child.IsQuietAfterAnnouncement();
            silent = silent && quiet && !child.m_HasTransformChangedReceivers && child.m_DescendantsSilent;
        });
    if (watch.Destroyed())
        return false;
    if (quiet && all && m_DescendantsQuiet == kFindingQuiet && receivers == GetMessageReceiversEpoch())
    {
        m_DescendantsQuiet = kQuiet;
        m_QuietEpoch = receivers;
        m_DescendantsSilent = silent;
    }
    else
        LoseQuiet(this);
    return true;
}

bool Transform::IsQuietAfterAnnouncement() const
{
    if (m_PendingChanges != 0 || m_HasCachedMatrix || !DescendantsAreQuiet())
        return false;
    if (!m_HasTransformChangedReceivers)
        return true;
    const Vexel::GameObject* gameObject = GetGameObjectPtr();
    return gameObject == nullptr || !gameObject->HasMessageCallbackBesides(kTransformChanged, this);
}

void Transform::LoseQuiet(const Transform* from)
{
    // A subtree that is not quiet has no quiet ancestor, so the walk ends
    // at the first transform that is not quiet either.
    for (const Transform* t = from; t != nullptr && t->m_DescendantsQuiet != kNotQuiet; t = t->GetParent())
        t->m_DescendantsQuiet = kNotQuiet;
}

bool Transform::SendBeforeParentingChanged()
{
    const DestructionWatch watch(this);
    if (Vexel::GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(kBeforeTransformParentChanged, data);
        // Its receiver may have destroyed this transform with its object.
        if (watch.Destroyed())
            return false;
    }
    ForEachChildWhileSending([](Transform& child) { child.SendBeforeParentingChanged(); });
    // So may a descendant's receiver, destroying its ancestors with it.
    return !watch.Destroyed();
}

namespace
{
// Each level of a walk's read ahead is a cache miss of its own: the
// distances leave each read time to arrive before the next level reads
// from it. at(k) is the slot k places on, whose transform (if any) is read
// ahead; its game object once resolved, and that one's component list.
template <class TransformAt>
void PrefetchTransformWalk(size_t index, size_t count, TransformAt at)
{
    constexpr size_t kTransformAhead = 16;
    constexpr size_t kGameObjectAhead = 8;
    constexpr size_t kComponentsAhead = 4;
    constexpr size_t kGameObjectBytes = sizeof(Vexel::GameObject) < 256 ? sizeof(Vexel::GameObject) : 256;
    if (index + kTransformAhead < count)
        at(index + kTransformAhead, true);
    if (index + kGameObjectAhead < count)
        if (const Transform* child = at(index + kGameObjectAhead, false))
            child->PrefetchGameObject(kGameObjectBytes);
    if (index + kComponentsAhead < count)
        if (const Transform* child = at(index + kComponentsAhead, false))
            if (const Vexel::GameObject* gameObject = child->GetGameObjectIfResolved())
                __builtin_prefetch(gameObject->GetComponentContainerInternal().data());
}
}  // namespace

void Transform::PrefetchChildWalk(int index) const
{
    PrefetchTransformWalk(static_cast<size_t>(index), m_Children.size(), [this](size_t slot, bool prefetch) {
        const ImmediatePtr<Transform>& child = m_Children[slot];
        if (prefetch)
            child.Prefetch(sizeof(Transform));
        return prefetch ? nullptr : child.GetIfResolved();
    });
}

void Transform::PrefetchWalk(Transform* const* transforms, size_t count, size_t index)
{
    PrefetchTransformWalk(index, count, [transforms](size_t slot, bool prefetch) -> const Transform* {
        if (!prefetch)
            return transforms[slot];
        const char* bytes = reinterpret_cast<const char*>(transforms[slot]);
        for (size_t offset = 0; offset < sizeof(Transform); offset += 64)
            __builtin_prefetch(bytes + offset);
        return nullptr;
    });
}

void Transform::SetCacheDirty()
{
    m_HasCachedMatrix = false;
    // A child's flag, child list and parent link lie together at its end:
    // only those bytes are read ahead, as a walk over many children is
    // bound by the memory it reads.
    const size_t first =
        static_cast<size_t>(reinterpret_cast<const char*>(&m_HasCachedMatrix) - reinterpret_cast<const char*>(this));
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        if (i + kChildReadAhead < GetChildrenCount())
            m_Children[i + kChildReadAhead].PrefetchRange(first, sizeof(Transform) - first);
        if (Transform* child = OwnChild(i))
            child->SetCacheDirty();
    }
}

void Transform::SendTransformChangedToModifiedTransforms()
{
    if (m_PendingChanges != 0)
    {
        SendTransformChanged(0);
        return;
    }
    ForEachChildWhileSending([](Transform& child) { child.SendTransformChangedToModifiedTransforms(); });
}

void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (Vexel::GameObject* gameObject = GetGameObjectPtr())
    {
        const DestructionWatch watch(this);
        gameObject->SendMessageAny(message, data);
        if (watch.Destroyed())
            return;
    }
    ForEachChildWhileSending([&](Transform& child) { child.BroadcastMessageAny(message, data); });
}

// --- scale kinds and the matrix cache ---

void Transform::RecalculateTransformType()
{
    const float sx = m_LocalScale.x, sy = m_LocalScale.y, sz = m_LocalScale.z;
    if (std::fabs(sx - sy) < kTransformTypeEpsilon && std::fabs(sy - sz) < kTransformTypeEpsilon)
    {
        if (std::fabs(sx - 1.0f) < kTransformTypeEpsilon)
            m_LocalType = kNoScaleTransform;
        else if (sx < 0.0f)
            m_LocalType = kNonUniformScaleTransform | kOddNegativeScaleTransform;
        else
            m_LocalType = kUniformScaleTransform;
    }
    else
        m_LocalType = kNonUniformScaleTransform | (sx * sy * sz < 0.0f ? kOddNegativeScaleTransform : 0);
}

TransformType Transform::CalculateLocalTransformMatrix(Matrix4x4f& out) const
{
    if (m_LocalType == kNoScaleTransform)
        out.SetTR(m_LocalPosition, m_LocalRotation);
    else
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return GetLocalTransformType();
}

TransformType Transform::CalculateTransformMatrixIterative(Matrix4x4f& out) const
{
    if (m_HasCachedMatrix)
    {
        out = m_CachedMatrix;
        return static_cast<TransformType>(m_CachedWorldType);
    }
    int type = CalculateLocalTransformMatrix(out);
    Matrix4x4f local;
    for (const Transform* q = GetParent(); q != nullptr; q = q->GetParent())
    {
        if (q->m_HasCachedMatrix)
        {
            out = Multiply(q->m_CachedMatrix, out);
            type |= q->m_CachedWorldType;
            break;
        }
        type |= q->CalculateLocalTransformMatrix(local);
        out = Multiply(local, out);
    }
    m_CachedMatrix = out;
    m_CachedWorldType = UpdateTransformType(static_cast<TransformType>(type), this);
    m_HasCachedMatrix = true;
    LoseQuietAbove();
    return static_cast<TransformType>(type);
}

TransformType Transform::CalculateTransformMatrix(Matrix4x4f& out) const
{
    if (m_HasCachedMatrix)
    {
        out = m_CachedMatrix;
        return static_cast<TransformType>(m_CachedWorldType);
    }
    const Transform* chain[kMaxCachedChain];
    int count = 0;
    chain[count++] = this;
    const Transform* p = GetParent();
    while (p != nullptr && !p->m_HasCachedMatrix && count < kMaxCachedChain)
    {
        chain[count++] = p;
        p = p->GetParent();
    }
    int accumulated = 0;
    if (count == kMaxCachedChain && p != nullptr)
    {
        Matrix4x4f ignored;
        accumulated = p->CalculateTransformMatrixIterative(ignored);
    }
    Matrix4x4f local;
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* t = chain[i];
        const Transform* q = i == count - 1 ? p : chain[i + 1];
        int combined = t->CalculateLocalTransformMatrix(local) | accumulated;
        if (q != nullptr)
        {
            MultiplyMatrices4x4_NEON(q->m_CachedMatrix.GetPtr(), local.GetPtr(), t->m_CachedMatrix.GetPtr());
            combined |= q->m_CachedWorldType;
        }
        else
            t->m_CachedMatrix = local;
        t->m_CachedWorldType = UpdateTransformType(static_cast<TransformType>(combined), t);
        t->m_HasCachedMatrix = true;
        t->LoseQuietAbove();
        accumulated = combined;
    }
    out = m_CachedMatrix;
    return static_cast<TransformType>(m_CachedWorldType);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    CalculateTransformMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalType != kNoScaleTransform)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(
            Vector3f(InverseSafe(m_LocalScale.x), InverseSafe(m_LocalScale.y), InverseSafe(m_LocalScale.z)));
        m = Multiply(inverseScale, m);
    }
    if (const Transform* father = GetParent())
        m = Multiply(m, father->GetWorldToLocalMatrix());
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

TransformType Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& out) const
{
    Matrix4x4f world;
    const TransformType type = CalculateTransformMatrix(world);
    if (type & (kUniformScaleTransform | kNonUniformScaleTransform))
    {
        out = Multiply(GetWorldToLocalMatrixNoScale(), world);
        ClearTranslation(out);
    }
    else
        out.SetIdentity();
    return type;
}

TransformType Transform::CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& out, Matrix4x4f& scaleMatrix,
                                                                        float& uniformScale) const
{
    uniformScale = m_LocalScale.x;
    int type = CalculateLocalTransformMatrix(out);
    Matrix4x4f local;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        type = CombineChainTypes(type, a->CalculateLocalTransformMatrix(local));
        uniformScale *= a->m_LocalScale.x;
        out = Multiply(local, out);
    }
    type = CleanTransformType(type);
    if (type & kNonUniformScaleTransform)
    {
        scaleMatrix = Multiply(GetWorldToLocalMatrixNoScale(), out);
        ClearTranslation(scaleMatrix);
        out = GetLocalToWorldMatrixNoScale();
        uniformScale = 1.0f;
    }
    else
        scaleMatrix.SetIdentity();
    return static_cast<TransformType>(type);
}

// --- world values and conversions ---

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionAndRotationWithTransformType(position, rotation);
}

TransformType Transform::GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    int type = m_LocalType;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        position = a->LocalToParentPoint(position);
        rotation = a->m_LocalRotation * rotation;
        type = CombineChainTypes(type, a->m_LocalType);
    }
    return static_cast<TransformType>(CleanTransformType(type));
}

Vector3f Transform::GetPosition() const
{
    Vector3f position = m_LocalPosition;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        position = a->LocalToParentPoint(position);
    return position;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        rotation = a->m_LocalRotation * rotation;
    return rotation;
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f rotation;
    QuaternionToMatrix(m_LocalRotation, rotation);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    const Matrix3x3f local = Multiply(rotation, scale);
    if (const Transform* father = GetParent())
        return Multiply(father->GetWorldRotationAndScale(), local);
    return local;
}

Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    return Multiply(inverseRotation, GetWorldRotationAndScale());
}

Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f m = GetWorldScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
        p = t->LocalToParentPoint(p);
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const Vector3f inParent = GetParent() ? GetParent()->InverseTransformPoint(point) : point;
    Vector3f v = RotateVectorByQuat(Conjugate(m_LocalRotation), inParent - m_LocalPosition);
    if (m_LocalType != kNoScaleTransform)
        v = Scale(v, Vector3f(InverseSafe(m_LocalScale.x), InverseSafe(m_LocalScale.y), InverseSafe(m_LocalScale.z)));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& offset) const
{
    return point - (TransformPoint(offset) - GetPosition());
}

// --- setters ---

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotationSafe(EulerToQuaternion(degrees * kDegreesToRadians));
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecalculateTransformType();
    SendTransformChanged(kPositionRotationScale);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    m_LocalPosition = GetParent() ? GetParent()->InverseTransformPoint(position) : position;
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    m_LocalRotation = GetParent() ? Conjugate(GetParent()->GetRotation()) * rotation : rotation;
}

void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionWithoutNotification(position);
    SetRotationWithoutNotification(rotation);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
}

void Transform::SetPosition(const Vector3f& position)
{
    SetPositionWithoutNotification(position);
    SendTransformChanged(kPositionChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    SetRotationWithoutNotification(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    SetRotationWithoutNotification(rotation);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSafeWithoutNotification(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& offset)
{
    SetPosition(TransformPointWithLocalOffset(position, offset));
}

void Transform::SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale)
{
    m_LocalScale = Vector3f(1, 1, 1);
    Matrix3x3f w = GetWorldRotationAndScale();
    w.Invert();
    w *= worldRotationAndScale;
    m_LocalScale = Vector3f(w.Get(0, 0), w.Get(1, 1), w.Get(2, 2));
    RecalculateTransformType();
}

void Transform::SetLocalPositionWithoutNotification(const Vector3f& position)
{
    m_LocalPosition = position;
    m_PendingChanges |= kPositionChanged;
    LoseQuietAbove();
}

void Transform::SetLocalRotationWithoutNotification(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    m_PendingChanges |= kRotationChanged;
    if (m_CachedWorldType & kNonUniformScaleTransform)
        m_PendingChanges |= kScaleChanged;
    LoseQuietAbove();
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecalculateTransformType();
    m_PendingChanges |= kScaleChanged;
    LoseQuietAbove();
}

void Transform::SetLocalPositionOnCompareWithoutNotification(const Vector3f& position)
{
    if (SqrMagnitude(position - m_LocalPosition) < kCompareEpsilon * kCompareEpsilon)
        return;
    m_LocalPosition = position;
    m_PendingChanges |= kPositionChanged;
    LoseQuietAbove();
}

void Transform::SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation)
{
    const Quaternionf difference = rotation - m_LocalRotation;
    const Quaternionf negatedDifference = -rotation - m_LocalRotation;
    const float limit = kCompareEpsilon * kCompareEpsilon;
    if (Dot(difference, difference) < limit || Dot(negatedDifference, negatedDifference) < limit)
        return;
    m_LocalRotation = rotation;
    m_PendingChanges |= kRotationChanged;
    if (m_CachedWorldType & kOddNegativeScaleTransform)
        m_PendingChanges |= kScaleChanged;
    LoseQuietAbove();
}

void Transform::SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) < kCompareEpsilon * kCompareEpsilon)
        return;
    m_LocalScale = scale;
    RecalculateTransformType();
    m_PendingChanges |= kScaleChanged;
    LoseQuietAbove();
}

// --- searches ---

bool IsChildOrSameTransform(Transform& transform, Transform& ancestor)
{
    for (Transform* t = &transform; t != nullptr; t = t->GetParent())
        if (t == &ancestor)
            return true;
    return false;
}

int GetTransformDepth(Transform& transform)
{
    int depth = 0;
    for (Transform* t = transform.GetParent(); t != nullptr; t = t->GetParent())
        ++depth;
    return depth;
}

Transform* FindRelativeTransformWithPath(Transform& from, const char* path)
{
    PathSearchNesting nesting;
    if (gPathSearchNesting > kMaxPathSearchNesting)
        return nullptr;
    if (path[0] == '\0')
        return &from;
    if (std::strcmp(path, "..") == 0)
        return from.GetParent();
    if (std::strncmp(path, "../", 3) == 0)
    {
        Transform* father = from.GetParent();
        return father ? FindRelativeTransformWithPath(*father, path + 3) : nullptr;
    }
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash ? static_cast<size_t>(slash - path) : std::strlen(path);
    for (int i = 0; i < from.GetChildrenCount(); ++i)
    {
        Transform* child = from.GetChild(i);
        if (child == nullptr)
            continue;
        const char* name = child->GetName();
        if (std::strlen(name) != length || std::strncmp(name, path, length) != 0)
            continue;
        if (slash == nullptr)
            return child;
        if (Transform* found = FindRelativeTransformWithPath(*child, slash + 1))
            return found;
    }
    return nullptr;
}

Transform* FindActiveTransformWithPath(const char* path)
{
    const bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    if (path[0] == '\0' || !Vexel::HasGameObjectManager())
        return nullptr;
    Vexel::GameObjectManager& manager = Vexel::GetGameObjectManager();
    for (Vexel::GameObjectManager::GameObjectList* list : {&manager.m_TaggedNodes, &manager.m_ActiveNodes})
    {
        for (ListNode<Vexel::GameObject>& node : *list)
        {
            Vexel::GameObject& go = *node;
            const char* rest = nullptr;
            if (!PathStartsWithName(path, go.GetName(), rest))
                continue;
            Transform* transform = static_cast<Transform*>(go.QueryComponentTransform());
            if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
                continue;
            if (rest[0] == '\0' || (rest[0] == '/' && rest[1] == '\0'))
            {
                if (go.IsActive())
                    return transform;
                continue;
            }
            Transform* candidate = FindRelativeTransformWithPath(*transform, rest + 1);
            if (candidate != nullptr && candidate->GetGameObjectPtr() != nullptr &&
                candidate->GetGameObjectPtr()->IsActive())
                return candidate;
        }
    }
    return nullptr;
}
