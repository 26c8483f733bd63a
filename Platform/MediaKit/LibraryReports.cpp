// The media libraries' reports, kept per caller (see LibraryReports.h).
#include "Platform/MediaKit/LibraryReports.h"

// Replaces the libraries' process-wide log callback with one that prints nothing and keeps the
// first error in the record of the thread that logged it. ReportsTo restores the previous record,
// so scopes can nest.
extern "C"
{
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace MediaKit
{
namespace
{
thread_local LibraryReports* tReports = nullptr;

void OnLibraryLine(void*, int level, const char* format, va_list arguments)
{
    if (level > AV_LOG_ERROR || tReports == nullptr || !tReports->firstError.empty())
        return;
    char line[512] = {};
    va_list copy;
    va_copy(copy, arguments);
    std::vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.' || text.back() == '!'))
        text.pop_back();
    // An empty text would read as no error, so a line of nothing but stripped characters gets a
    // general one.
    tReports->firstError = text.empty() ? "the media libraries report an error" : text;
}
}  // namespace

ReportsTo::ReportsTo(LibraryReports& reports) : m_Previous(tReports) { tReports = &reports; }
ReportsTo::~ReportsTo() { tReports = m_Previous; }

void QuietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&OnLibraryLine); });
}
}  // namespace MediaKit
