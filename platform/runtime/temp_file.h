// Temporary files and folders: in the system's temporary folder, and beside
// an output in the making. Every one made here is remembered until it is
// removed or handed on, so that a run that is interrupted can take away
// everything it made.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/file.h"

namespace platform {

// A new, empty file named by the system, ending in ".tmp"; empty on failure,
// with Error (when given) naming the folder and the system's reason.
std::u16string CreateTempFile(std::string* Error = nullptr);
// A new, empty file in the system's temporary folder that has no name left:
// it goes with its handle, however the run ends. kInvalidFileHandle on
// failure, with Error as above.
TFileHandle CreateUnnamedTempFile(std::string* Error = nullptr);
// A new, empty hidden file in Folder, ".dcv" and six random characters with
// the extension ".part", where an output is made before it is renamed into
// place; open for writing in Handle, with the permissions of any new file.
// Empty on failure, errno set.
std::u16string CreateTempFileIn(const std::u16string& Folder, TFileHandle& Handle);
// Writes Bytes to File in one step: under a temporary name beside it, then
// renamed over it, so that File is never seen half written; a file without
// a name (TAnonymousFile::Path) is written in place. False, with Error
// saying why, when it could not be; nothing is left behind then.
bool WriteFileInOneStep(const std::u16string& File, const std::string& Bytes, std::string& Error);
// The same for bytes that Write puts into the handle it is given, for files
// too large to hold whole; a false from Write (errno set when a write failed)
// leaves nothing behind.
bool WriteFileInOneStep(const std::u16string& File, const std::function<bool(TFileHandle)>& Write, std::string& Error);
// A new, empty folder named by the system; empty on failure, as above.
std::u16string CreateTempFolder(std::string* Error = nullptr);
// Removes File; nothing for an empty name.
void RemoveTempFile(const std::u16string& File);
// Removes Folder with everything in it; nothing for an empty name.
void RemoveFolderTree(const std::u16string& Folder);

// Paths made by other means that an interrupted run must not leave behind
// (a file written under a name of its own, say): TrackPath when it is made,
// UntrackPath once it is kept or removed. Both are safe from any thread.
void TrackPath(const std::u16string& Path);
void UntrackPath(const std::u16string& Path);
// A folder made for outputs: an interrupted run removes it only when it is
// empty, as outputs finished before the interrupt stay in it.
void TrackMadeFolder(const std::u16string& Folder);
// Removes every path still tracked, files and folder trees alike (made
// folders only when empty), newest first: the last act of a program that was
// interrupted.
void RemoveTrackedPaths();

}  // namespace platform
