// The word-processing converter: loads RTF files and saves them as Word
// documents. A DOCX is written by our own reader and writer; RTF they do not
// understand, and every DOC, go through the office suite's headless
// converter.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>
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

  // Whether the office program can be found. A DOCX needs it only for RTF
  // our own reader does not understand.
  bool Available() const;
  // The limit of one office run: Base plus PerKiB for each KiB of RTF, since
  // the office reads positioned text slowly (minutes for a large file).
  void SetTimeLimit(std::chrono::seconds Base, std::chrono::seconds PerKiB);

  // Loads every RTF file and saves it in Format (wpFormatDOC or wpFormatDOCX)
  // into OutFolder, under its own base name with the format's extension. The
  // result holds, per source, the file written, or an empty name when none
  // was. A DOCX is written by our own reader and writer; a source holding a
  // control word it does not understand is saved by the office program
  // instead, with a line in Warnings (one per source, empty when none). The
  // office program converts all its sources in one run and reports success
  // even when it wrote nothing, so only the file counts. Error tells why a
  // run failed as a whole (not found, killed after the time limit). Abort
  // stops our own writer and the office program with all it started at
  // once; the outputs finished by then still count, the one being written
  // does not (a DOC counts only once it is saved, in the second run). A DOCX the office
  // program wrote gets paragraph frames in place of its text boxes (see
  // paragraph_frames.h), the form our own writer gives; a DOC is saved from
  // the DOCX, in a run of the office program. DocxFiles, when given for a
  // DOCX, are where our own writer puts each source's document: files of
  // this process without a name (TAnonymousFile), written in place. An
  // empty OutFolder stands for a folder of the object's own in the system's
  // temporary folder, made only when the office program runs and kept until
  // the next call or ReleaseOutputs.
  std::vector<std::u16string> ConvertFiles(const std::vector<std::u16string>& RtfFiles, int32_t Format,
                                           const std::u16string& OutFolder, std::string& Error,
                                           std::stop_token Abort = {}, std::vector<std::string>* Warnings = nullptr,
                                           const std::vector<std::u16string>& DocxFiles = {});
  // Removes the object's own folder of outputs, once they are taken.
  void ReleaseOutputs();

 private:
  std::vector<std::u16string> ConvertToDocx(const std::vector<std::u16string>& RtfFiles,
                                            const std::u16string& OutFolder, std::string& Error, std::stop_token Abort,
                                            std::vector<std::string>& Warnings,
                                            const std::vector<std::u16string>& DocxFiles);
  std::vector<std::u16string> ConvertThroughDocx(const std::vector<std::u16string>& RtfFiles,
                                                 const std::u16string& OutFolder, std::string& Error,
                                                 std::stop_token Abort, std::vector<std::string>& Warnings);
  // One run of the office program saving every source in Format into
  // OutFolder; the file written per source, as ConvertFiles gives it.
  // OutFolder must be a folder that exists.
  std::vector<std::u16string> SaveAs(const std::vector<std::u16string>& Sources, int32_t Format,
                                     const std::u16string& OutFolder, std::string& Error, std::stop_token Abort);
  // 0 on a normal exit; -1 when the program could not start, ran too long or
  // was aborted.
  int RunOffice(const std::vector<std::string>& Args, std::chrono::seconds Limit, std::stop_token Abort,
                std::string& Error);

  // OutFolder, or the object's own folder for outputs when it is empty,
  // made now; empty, with Error set, when it cannot be.
  std::u16string OutputFolder(const std::u16string& OutFolder, std::string& Error);

  std::string FProgram;
  std::string FProfile;
  std::u16string FOutFolder;
  std::chrono::seconds FBaseLimit{120};
  std::chrono::seconds FPerKiBLimit{1};
};

}  // namespace platform
