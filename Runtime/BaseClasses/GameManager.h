// The manager base classes: GameManager, and below it the project-wide
// GlobalGameManager and the per-scene LevelGameManager. A manager lives in a
// slot of the manager context and leaves it when destroyed.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class GameManager : public Object
{
    VX_DECLARE_OBJECT(GameManager, Object, 9, true)
public:
    GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~GameManager() override;

    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}
};

class GlobalGameManager : public GameManager
{
    VX_DECLARE_OBJECT(GlobalGameManager, GameManager, 6, true)
    VX_DECLARE_TRANSFER_REDIRECTS(GlobalGameManager)
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    // No fields of its own; a manager without its own transfer is
    // described as one.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
    // A manager is named after its class.
    const char* GetName() const override { return GetClassName().c_str(); }
};

class LevelGameManager : public GameManager
{
    VX_DECLARE_OBJECT(LevelGameManager, GameManager, 3, true)
    VX_DECLARE_TRANSFER_REDIRECTS(LevelGameManager)
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
    const char* GetName() const override { return GetClassName().c_str(); }
};
