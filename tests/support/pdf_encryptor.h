// The writer side of the standard security handler, for tests: makes the
// Encrypt dictionary (O, U and for AES-256 OE, UE and Perms) of a chosen
// password pair and encrypts the strings and streams of PdfBuilder objects
// with their per-object keys. Written from the PDF standard on its own, apart
// from the reading handler, so that each checks the other.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/pdf_builder.h"

namespace testsupport {

enum class PdfCipher { RC4_40, RC4_128, AES128, AES256R5, AES256R6 };

// A file key with its Encrypt entries made elsewhere (by the engine's
// encrypting side), for the encryptor to use instead of its own.
struct PreparedAES256 {
  std::string FileKey;
  std::string O, U, OE, UE, Perms;
};

struct EncryptionSetup {
  PdfCipher Cipher = PdfCipher::RC4_128;
  // The bytes hashed: single-byte text for RC4 and AES-128, prepared UTF-8
  // for AES-256. An empty owner password stands for the user password.
  std::string UserPassword;
  std::string OwnerPassword;
  int32_t P = -3904;
  bool EncryptMetadata = true;
  // RC4_128 only: another key length in bits (40 to 128, a multiple of 8).
  int32_t KeyBits = 128;
  // AES only: StrF or StmF is the Identity crypt filter.
  bool IdentityStrings = false;
  bool IdentityStreams = false;
  // AES-256 only: used when its file key is set; P must be the one its Perms hold.
  PreparedAES256 Prepared;
  std::string FileID = std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76\x54\x32\x10", 16);
};

class PdfEncryptor {
 public:
  explicit PdfEncryptor(EncryptionSetup Setup);

  const std::string& FileKey() const { return FFileKey; }
  // The Encrypt dictionary as PDF text.
  std::string EncryptDictionary() const;
  // The trailer's ID array as PDF text.
  std::string IdArray() const;
  // The encrypted bytes of a string or of stream data of object Num Gen.
  std::string Encrypt(int Num, int Gen, const std::string& Plain) const;
  // A hex string token of those bytes, for an object of generation 0;
  // unencrypted when strings go through Identity.
  std::string String(int Num, const std::string& Plain) const;
  // A stream object of generation 0 whose data is encrypted (unless streams
  // go through Identity).
  void SetStream(PdfBuilder& Builder, int Num, const std::string& Dict, const std::string& Plain) const;
  // The Encrypt dictionary as object EncryptNum and a trailer with /Encrypt,
  // /ID and TrailerEntries.
  void Finish(PdfBuilder& Builder, int EncryptNum, const std::string& TrailerEntries) const;

 private:
  void MakeLegacyEntries();
  void MakeAES256Entries();
  int KeyBytes() const;
  int Revision() const;
  bool IsAES() const { return FSetup.Cipher != PdfCipher::RC4_40 && FSetup.Cipher != PdfCipher::RC4_128; }

  EncryptionSetup FSetup;
  std::string FFileKey;
  std::string FO, FU, FOE, FUE, FPerms;
};

// Bytes as a hex string token.
std::string HexToken(const std::string& Bytes);

}  // namespace testsupport
