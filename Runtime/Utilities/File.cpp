// File streams over buffered C stdio, whole-file helpers, directory queries,
// listing and recursive deletion.
#include "Runtime/Utilities/File.h"

#include <dirent.h>
#include <errno.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
std::string gCurrentDirectory;

const char* ModeForPermission(FilePermission permission)
{
    switch (permission)
    {
        case kFileRead: return "rb";
        case kFileWrite: return "wb";
        case kFileReadWrite: return "r+b";
        case kFileAppend: return "ab";
    }
    return "rb";
}

constexpr int kOpenRetries = 4;
constexpr auto kOpenRetryDelay = std::chrono::milliseconds(200);
}

void File::SetCurrentDirectory(const std::string& path)
{
    gCurrentDirectory = path;
}

const std::string& File::GetCurrentDirectory()
{
    return gCurrentDirectory;
}

void File::CleanupClass()
{
    gCurrentDirectory.clear();
}

std::string PathToAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return AppendPathName(gCurrentDirectory, path);
}

FILE* OpenFileWithPath(const std::string& path, FilePermission permission)
{
    return fopen(PathToAbsolutePath(path).c_str(), ModeForPermission(permission));
}

File::~File()
{
    // An open stream would leak its descriptor and could lose buffered bytes.
    Close();
}

bool File::Open(const std::string& path, FilePermission permission, int behavior)
{
    Close();
    m_Path = path;
    m_File = OpenFileWithPath(path, permission);
    m_Position = 0;
    m_LastAccess = kNoAccess;
    for (int retry = 0; m_File == nullptr && (behavior & kFileOpenRetry) && retry < kOpenRetries; ++retry)
    {
        std::this_thread::sleep_for(kOpenRetryDelay);
        m_File = OpenFileWithPath(path, permission);
        m_Position = 0;
    }
    if (m_File == nullptr)
    {
        if (!(behavior & kFileOpenQuiet))
            ErrorString("Failed to open file at path: " + path);
        return false;
    }
    if (permission == kFileAppend)
    {
        fseeko(m_File, 0, SEEK_END);
        m_Position = ftello(m_File);
    }
    return true;
}

bool File::PrepareAccess(int64_t position, Access access)
{
    // C streams need a positioning call between a read and a write.
    const bool switching = m_LastAccess != kNoAccess && m_LastAccess != access;
    m_LastAccess = access;
    if (position == m_Position && m_Position >= 0)
        return !switching || fseek(m_File, 0, SEEK_CUR) == 0;
    if (position < 0 || fseeko(m_File, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        m_Position = -1;
        return false;
    }
    m_Position = position;
    return true;
}

int File::Read(int64_t position, void* buffer, int size)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (size < 0 || !PrepareAccess(position, kReading))
        return 0;
    const size_t count = fread(buffer, 1, static_cast<size_t>(size), m_File);
    if (count < static_cast<size_t>(size) && ferror(m_File))
    {
        clearerr(m_File);
        m_Position = -1;
        return 0;
    }
    m_Position += static_cast<int>(count);
    return static_cast<int>(count);
}

bool File::Write(const void* data, int size)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (size < 0)
        return false;
    if (m_LastAccess == kReading && fseek(m_File, 0, SEEK_CUR) != 0)
        return false;
    m_LastAccess = kWriting;
    if (fwrite(data, 1, static_cast<size_t>(size), m_File) != static_cast<size_t>(size))
    {
        clearerr(m_File);
        return false;
    }
    // A position not known stays so: counting on from it would send the
    // next positioned access to the wrong place without a seek.
    if (m_Position >= 0)
        m_Position += size;
    return true;
}

bool File::Write(int64_t position, const void* data, int size)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (size < 0 || !PrepareAccess(position, kWriting))
        return false;
    if (fwrite(data, 1, static_cast<size_t>(size), m_File) != static_cast<size_t>(size))
    {
        clearerr(m_File);
        m_Position = -1;
        return false;
    }
    m_Position += size;
    return true;
}

bool File::Close()
{
    bool closed = true;
    if (m_File != nullptr && fclose(m_File) != 0)
    {
        ErrorString("Closing file " + m_Path);
        closed = false;
    }
    m_File = nullptr;
    m_LastAccess = kNoAccess;
    m_Path.clear();
    return closed;
}

namespace
{
// The stream's length (seek to the end, tell), -1 when it cannot be told.
// Only regular files have one: a folder opens and seeks, but its "end" is
// meaningless (on ext4 it is the largest offset).
long StreamLength(FILE* file)
{
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    if (fseek(file, 0, SEEK_END) != 0)
        return -1;
    return ftell(file);
}
}

