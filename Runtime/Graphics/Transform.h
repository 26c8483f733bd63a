// Transform: the component that places its game object in the scene: a
// local position, rotation and scale relative to a parent transform and an
// ordered list of child transforms. It announces changes to its subtree,
// caches the local-to-world matrix, converts between local and world space,
// and searches the hierarchy by path.
#pragma once

#include <atomic>

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageReceiversEpoch.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector3.h"

class Transform;
namespace Vexel
{
void MergeTransformComponents(Transform& source, Transform& target, bool copyValues);
}

class Transform : public Vexel::Component
{
    VX_DECLARE_OBJECT(Transform, Vexel::Component, 4, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Transform)
public:
    // Change-mask bits, as announced by SendTransformChanged.
    enum ChangeMask
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 8,
        kAnimatePhysics = 16,
        kParentingChanged = 32,
        kAwakeChanged = 64,
        kSiblingOrderChanged = 128,
        kChangedThroughAncestor = 256,
        kPositionRotationScale = kPositionChanged | kRotationChanged | kScaleChanged,
    };
    enum SetParentOption
    {
        kNoParentOptions = 0,
        kWorldPositionStays = 1,
        kDisableTransformMessage = 8,
    };
    // The meta flags of the stored local values.
    static constexpr int kValueMetaFlags = 0x800;
    // Chains longer than this are finished with the iterative walk.
    static constexpr int kMaxCachedChain = 31;

    Transform(MemLabelId label, ObjectCreationMode mode);

    // Mend the links of every transform of a load before any of the loaded
    // objects is awoken (see SetLoadedLinkRepairFunction).
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int CalculateSupportedMessages() override;
    void SupportedMessagesDidChange(int mask) override;

    // --- hierarchy ---
    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // Resolves the slot and keeps it resolved; null when it cannot be loaded.
    Transform* GetChild(int index) const { return m_Children[index]; }
    // Reads ahead for a walk over the children in slot order that visits
    // each child's game object and component list, called at slot index:
    // the child transform some slots on, the game object of one nearer
    // (its transform read ahead before), and the component list of the
    // nearest (its game object read ahead before). Resolves nothing; slots
    // past the end are ignored. It reads the links of children ahead of
    // index, which the slots name while they live.
    void PrefetchChildWalk(int index) const;
    // The same for a walk over a list of transforms taken before: every
    // one of them must still be alive, as their links are read.
    static void PrefetchWalk(Transform* const* transforms, size_t count, size_t index);
    int Find(const Transform* child) const;
    // Find, searching outward from slot start: as cheap as the distance
    // from start to the child's slot.
    int FindNear(const Transform* child, int start) const;
    bool SetParent(Transform* newFather, int options);
    // Neither end is being destroyed or activated, and newFather is not
    // this transform or below it.
    bool CanTakeParent(Transform* newFather);
    void RemoveFromParent(bool sendMessages);
    void SetAsFirstSibling();
    void ClearChild(Transform* child);
    // Leaves the parent's list and clears the parent link, without
    // messages or checks: for destruction, which must not leave a
    // surviving transform pointing at a parent it deletes.
    void DetachFromParent();

    // --- change announcement ---
    void SendTransformChanged(int mask);
    // False when a receiver destroyed this transform.
    bool SendBeforeParentingChanged();
    void SetCacheDirty();
    void SendTransformChangedToModifiedTransforms();
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);
    int GetPendingChangeMask() const { return m_PendingChanges; }
    bool HasCachedWorldMatrix() const { return m_HasCachedMatrix; }

    // --- scale kinds and matrices ---
    void RecalculateTransformType();
    TransformType GetLocalTransformType() const { return static_cast<TransformType>(m_LocalType); }
    TransformType CalculateTransformMatrix(Matrix4x4f& out) const;
    TransformType CalculateTransformMatrixIterative(Matrix4x4f& out) const;
    TransformType CalculateLocalTransformMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    TransformType CalculateTransformMatrixScaleDelta(Matrix4x4f& out) const;
    TransformType CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& out, Matrix4x4f& scaleMatrix,
                                                                 float& uniformScale) const;

    // --- local values ---
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }

    // --- world values and conversions ---
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    TransformType GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& offset) const;

    // --- setters: plain, quiet, on compare, safe ---
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotationSafe(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    void SetLocalScale(const Vector3f& scale);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& offset);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale);
    // Store the local value and mark it pending for the next message pass
    // (a rotation of a non-uniformly scaled transform marks its scale too).
    void SetLocalPositionWithoutNotification(const Vector3f& position);
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleWithoutNotification(const Vector3f& scale);
    void SetLocalPositionOnCompareWithoutNotification(const Vector3f& position);
    void SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    friend void Vexel::MergeTransformComponents(Transform& source, Transform& target, bool copyValues);
    typedef std::vector<ImmediatePtr<Transform> > Children;

    void RemoveChildSlot(Transform* child);
    // The child at index when its parent link names this transform, else
    // null: walks down the hierarchy follow only such links, so a damaged
    // child list cannot lead a walk in a circle.
    Transform* OwnChild(int index) const;
    // Visits the own children present when it starts that are still own
    // children when their turn comes, for walks that send messages: a
    // receiver may detach, destroy or reorder children meanwhile, and no
    // child is then skipped or visited twice.
    // SendTransformChanged; false when a receiver destroyed this transform.
    bool Announce(int mask);
    // True when every child listed at the start was visited.
    template <class Visit>
    bool ForEachChildWhileSending(Visit visit);
    // An announcement from an ancestor that no quiet transform acts on: it
    // carries kAwakeChanged (a rect transform's own move, which its
    // children's rect transforms ignore), and neither a new parent nor a
    // new sibling order, which every transform hears. A subclass's own
    // handler of kTransformChanged must ignore such a mask.
    static bool IsQuietAncestorChange(int mask)
    {
        return (mask & (kParentingChanged | kSiblingOrderChanged)) == 0 && (mask & kAwakeChanged) != 0;
    }
    // The subtree below this transform is quiet: no descendant has a
    // cached world matrix, a pending change or a receiver of
    // kTransformChanged besides its own class, as of the current
    // receivers' epoch. An announcement of a quiet ancestor change then
    // need not walk it: every descendant would only clear what is clear.
    bool DescendantsAreQuiet() const
    {
        return m_DescendantsQuiet == kQuiet && m_QuietEpoch == GetMessageReceiversEpoch();
    }
    // Quiet, and no descendant hears kTransformChanged at all: then no
    // announcement but a new parent or sibling order need walk it.
    bool DescendantsAreSilent() const { return m_DescendantsSilent && DescendantsAreQuiet(); }
    // After its announcement: this transform and its subtree are quiet.
    bool IsQuietAfterAnnouncement() const;
    // A transform below `from` (or from itself) may act on an ancestor's
    // announcement again: from and its ancestors are no longer quiet.
    static void LoseQuiet(const Transform* from);
    void LoseQuietAbove() const { LoseQuiet(GetParent()); }
    // The link repairs of a loaded transform, before its first walk.
    void RepairLinks();
    static void RepairLoadedLinks(Object& object);
    void BreakParentLoop();
    void RepairChildSlots();
    Vector3f LocalToParentPoint(const Vector3f& point) const
    {
        return RotateVectorByQuat(m_LocalRotation, Scale(m_LocalScale, point)) + m_LocalPosition;
    }

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    mutable Matrix4x4f m_CachedMatrix;
    mutable uint8_t m_CachedWorldType = 0;
    mutable bool m_HasCachedMatrix = false;
    uint8_t m_PendingChanges = kPositionRotationScale;
    uint8_t m_LocalType = 0;
    uint8_t m_HasTransformChangedReceivers = 0;
    // kNotQuiet, kQuiet, or kFindingQuiet while an announcement walks the
    // children (a receiver's change meanwhile turns it to kNotQuiet).
    enum QuietState : uint8_t
    {
        kNotQuiet,
        kFindingQuiet,
        kQuiet,
    };
    mutable uint8_t m_DescendantsQuiet = kNotQuiet;
    // Set with kQuiet: whether the quiet subtree is also silent.
    mutable bool m_DescendantsSilent = false;
    // The count of transform transfers when the loaded-link repair that
    // runs over a whole load before its awakes last repaired this one, or
    // none: while no transform was transferred since (only read data
    // breaks links, every other change keeps them), the links of this one
    // are as that repair left them and its awake need not repair them again.
    static std::atomic<uint64_t> s_TransferCount;
    // Beside the flags above, so that it takes no word of its own.
    bool m_HasRepairedLinks = false;
    uint64_t m_RepairedAtTransferCount = 0;
    mutable uint64_t m_QuietEpoch = 0;
    Children m_Children;
    ImmediatePtr<Transform> m_Father;
};

// The world type of a chain whose ORed local types are type, ending at transform.
TransformType UpdateTransformType(TransformType type, const Transform* transform);
Transform* FindRelativeTransformWithPath(Transform& from, const char* path);
Transform* FindActiveTransformWithPath(const char* path);
bool IsChildOrSameTransform(Transform& transform, Transform& ancestor);
int GetTransformDepth(Transform& transform);

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    // A transfer may read or remap the links of this transform and so
    // break those of its parent and children.
    s_TransferCount.fetch_add(1, std::memory_order_relaxed);
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kValueMetaFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kValueMetaFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kValueMetaFlags);
    if (transfer.IsReading())
    {
        RecalculateTransformType();
        // Children and values read in place: no finding about quiet
        // subtrees holds any longer.
        RaiseMessageReceiversEpoch();
    }
    if ((transfer.GetFlags() & kCloningTransferFlag) != 0)
        return;
    transfer.Transfer(m_Children, "m_Children", kPPtrMetaFlags);
    transfer.Transfer(m_Father, "m_Father", 0x10001);
}
