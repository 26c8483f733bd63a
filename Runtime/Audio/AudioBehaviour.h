// AudioBehaviour: the abstract component base of the audio source and the
// audio listener. It adds nothing to the behaviour; each derived class
// joins and leaves the audio manager's lists itself.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class AudioBehaviour : public Behaviour
{
    VX_DECLARE_OBJECT(AudioBehaviour, Behaviour, 180, true)
    VX_DECLARE_TRANSFER_REDIRECTS(AudioBehaviour)
public:
    AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
