// The native-to-script message queue: native code outside the script
// world answers the game by naming a script object (a game object's name
// or a path of names) and a method and passing one value, from any thread
// (VexelSendMessage). The call only queues the message; once per frame the
// player loop delivers every queued message on the main thread, in the
// order of arrival, to the script components of the named active object.
//
// A message that the main thread sends while a delivery pass runs (a
// script method answered synchronously by a package) is delivered in the
// same pass, after the one being delivered; a message of another thread is
// delivered in the next pass. Script code runs without the queue's lock
// held, so a sender on another thread never waits for a pass, and a script
// that waits for such a sender cannot deadlock the queue.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

// A tagged value: no value, an integer, a float, a text or an array.
struct VariantValue
{
    enum Kind : int32_t
    {
        kNone = 1,
        kInt = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };
    int32_t kind = kNone;
    int32_t intValue = -1;
    float floatValue = -1.0f;
    std::string stringValue;
    std::vector<VariantValue> arrayValue;

    static VariantValue Text(const char* text);
};

struct WebMessage
{
    std::string objectName;
    std::string methodName;
    VariantValue argument;

    WebMessage() = default;
    // A null name becomes the empty text.
    WebMessage(const char* objectName, const char* methodName, const VariantValue& argument);
};

class WebScripting
{
public:
    // The queue of the process, made on first use (also from two threads
    // at once).
    static WebScripting& Get();

    // Appends copies of the messages, in order; any thread.
    void AddSendMessages(int count, const WebMessage* messages);
    // Delivers and clears the queue (main thread, once per frame).
    void ProcessSendMessages();
    int QueuedMessageCount();

    // The script value of an argument: a boxed Int32 or Single, a string,
    // an object array, or none; conversions nested deeper than ten arrays
    // give none.
    static ScriptingObjectPtr ConvertArgument(const VariantValue& value);

private:
    WebScripting() = default;
    void Deliver(const WebMessage& message);

    std::recursive_mutex m_Mutex;
    std::vector<WebMessage> m_Queue;
    // The messages of the pass that runs, and the thread that runs it.
    std::vector<WebMessage> m_Pass;
    bool m_Delivering = false;
    std::thread::id m_DeliveringThread;
};

// Queues a text message for the named object and method; any thread. Null
// texts are empty.
extern "C" void VexelSendMessage(const char* objectName, const char* methodName, const char* message);

// Makes the player loop's message delivery run the queue's pass.
void InstallWebScriptingDelivery();
