// The engine's gateway to the file system: the File stream class with a
// cached position, whole-file reads and writes, existence and directory
// queries, the directory lister with its ignore rules and recursive
// deletion. Every path that does not begin with '/' is resolved against the
// process-wide current directory (see PathToAbsolutePath).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

enum FilePermission
{
    kFileRead = 0,       // "rb"
    kFileWrite = 1,      // "wb": creates or truncates
    kFileReadWrite = 2,  // "r+b"
    kFileAppend = 3,     // "ab"
};

enum FileOpenBehavior
{
    kFileOpenDefault = 0,
    kFileOpenQuiet = 1,  // a failed open is not logged
    kFileOpenRetry = 2,  // a failed open is tried 4 more times, 0.2 s apart
};

class File
{
public:
    File() = default;
    // Closes a stream that is still open.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, FilePermission permission, int behavior = kFileOpenDefault);
    // Positions are 64-bit: a file may be larger than 2 GB.
    // Bytes read at position; 0 on failure. A short count means end of file.
    int Read(int64_t position, void* buffer, int size);
    // Writes at the stream's current position, without a seek.
    bool Write(const void* data, int size);
    // Writes at position; true when every byte was written.
    bool Write(int64_t position, const void* data, int size);
    // Closes the stream and empties the path; false when closing reported a
    // failure (buffered bytes may then be lost).
    bool Close();

    // -1 when not known (after a failed access).
    int64_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }
    bool IsOpen() const { return m_File != nullptr; }
    FILE* GetHandle() const { return m_File; }

    static void SetCurrentDirectory(const std::string& path);
    static const std::string& GetCurrentDirectory();
    static void CleanupClass();

private:
    enum Access { kNoAccess, kReading, kWriting };
    // Moves the stream to position unless it already stands there; a switch
    // between reading and writing always repositions, as C streams require.
    bool PrepareAccess(int64_t position, Access access);

    int64_t m_Position = 0;
    std::string m_Path;
    FILE* m_File = nullptr;
    Access m_LastAccess = kNoAccess;
};

std::string PathToAbsolutePath(const std::string& path);
FILE* OpenFileWithPath(const std::string& path, FilePermission permission);

// Reads size bytes starting at position; false when the file cannot be
// opened or holds fewer bytes there.
bool ReadFromFile(const std::string& path, void* buffer, int position, int size);
bool ReadStringFromFile(std::string* output, const std::string& path);
bool WriteBytesToFile(const void* data, int size, const std::string& path);
int GetFileLength(const std::string& path);

bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
bool IsFileOrDirectoryInUse(const std::string& path);
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths);
bool CreateDirectory(const std::string& path);
// Creates the folder and every missing parent; true when it is a folder.
bool CreateDirectoryRecursive(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
// 0 on success, else the failing call's result (-1 when a folder cannot be
// opened). Symbolic links are removed, never followed.
int DeleteFilesAndDirsRecursive(const std::string& path);
bool MoveFileOrDirectory(const std::string& from, const std::string& to);

bool ShouldIgnoreFile(const char* name, size_t length);
