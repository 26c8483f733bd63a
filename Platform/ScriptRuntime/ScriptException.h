// The script exception hierarchy. Script code and native functions throw
// these as C++ exceptions; the invocation boundary catches them, keeps a
// copy as a script object and logs it. Each exception remembers the script
// stack of the thread where it was made.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptString.h"

namespace vx
{
class Exception : public ScriptObject, public std::exception
{
    VX_SCRIPT_CLASS(Exception, ScriptObject)
    Exception() : Exception(String("")) {}
    explicit Exception(String message, Ref<Exception> innerException = nullptr);

    const String& GetMessage() const { return m_Message; }
    const Ref<Exception>& GetInnerException() const { return m_InnerException; }
    int32_t GetHResult() const { return m_HResult; }
    void SetHResult(int32_t hresult) { m_HResult = hresult; }
    // The script methods that were running where the exception was made,
    // innermost first, and their text (one frame per line).
    const std::vector<const MethodInfo*>& GetStackFrames() const { return m_StackFrames; }
    std::string GetStackTrace() const;

    const char* what() const noexcept override { return m_What.c_str(); }

    // Replaces the message (the runtime builds exceptions by class name
    // first and gives them their message afterwards).
    void SetMessage(String message);

    // A heap copy of this exception, of its own class, as a script object.
    virtual Ref<Exception> Clone() const { return New<Exception>(*this); }
    // Throws a copy of this exception as its own class.
    [[noreturn]] virtual void Throw() const { throw *this; }

private:
    String m_Message;
    std::string m_What;
    Ref<Exception> m_InnerException;
    int32_t m_HResult = int32_t(0x80004005);  // unspecified failure
    std::vector<const MethodInfo*> m_StackFrames;
};

// Declares an exception class: the script class, the base's constructors
// and the copy that the invocation boundary keeps.
#define VX_SCRIPT_EXCEPTION(Class, Base)                                              \
    VX_SCRIPT_CLASS(Class, Base)                                                      \
    using Base::Base;                                                                 \
    ::vx::Ref<::vx::Exception> Clone() const override { return ::vx::New<Class>(*this); } \
    [[noreturn]] void Throw() const override { throw *this; }

class NullReferenceException : public Exception
{
    VX_SCRIPT_EXCEPTION(NullReferenceException, Exception)
};

class ArgumentException : public Exception
{
    VX_SCRIPT_EXCEPTION(ArgumentException, Exception)
};

class IndexOutOfRangeException : public Exception
{
    VX_SCRIPT_EXCEPTION(IndexOutOfRangeException, Exception)
};

// A text that does not follow its format: a bad composite format item or
// index, or a numeric format string that is not understood.
class FormatException : public Exception
{
    VX_SCRIPT_EXCEPTION(FormatException, Exception)
};

class InvalidOperationException : public Exception
{
    VX_SCRIPT_EXCEPTION(InvalidOperationException, Exception)
};

// An operation a type refuses by design.
class NotSupportedException : public Exception
{
    VX_SCRIPT_EXCEPTION(NotSupportedException, Exception)
};

// An operation a type declares but does not carry out.
class NotImplementedException : public Exception
{
    VX_SCRIPT_EXCEPTION(NotImplementedException, Exception)
};

// A boxed value read as another kind than it holds.
class InvalidCastException : public Exception
{
    VX_SCRIPT_EXCEPTION(InvalidCastException, Exception)
};

class SecurityException : public Exception
{
    VX_SCRIPT_EXCEPTION(SecurityException, Exception)
};

// The engine's own exception (namespace VexelEngine): HResult 0x80004003.
class VexelException : public Exception
{
    VX_SCRIPT_CLASS(VexelException, Exception)
    static constexpr int32_t Result = int32_t(0x80004003);

    VexelException();
    explicit VexelException(String message, Ref<Exception> innerException = nullptr);
    Ref<Exception> Clone() const override { return New<VexelException>(*this); }
    [[noreturn]] void Throw() const override { throw *this; }

private:
    String vexelStackTrace;
};

// The assembly of the engine's script classes (namespace VexelEngine).
extern const char* const kEngineAssemblyName;
}
