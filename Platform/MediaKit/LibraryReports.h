// What the system's media libraries report while they work for one movie
// or camera: their console lines stay off the console, and the first
// error they report (damage they found and would hide, a file that ends
// early) is kept for the caller, which makes it its one error. A caller's
// library calls run on one thread at a time; the thread names the
// caller's record while they run (ReportsTo).
#pragma once

#include <string>

namespace MediaKit
{
struct LibraryReports
{
    std::string firstError;
};

// While it lives, what the libraries report on this thread goes to the
// record.
class ReportsTo
{
public:
    explicit ReportsTo(LibraryReports& reports);
    ~ReportsTo();
    ReportsTo(const ReportsTo&) = delete;
    ReportsTo& operator=(const ReportsTo&) = delete;

private:
    LibraryReports* m_Previous;
};

// Routes the libraries' console lines here (once per process).
void QuietLibraries();
}  // namespace MediaKit
