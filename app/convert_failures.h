// The reasons a document of a run is not converted, worded for the user the
// same way in both programs: each says what is wrong and, where it helps,
// what to do about it.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// The reason for an encrypted file loaded without a password; the command
// line adds how to give one.
inline constexpr const char* kPasswordNeeded = "encrypted: give its password";
// The reason for a file no password can open.
inline constexpr const char* kEncryptionUnknown = "its encryption is unknown or damaged: no password can open it";
// The reason for a document whose run was interrupted before it was written.
inline constexpr const char* kInterrupted = "interrupted";

// Why File cannot be read as an input ("no such file", "is a folder", the
// system's reason); empty when it can be opened for reading.
std::string InputFileProblem(const std::u16string& File);
// Why the engine did not load a file, from its error code; PasswordGiven
// tells a refused password from a missing one.
std::string LoadFailure(int32_t Code, bool PasswordGiven);
// Why a range of pages cannot be converted: only one that lies wholly past
// the last page is refused, as nothing that was asked for exists; a range
// running past it is cut there, as the window's page fields are.
std::string PageRangeProblem(int32_t First, int32_t Last, int32_t PageCount);
// The warning for a range running past the last page, which says how many
// pages the file has and which were converted; empty for any other range.
std::string PageRangeCut(int32_t First, int32_t Last, int32_t PageCount);
// Why nothing could be written into Folder (it has no name, cannot be made,
// is no folder, or takes no file), with the path and the system's reason;
// empty when it is usable. Nothing is left made: a missing folder is
// judged by the folder it would be made in, so that a run can still take
// away the folders it makes when it writes nothing into them.
std::string OutputFolderCheck(const std::u16string& Folder);

}  // namespace app
