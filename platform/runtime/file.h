// Files by UTF-16 name. Names are turned into POSIX paths byte for byte
// (PathOfName), so that a path that is not UTF-8 still opens; handles are
// file descriptors, -1 standing for none.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/stream.h"
// Names go to and from UTF-8 paths with the conversions declared there.
#include "platform/runtime/unicode_transcoders.h"

namespace platform {

using TFileHandle = int32_t;
inline constexpr TFileHandle kInvalidFileHandle = -1;

// Open modes: bits 0-1 the access (0 read, 1 write, 2 read and write), bits
// 4-7 the sharing granted to others (0 and 1 none, 2 reading, 3 writing,
// 4 both). Any other access or sharing value makes the mode invalid.
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;
// A mode whose upper byte is 0xFF creates (or truncates) the file instead.
inline constexpr uint16_t fmCreate = 0xFF00;

bool FileModeIsValid(uint16_t mode);
bool FileModeCreates(uint16_t mode);

// Opens an existing file (not a folder) by the open half of the mode table;
// kInvalidFileHandle on an invalid mode or failure. Sharing is checked but not
// enforced: POSIX has no mandatory sharing locks.
TFileHandle FileOpen(const std::u16string& name, uint16_t mode);
// Creates the file, or truncates an existing one, for reading and writing.
TFileHandle FileCreate(const std::u16string& name);
// Creates the file for reading and writing only when no file of that name
// exists, in one step, so that of any number of callers exactly one gets it;
// kInvalidFileHandle otherwise (errno EEXIST when the name is taken).
TFileHandle FileCreateExclusive(const std::u16string& name);
void FileClose(TFileHandle handle);

// Byte counts moved, -1 on failure.
int64_t FileRead(TFileHandle handle, void* buffer, int64_t count);
int64_t FileWrite(TFileHandle handle, const void* buffer, int64_t count);
// The new position, -1 on failure.
int64_t FileSeek(TFileHandle handle, int64_t offset, TSeekOrigin origin);
// Ends the file at its current position; false (errno set) on failure.
bool FileTruncate(TFileHandle handle);
// Brings what was written to the disk, so that a full disk is reported now
// rather than lost at a later write-back; false (errno set) on failure.
bool FileFlush(TFileHandle handle);
// Closes the handle; false (errno set) when the system reports that written
// data was lost.
bool FileCloseChecked(TFileHandle handle);

// For tests: once Bytes more bytes have passed FileWrite, it fails with
// ENOSPC as on a full disk; a negative value ends the fault.
void SetWriteFaultForTesting(int64_t Bytes);

bool FileExists(const std::u16string& name);
bool DirectoryExists(const std::u16string& name);
bool DeleteFile(const std::u16string& name);
// Renames from to to in one step, replacing a file of that name; false
// (errno set) on failure, from a folder on another file system too.
bool RenameFile(const std::u16string& from, const std::u16string& to);
// The system's text for an errno value ("No space left on device").
std::string SystemErrorText(int error);
// The absolute form of name against the current folder, with "." and ".."
// resolved textually (links are not followed); empty for an empty name.
std::u16string FullPathName(const std::u16string& name);
// $TMPDIR, or /tmp when it is unset or empty; always ends with "/".
std::u16string TempPath();

}  // namespace platform
