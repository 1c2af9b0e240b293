// The word-processing converter: loads RTF files and saves them as Word
// documents through the office suite's headless converter.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// File formats of the converter.
inline constexpr int32_t wpFormatRTF = 5;
inline constexpr int32_t wpFormatDOC = 9;
inline constexpr int32_t wpFormatDOCX = 13;

class WordProcessor {
 public:
  // Program is the office program to run; empty takes $DOCOVIA_SOFFICE, else "soffice".
  explicit WordProcessor(std::string Program = {});
  // Removes the private office profile.
  ~WordProcessor();
  WordProcessor(const WordProcessor&) = delete;
  WordProcessor& operator=(const WordProcessor&) = delete;

  // Whether the office program can be found.
  bool Available() const;
  // The limit of one office run: Base plus PerFile for each file.
  void SetTimeLimit(std::chrono::seconds Base, std::chrono::seconds PerFile);

  // Loads every RTF file and saves it in Format (wpFormatDOC or wpFormatDOCX)
  // into OutFolder, under its own base name with the format's extension, in
  // one run of the office program. The result holds, per source, the file
  // written, or an empty name when none was: the office program reports
  // success even when it wrote nothing, so only the file counts. Error tells
  // why a run failed as a whole (not found, killed after the time limit).
  std::vector<std::u16string> ConvertFiles(const std::vector<std::u16string>& RtfFiles, int32_t Format,
                                           const std::u16string& OutFolder, std::string& Error);

 private:
  // 0 on a normal exit; -1 when the program could not start or ran too long.
  int RunOffice(const std::vector<std::string>& Args, std::chrono::seconds Limit, std::string& Error);

  std::string FProgram;
  std::string FProfile;
  std::chrono::seconds FBaseLimit{120};
  std::chrono::seconds FPerFileLimit{30};
};

}  // namespace platform
