// TPDFXRefReader: reads the cross-reference sections of a PDF file, from the
// one named after the last "startxref" through the whole Prev chain: classic
// tables, cross-reference streams and the stream a hybrid file names in its
// trailer's XRefStm. It keeps nothing itself: every entry, trailer and section
// position goes to the caller through the three events.
//
// Calling order: construct over the file, set the events, FindXRefPos, pass
// its result to ReadXRef. Positions are byte offsets from the stream's start.
//
// A damaged chain never hangs or throws. ReadXRef answers False whenever the
// sections cannot be trusted, and the caller then runs the repair scan
// (RADORawAnalyser):
// - a section whose keyword, dictionary or trailer cannot be read, and every
//   newer section whose Prev chain leads to it;
// - a Prev or XRefStm position that comes back to a section still being read
//   (LoopDetected() is then True; entries already delivered stay delivered);
// - more than kMaxXRefSections sections, more entries than XRefEntryBudget,
//   or more bytes read and decoded than XRefByteBudget (hostile files).
// A section met a second time through another path (not a loop) is not read
// again and fires no event: it gives the result it gave the first time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdf/core/pdf_warnings.h"
#include "platform/runtime/stream.h"

namespace pdf {

class TPDFDictionary;

// One entry for object number O. T = 'n': in use at byte position N with
// generation G. T = 'f': free (N and G as the section gives them). T = 'c':
// inside object stream N at index G. T = ' ': a cross-reference stream entry
// of a type other than 0, 1 and 2 (N and G are 0).
using TPDFXRefItemEvent = std::function<void(int32_t O, int64_t N, int32_t G, char T)>;
// The trailer dictionary of a section as PDF syntax: the classic trailer, or
// the cross-reference stream's dictionary.
using TPDFXRefTrailerEvent = std::function<void(const std::string& Trailer)>;
// The position of a section before it is read; the negated position when that
// section failed.
using TPDFXRefReadEvent = std::function<void(int64_t Pos)>;

// Sections one reading follows at most (real files have a few dozen).
inline constexpr int kMaxXRefSections = 1024;

// Entries one reading (or one repair scan) delivers at most for a file of
// FileSize bytes: far above what real files hold, low enough that a
// decompression bomb cannot make the caller allocate without end.
int64_t XRefEntryBudget(int64_t FileSize);
// Bytes one reading (or one repair scan) reads and decodes at most.
int64_t XRefByteBudget(int64_t FileSize);
// The position of a stream's first data byte: after the first "stream" keyword
// at or after From, the NUL, TAB, FF and space bytes that follow it, and one
// line end (CR, CR LF or LF). npos without the keyword or the line end.
size_t FindStreamData(std::string_view Text, size_t From);

class TPDFXRefReader {
 public:
  // Keeps Stream (not owned) for the reader's life.
  explicit TPDFXRefReader(platform::TStream& Stream);

  // The number written after the last "startxref" before the end-of-file
  // marker ("%%EOF", or a truncated "%%E" among the last 10 bytes); 0 when
  // there is none. Of the lines between them the last non-blank one counts.
  int64_t FindXRefPos();
  // Reads the section at Start (its keyword may begin from 10 bytes before to
  // 26 bytes after Start) and every older one; True when the whole chain was
  // read. See the top of this file for what makes it False.
  bool ReadXRef(int64_t Start);

  // A classic trailer named an XRefStm.
  bool Hybrid() const { return FHybrid; }
  // The last ReadXRef met a Prev or XRefStm loop.
  bool LoopDetected() const { return FLoopDetected; }

  // Unset events are skipped.
  TPDFXRefItemEvent OnXRefItem;
  TPDFXRefTrailerEvent OnXRefTrailer;
  TPDFXRefReadEvent OnXRefRead;
  // Where the reader tells what made it distrust the sections; not owned, may be null.
  TPDFWarningList* Warnings = nullptr;

 private:
  enum class TSectionState { ssReading, ssRead, ssFailed };

  // Count bytes at Pos, clamped to the stream; charged to the byte budget.
  std::string ReadChunk(int64_t Count, int64_t Pos);
  bool ReadSection(int64_t Start);
  bool ReadXRefTable(int64_t Pos);
  bool ReadSubsectionHeader(int64_t& Pos, int32_t& First, int32_t& Count);
  bool SkipToTrailer(int64_t& Pos);
  bool ReadTrailer(int64_t Pos);
  bool ReadXRefStream(int64_t Pos);
  // Entries of one cross-reference stream from its decoded data.
  bool ReadStreamEntries(const std::string& Data, const TPDFDictionary& Dict);
  // The text of a cross-reference stream object is complete once its
  // dictionary (DictLength bytes) is followed by the "stream" keyword.
  static bool XRefStreamTextComplete(std::string_view Text, size_t DictLength);
  // Fires OnXRefItem within the entry budget; False once it is spent.
  bool DeliverItem(int64_t O, int64_t N, int32_t G, char T);
  void Warn(int64_t Offset, std::string Message);

  platform::TStream& FStream;
  int64_t FSize;
  bool FHybrid = false;
  bool FLoopDetected = false;
  bool FOverBudget = false;
  int FSectionCount = 0;
  // Failed sections told of so far in this reading.
  int FFailuresTold = 0;
  int64_t FEntriesLeft = 0;
  int64_t FBytesLeft = 0;
  // Sections of the current reading by the position of their keyword.
  std::unordered_map<int64_t, TSectionState> FSections;
};

}  // namespace pdf
