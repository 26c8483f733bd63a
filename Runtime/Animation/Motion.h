// Motion: the base of the assets an animator state can play (here only the
// animation clip). It keeps the links to the controllers that play it, so
// that a clip that is read again or destroyed can tell them.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/UserList.h"

class Motion : public NamedObject
{
    VX_DECLARE_OBJECT(Motion, NamedObject, 207, true)
    VX_DECLARE_TRANSFER_REDIRECTS(Motion)
public:
    Motion(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // Links the controller's list and this motion's both ways.
    virtual void AddUser(UserList& user) { m_Users.AddUser(user); }
    // Synchronously, last linked user first.
    void NotifyObjectUsers(const MessageIdentifier& message) { m_Users.SendMessage(message); }
    const UserList& GetUsers() const { return m_Users; }

private:
    UserList m_Users;
};
