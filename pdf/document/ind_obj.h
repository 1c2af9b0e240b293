// One indirect object of an engine document: where its bytes lie, and the
// object parsed from them the first time it is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/pdf_objects.h"

namespace pdf {

class TPDFDocument;

class TPDFIndObj {
 public:
  TPDFIndObj(TPDFDocument* Parent, int32_t ObjNum, int32_t GenNum);
  TPDFIndObj(const TPDFIndObj&) = delete;
  TPDFIndObj& operator=(const TPDFIndObj&) = delete;

  // The object, parsed from its source on the first read and decrypted at
  // that read when the document can decrypt. Null while the object is being
  // parsed further up the call chain (a reference to itself) or when the
  // chain of objects needed to parse it is too deep.
  TPDFObject* Obj();
  // Decrypts the parsed object once, when the document can decrypt.
  void Decrypt();

  // Finds the data of a stream object: S is the text after "obj". Start
  // (1-based) and Len give the data within S; false when S holds no usable
  // stream, which leaves the object a bare dictionary.
  bool FindStreamData(std::string_view S, int64_t& Start, int64_t& Len);

  int32_t ObjNum() const { return FObjNum; }
  int32_t GenNum() const { return FGenNum; }
  bool Decoded() const { return FDecoded; }
  bool Decrypted() const { return FDecrypted; }
  bool Compact() const { return FCompact; }
  int64_t Position() const { return FPosition; }
  int64_t Length() const { return FLength; }
  int32_t ObjStrNum() const { return FObjStrNum; }
  int32_t ObjStrIndex() const { return FObjStrIndex; }
  // The object's text has been replaced by the editing side.
  bool Recoded() const { return FRecoded; }
  bool Spooled() const { return FSpooled; }
  // The text the object is parsed from: the file's bytes (or its object
  // stream's), else the replacement, from the spool when it lives there.
  std::string Source() const;

 private:
  friend class TPDFDocument;

  void DecodeObject();

  TPDFDocument* FParent;
  int32_t FObjNum;
  int32_t FGenNum;
  bool FDecoded = false;
  bool FDecrypted = false;
  TPDFObject* FObj = nullptr;
  int64_t FPosition = 0;
  int64_t FLength = 0;
  bool FCompact = false;
  int32_t FObjStrNum = 0;
  int32_t FObjStrIndex = 0;
  bool FRecoded = false;
  std::string FNewSource;
  bool FSpooled = false;
  // Where the object's latest spool record starts, -1 when none.
  int64_t FSpoolPos = -1;
};

// Token readers over the text of an object; each consumes what it reads from
// the front of S.
// Drops leading characters other than digits and "." while more than one is left.
void StripToNumber(std::string_view& S);
// The leading digits and dots after StripToNumber, never the last character of S.
std::string ReadNumberToken(std::string_view& S);
// The next word after white space ("obj" also when a delimiter follows it directly).
std::string ReadKeywordToken(std::string_view& S);

}  // namespace pdf
