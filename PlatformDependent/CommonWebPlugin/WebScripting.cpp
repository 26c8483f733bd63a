// The native-to-script message queue (see WebScripting.h).
#include "PlatformDependent/CommonWebPlugin/WebScripting.h"

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingMessage.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Conversions of nested arrays stop at this depth; main thread only.
const int kMaxConversionDepth = 10;
// Counts the ConvertArgument calls now on the stack. It is a plain integer without a lock, so two
// threads converting at once would spoil each other's depth.
int gConversionDepth = 0;

void DeliverQueue() { WebScripting::Get().ProcessSendMessages(); }
}

VariantValue VariantValue::Text(const char* text)
{
    VariantValue value;
    value.kind = kString;
    value.stringValue = text != nullptr ? text : "";
    return value;
}

WebMessage::WebMessage(const char* object, const char* method, const VariantValue& value)
    : objectName(object != nullptr ? object : ""), methodName(method != nullptr ? method : ""), argument(value)
{
}

WebScripting& WebScripting::Get()
{
    static WebScripting* instance = new WebScripting();
    return *instance;
}

void WebScripting::AddSendMessages(int count, const WebMessage* messages)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The sending thread picks the list. If the pass holds A and B and A's method sends C on the
    // delivering thread, C joins m_Pass and the order is A, B, C. Sent from another thread, C goes
    // to m_Queue and waits for the next pass.
    std::vector<WebMessage>& target =
        m_Delivering && m_DeliveringThread == std::this_thread::get_id() ? m_Pass : m_Queue;
    for (int i = 0; i < count; ++i)
        target.push_back(messages[i]);
}

int WebScripting::QueuedMessageCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Messages already delivered in a running pass still count, because m_Pass is emptied only
    // when the pass ends.
    return int(m_Queue.size() + m_Pass.size());
}

ScriptingObjectPtr WebScripting::ConvertArgument(const VariantValue& value)
{
    ScriptingObjectPtr result;
    // The outermost value is depth 1, so ten arrays inside one another are converted and the
    // elements of the tenth, at depth 11, stay null. The count goes up even when the limit refuses
    // the value, which is why the decrement below stands outside the if.
    if (++gConversionDepth <= kMaxConversionDepth)
    {
        switch (value.kind)
        {
            case VariantValue::kInt: result = vx::ToObject(value.intValue); break;
            case VariantValue::kFloat: result = vx::ToObject(value.floatValue); break;
            case VariantValue::kString:
                result = vx::String(value.stringValue.data(), value.stringValue.size()).Object();
                break;
            case VariantValue::kArray:
            {
                auto array = vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(int(value.arrayValue.size()));
                for (size_t i = 0; i < value.arrayValue.size(); ++i)
                    (*array)[int(i)] = ConvertArgument(value.arrayValue[i]);
                result = array;
                break;
            }
            default: break;
        }
    }
    --gConversionDepth;
    return result;
}

void WebScripting::Deliver(const WebMessage& message)
{
    // The name is looked up at delivery, not when the message was queued: an object activated in
    // between is found, and one that is gone by then costs a log line and the message.
    Transform* transform = FindActiveTransformWithPath(message.objectName.c_str());
    if (transform == nullptr)
    {
        printf_console("SendMessage: object %s not found!\n", message.objectName.c_str());
        return;
    }
    const ScriptingObjectPtr argument = ConvertArgument(message.argument);
    if (!Scripting::SendScriptingMessage(transform->GetGameObject(), message.methodName.c_str(), argument))
        printf_console("SendMessage: object %s does not have receiver for function %s!\n", message.objectName.c_str(),
                       message.methodName.c_str());
}

void WebScripting::ProcessSendMessages()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // A script method may call this again during a pass. The nested call returns at once, and
        // the outer loop goes on with the remaining messages in order.
        if (m_Delivering)
            return;
        // PassEnd left m_Pass empty, so the swap also empties m_Queue for the senders of the next
        // pass.
        m_Pass.swap(m_Queue);
        m_Delivering = true;
        m_DeliveringThread = std::this_thread::get_id();
    }
    // Ends the pass however delivery leaves it.
    struct PassEnd
    {
        WebScripting& queue;
        ~PassEnd()
        {
            std::lock_guard<std::recursive_mutex> lock(queue.m_Mutex);
            queue.m_Pass.clear();
            queue.m_Delivering = false;
        }
    } end{*this};

    for (size_t i = 0;; ++i)
    {
        WebMessage message;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            // The size is read again under the lock for every message, since the method just run
            // may have lengthened the pass.
            if (i >= m_Pass.size())
                break;
            // Taken out, not referenced: a script method may append to the
            // pass and so move its storage.
            message = std::move(m_Pass[i]);
        }
        Deliver(message);
    }
}

extern "C" void VexelSendMessage(const char* objectName, const char* methodName, const char* message)
{
    // Copies of the texts are queued, so the caller may free its own as soon as this returns.
    const WebMessage queued(objectName, methodName, VariantValue::Text(message));
    WebScripting::Get().AddSendMessages(1, &queued);
}

void InstallWebScriptingDelivery() { GetPlayerLoopServices().ProcessSendMessages = &DeliverQueue; }
