// Message forwarders, id assignment and the (message, class) bit table.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageReceiversEpoch.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Utilities/LogAssert.h"

void MessageForwarder::Grow(size_t size)
{
    if (m_Handlers.size() < size)
    {
        m_Handlers.resize(size, nullptr);
        m_Parameters.resize(size, 0);
    }
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessagePtr handler, int parameterClassID)
{
    if (messageID < 0)
        return;
    Grow(static_cast<size_t>(messageID) + 1);
    m_Handlers[messageID] = handler;
    m_Parameters[messageID] = parameterClassID;
}

void MessageForwarder::RegisterAllMessagesCallback(MessagePtr handler, CanHandleMessagePtr canHandle)
{
    m_CatchAll = handler;
    m_CanHandle = canHandle;
}

void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    Grow(std::max(m_Handlers.size(), base.m_Handlers.size()));
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
    {
        if (m_Handlers[i] == nullptr)
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_Parameters[i] = base.m_Parameters[i];
        }
    }
    if (m_CatchAll == nullptr)
    {
        m_CatchAll = base.m_CatchAll;
        m_CanHandle = base.m_CanHandle;
    }
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& message) const
{
    const int id = message.messageID;
    if (id >= 0 && id < static_cast<int>(m_Handlers.size()) && m_Handlers[id] != nullptr)
        return true;
    return m_CatchAll != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0;
}

bool MessageForwarder::WillHandleMessage(void* receiver, const MessageIdentifier& message) const
{
    const int id = message.messageID;
    if (id >= 0 && id < static_cast<int>(m_Handlers.size()) && m_Handlers[id] != nullptr)
        return true;
    if (m_CatchAll != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0)
    {
        MessageData empty;
        return m_CanHandle != nullptr && m_CanHandle(receiver, id, empty);
    }
    return false;
}

void MessageHandler::InitializeMessageIdentifiers()
{
    const MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
    m_MessageIdentifiers.clear();
    m_MessageNameToIndex.clear();
    m_MessageIdentifiers.reserve(sorted.size());
    int counter = 0;
    for (const auto& entry : sorted)
    {
        m_MessageNameToIndex[entry.first] = counter;
        m_MessageIdentifiers.push_back(entry.second);
        m_MessageIdentifiers.back().messageID = counter;
        ++counter;
    }
    m_MessageCount = counter;
    for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages())
        message->messageID = MessageNameToID(message->messageName);
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    std::map<std::string, int>::const_iterator found = m_MessageNameToIndex.find(name);
    return found == m_MessageNameToIndex.end() ? -1 : found->second;
}

void MessageHandler::Initialize(const MessageForwarders& forwarders)
{
    RaiseMessageReceiversEpoch();
    m_Forwarders = forwarders;
    m_ClassCount = static_cast<int>(m_Forwarders.size());
    m_MessageCount = static_cast<int>(m_MessageIdentifiers.size());
    const size_t bits = static_cast<size_t>(m_ClassCount) * m_MessageCount;
    m_SupportedMessages.assign((bits + 31) / 32, 0);
    m_Callbacks.assign(bits, nullptr);
    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarders[classID];
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_MessageIdentifiers[messageID];
            if (!forwarder.HasMessageCallback(message))
                continue;
            const int expected = forwarder.GetHandlerParameter(messageID);
            if (messageID < forwarder.GetHandlerCount() && expected != 0 && expected != message.parameterClassID)
            {
                char buffer[4096];
                std::snprintf(buffer, sizeof(buffer),
                              "The message: %s in the class with classID: %d uses a parameter type that is different "
                              "from the message's parameter type: %d != %d.",
                              message.messageName, classID, expected, message.parameterClassID);
                ErrorString(buffer);
                continue;
            }
            const uint32_t bit = static_cast<uint32_t>(messageID * m_ClassCount + classID);
            m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
            m_Callbacks[bit] = forwarder.GetCallback(messageID);
        }
    }
}

void MessageHandler::SetMessageHandled(int messageID, int classID, bool handled)
{
    RaiseMessageReceiversEpoch();
    if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
        static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
        return;
    if (handled && !m_Forwarders[classID].HasMessageCallback(m_MessageIdentifiers[messageID]))
        return;
    const uint32_t bit = static_cast<uint32_t>(messageID * m_ClassCount + classID);
    if (handled)
        m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
    else
        m_SupportedMessages[bit >> 5] &= ~(1u << (bit & 31));
    m_Callbacks[bit] = handled ? m_Forwarders[classID].GetCallback(messageID) : nullptr;
}

bool MessageHandler::WillHandleMessage(void* receiver, int classID, int messageID) const
{
    if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
        static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
        return false;
    return m_Forwarders[classID].WillHandleMessage(receiver, m_MessageIdentifiers[messageID]);
}
