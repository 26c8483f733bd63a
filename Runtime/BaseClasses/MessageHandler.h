// MessageForwarder (the message handlers of one class) and MessageHandler
// (all classes' forwarders plus a bit table that answers in one word read
// whether a class accepts a message).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"

// The receiver is always the component as an Object*.
typedef void (*MessagePtr)(void* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessagePtr)(void* receiver, int messageID, MessageData& data);

class MessageForwarder
{
public:
    void RegisterMessageCallback(int messageID, MessagePtr handler, int parameterClassID);
    void RegisterAllMessagesCallback(MessagePtr handler, CanHandleMessagePtr canHandle);
    // Fills empty slots (and a missing catch-all) from the base's.
    void AddBaseMessages(const MessageForwarder& base);
    bool HasMessageCallback(const MessageIdentifier& message) const;
    bool WillHandleMessage(void* receiver, const MessageIdentifier& message) const;
    void HandleMessage(void* receiver, int messageID, MessageData& data) const
    {
        GetCallback(messageID)(receiver, messageID, data);
    }
    // The function HandleMessage calls for messageID.
    MessagePtr GetCallback(int messageID) const
    {
        if (messageID < static_cast<int>(m_Handlers.size()) && m_Handlers[messageID] != nullptr)
            return m_Handlers[messageID];
        return m_CatchAll;
    }
    // The parameter class id the handler at messageID expects (0 = any).
    int GetHandlerParameter(int messageID) const
    {
        return messageID < static_cast<int>(m_Parameters.size()) ? m_Parameters[messageID] : 0;
    }
    int GetHandlerCount() const { return static_cast<int>(m_Handlers.size()); }

private:
    void Grow(size_t size);

    std::vector<MessagePtr> m_Handlers;
    std::vector<int> m_Parameters;
    MessagePtr m_CatchAll = nullptr;
    CanHandleMessagePtr m_CanHandle = nullptr;
};

typedef std::vector<MessageForwarder> MessageForwarders;

class MessageHandler
{
public:
    // Assigns the ids: dense from 0 in byte-wise name order.
    void InitializeMessageIdentifiers();
    // Takes the forwarders (inheritance already filled in) and builds the bit table.
    void Initialize(const MessageForwarders& forwarders);

    bool HasMessageCallback(int messageID, int classID) const
    {
        if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
            static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
            return false;
        const uint32_t bit = static_cast<uint32_t>(messageID * m_ClassCount + classID);
        return (m_SupportedMessages[bit >> 5] >> (bit & 31)) & 1;
    }
    // Switches a class's acceptance of one message off or back on, for a
    // component that announces its own change and must not hear it (the
    // bit table is otherwise fixed once built). Ids out of range are
    // ignored; switching on a message the class has no handler for is
    // the caller's mistake and is ignored too.
    void SetMessageHandled(int messageID, int classID, bool handled);
    void HandleMessage(void* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarders[classID].HandleMessage(receiver, messageID, data);
    }
    // The function a message to a class goes to, null when the class does
    // not take it: HasMessageCallback and HandleMessage's look-up in one
    // load, for sends that walk many components.
    MessagePtr GetMessageCallback(int messageID, int classID) const
    {
        if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
            static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
            return nullptr;
        return m_Callbacks[static_cast<size_t>(messageID) * m_ClassCount + classID];
    }
    // The functions of one message by class id (GetClassCount() of them),
    // null for a message without id. They are read where they lie, so a
    // class switched deaf during a send is deaf from then on.
    const MessagePtr* GetMessageCallbacks(int messageID) const
    {
        if (static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
            return nullptr;
        return m_Callbacks.data() + static_cast<size_t>(messageID) * m_ClassCount;
    }
    bool WillHandleMessage(void* receiver, int classID, int messageID) const;

    const char* MessageIDToName(int messageID) const { return m_MessageIdentifiers[messageID].messageName; }
    int MessageIDToParameter(int messageID) const { return m_MessageIdentifiers[messageID].parameterClassID; }
    MessageIdentifier MessageIDToMessageIdentifier(int messageID) const { return m_MessageIdentifiers[messageID]; }
    // -1 for a name without id.
    int MessageNameToID(const std::string& name) const;
    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }

private:
    std::vector<uint32_t> m_SupportedMessages;
    // Per bit of m_SupportedMessages: the forwarder's function while the
    // bit is set, null while it is clear.
    std::vector<MessagePtr> m_Callbacks;
    MessageForwarders m_Forwarders;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_MessageIdentifiers;
    std::map<std::string, int> m_MessageNameToIndex;
};