bool ReadFromFile(const std::string& path, void* buffer, int position, int size)
{
    if (position < 0 || size < 0)
        return false;
    FILE* file = OpenFileWithPath(path, kFileRead);
    if (file == nullptr)
        return false;
    const long length = StreamLength(file);
    bool ok = length >= static_cast<long>(position) + size && fseek(file, position, SEEK_SET) == 0 &&
              fread(buffer, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    fclose(file);
    return ok;
}

bool ReadStringFromFile(std::string* output, const std::string& path)
{
    FILE* file = OpenFileWithPath(path, kFileRead);
    if (file == nullptr)
        return false;
    const long length = StreamLength(file);
    bool ok = length >= 0 && fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        output->resize(static_cast<size_t>(length));
        ok = fread(output->data(), 1, output->size(), file) == output->size();
        if (!ok)
            output->clear();
    }
    fclose(file);
    return ok;
}

bool WriteBytesToFile(const void* data, int size, const std::string& path)
{
    File file;
    if (!file.Open(path, kFileWrite, kFileOpenDefault))
        return false;
    const bool written = file.Write(data, size);
    // Buffered bytes reach the disk at close; a failed close loses them.
    const bool closed = file.Close();
    return written && closed;
}

int GetFileLength(const std::string& path)
{
    FILE* file = OpenFileWithPath(path, kFileRead);
    if (file == nullptr)
        return 0;
    const long length = StreamLength(file);
    fclose(file);
    return static_cast<int>(length);
}

namespace
{
bool StatResolved(const std::string& path, struct stat& status)
{
    return stat(PathToAbsolutePath(path).c_str(), &status) == 0;
}
}

bool IsFileCreated(const std::string& path)
{
    struct stat status;
    return StatResolved(path, status) && S_ISREG(status.st_mode);
}

bool IsDirectoryCreated(const std::string& path)
{
    struct stat status;
    return StatResolved(path, status) && S_ISDIR(status.st_mode);
}

bool IsFileOrDirectoryInUse(const std::string& path)
{
    if (IsDirectoryCreated(path))
    {
        std::set<std::string> contents;
        if (!GetFolderContentsAtPath(path, contents))
            return false;
        for (const std::string& entry : contents)
        {
            if (IsFileOrDirectoryInUse(entry))
                return true;
        }
        return false;
    }
    if (!IsFileCreated(path))
        return false;
    File file;
    if (!file.Open(path, kFileRead, kFileOpenDefault))
        return true;
    const int descriptor = fileno(file.GetHandle());
    const bool inUse = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!inUse)
        flock(descriptor, LOCK_UN | LOCK_NB);
    file.Close();
    return inUse;
}

bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths)
{
    DIR* folder = opendir(PathToAbsolutePath(path).c_str());
    if (folder == nullptr)
        return false;
    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || ShouldIgnoreFile(name.c_str(), name.size()))
            continue;
        paths.insert(AppendPathName(path, name));
    }
    closedir(folder);
    return true;
}

bool CreateDirectory(const std::string& path)
{
    const std::string resolved = PathToAbsolutePath(path);
    struct stat status;
    if (stat(resolved.c_str(), &status) == 0)
    {
        if (S_ISREG(status.st_mode))
            return false;
        if (S_ISDIR(status.st_mode))
            return true;
    }
    if (mkdir(resolved.c_str(), 0755) == 0)
        return true;
    // Another process or thread may have made it since the look above (two
    // runs that start at once and share a parent folder): a folder there now
    // is what was asked for.
    return errno == EEXIST && stat(resolved.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool CreateDirectoryRecursive(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string parent = path.substr(0, slash);
    if (!parent.empty() && !IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
        return false;
    return CreateDirectory(path);
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteFilesAndDirsRecursive(PathToAbsolutePath(path)) == 0;
}

int DeleteFilesAndDirsRecursive(const std::string& path)
{
    struct stat status;
    const int statResult = lstat(path.c_str(), &status);
    if (statResult != 0)
        return statResult;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str());
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return -1;
    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const int result = DeleteFilesAndDirsRecursive(AppendPathName(path, name));
        if (result != 0)
        {
            closedir(folder);
            return result;
        }
    }
    closedir(folder);
    return rmdir(path.c_str());
}

bool MoveFileOrDirectory(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

bool ShouldIgnoreFile(const char* name, size_t length)
{
    if (length == 0 || name[0] == '.' || name[length - 1] == '~')
        return true;
    if (length == 3 && strncasecmp(name, "cvs", 3) == 0)
        return true;
    return length >= 4 && strncasecmp(name + length - 4, ".tmp", 4) == 0;
}
