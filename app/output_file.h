// Where a conversion's outputs go: their names, and the making of each one in
// the output folder so that it appears whole or not at all, under a name no
// other run takes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/file.h"

namespace app {

// Folder, the PDF's file name less a final ".pdf" in any letter case (any
// other name kept whole), and Extension.
std::u16string OutputFileName(const std::u16string& Folder, const std::u16string& PdfFileName,
                              const std::u16string& Extension);
// FileName with "_" and N put before the extension of its last part, or at
// its end when it has none; FileName itself for N = 0. A last part longer
// than the system's limit for a name (NAME_MAX bytes) loses characters from
// the end of its stem until it fits.
std::u16string NumberedFileName(const std::u16string& FileName, int32_t N);

// The folders of Folder's path that do not exist yet, the deepest first:
// what making the output folder adds, to be taken away again when a run
// writes nothing into it. Each is tracked as a made folder, so that an
// interrupted run removes it too when it holds nothing.
std::vector<std::filesystem::path> MissingFolders(const std::u16string& Folder);
// Removes Folders, the deepest first, as long as each is empty: anything in
// them was put there by someone else, and so are the folders above them.
void RemoveEmptyFolders(const std::vector<std::filesystem::path>& Folders);

// One output in the making. Commit copies a finished file into a file
// without a name on the output folder's file system, makes the output folder
// when it is missing, and gives the copy the first free name of the series
// FileName, FileName_1, FileName_2, ..., never replacing a file: a run
// killed outright leaves neither a partial output nor a folder made for it.
// Where the file system makes no file without a name, the copy is made
// under a hidden temporary name, the free name reserved by creating it
// exclusively, and the copy renamed over it. Until Commit succeeds, what
// exists of the output (the temporary file, the reservation) is removed by
// Discard and with the object; a Commit that fails takes away the folders it
// made.
class TOutputFile {
 public:
  explicit TOutputFile(std::u16string FileName);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // False with Error naming the file and the system's reason ("cannot write
  // /out/a.rtf: No space left on device"); then nothing of it is left.
  bool Commit(const std::u16string& Source, std::string& Error);
  // Removes the temporary file and the reservation unless committed.
  void Discard();

  // The temporary file in the output folder; empty while there is none,
  // and always where the copy has no name.
  const std::u16string& TempName() const { return FTempName; }
  // The name reserved (the output's name once committed); empty until then.
  const std::u16string& ReservedName() const { return FReservedName; }

 private:
  bool CommitUnnamed(const platform::TAnonymousFile& File, const std::u16string& Source, std::string& Error);
  bool CommitThroughTempName(const std::u16string& Source, std::string& Error);
  // Makes the output folder with the folders above it that are missing.
  bool MakeFolder(std::string& Error) const;
  // Copies Source whole into To and brings it to the disk.
  bool CopySource(const std::u16string& Source, platform::TFileHandle To, std::string& Error) const;
  bool CopyToTemp(const std::u16string& Source, std::string& Error);
  bool Reserve(std::string& Error);

  std::u16string FFileName;
  std::u16string FTempName;
  std::u16string FReservedName;
  bool FCommitted = false;
};

}  // namespace app
