// AudioListener: the ears of the scene. While enabled on an active game
// object its transform gives the kit the listener's position, velocity
// and orientation once per frame, and the filter units on its game object
// act on the mix of the manager's effects group.
#pragma once

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioListener : public AudioBehaviour
{
    VX_DECLARE_OBJECT(AudioListener, AudioBehaviour, 81, false)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioListener)
public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);
    ~AudioListener() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    static void InitializeClass();
    static void CleanupClass() {}

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void DoUpdate();
    void ApplyFilters();
    void Cleanup();

    ListNode<AudioListener>& GetNode() { return m_Node; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }

private:
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    int m_UpdateMode = 0;
    ListNode<AudioListener> m_Node;
};
