/*
 * Encrypts test PDFs under the standard security handler. The constructor derives the file key and
 * the password entries once from the setup, by the legacy or the AES-256 route; String and
 * SetStream then encrypt content through Encrypt with that key. Finish stores the encryption
 * dictionary and the trailer in the builder, so it comes before the builder's Build.
 */
#include "tests/support/pdf_encryptor.h"

#include <algorithm>

#include "pdf/core/md5.h"
#include "pdf/core/sha2.h"
#include "pdf/document/aes.h"
#include "pdf/document/rc4.h"
#include "tests/support/bytes.h"

namespace testsupport {

namespace {

// The explicit length is needed because the bytes include zeros.
const std::string kPad(
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
    32);

std::string Md5(const std::string& Data) { return pdf::MD5DigestToStr(pdf::MD5OfString(Data)); }

// The result is 32 bytes for any password: 5 characters take 27 bytes of padding, an empty one
// takes all 32, and a longer one is cut.
std::string Padded(const std::string& Password) {
  std::string result = Password.substr(0, 32);
  result += kPad.substr(0, 32 - result.size());
  return result;
}

std::string WithEveryByteXored(std::string Key, unsigned char Value) {
  for (auto& c : Key) c = static_cast<char>(static_cast<unsigned char>(c) ^ Value);
  return Key;
}

std::string Int32LE(int32_t Value) {
  const auto u = static_cast<uint32_t>(Value);
  return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
          static_cast<char>((u >> 24) & 0xFF)};
}

// Fixed salts and keys keep the fixtures the same from run to run.
std::string Filler(char Seed, size_t Count) {
  std::string result(Count, '\0');
  // Sums wrap at 256: from 'a' (97), the sixth byte is 282 - 256 = 26.
  for (size_t i = 0; i < Count; ++i) result[i] = static_cast<char>(Seed + 37 * i);
  return result;
}

// ISO 32000-2 algorithm 2.B; the remainder of the 128-bit number is taken by
// long division as the standard describes it.
std::string HardenedHash(const std::string& Password, const std::string& Salt, const std::string& UData) {
  std::string k = pdf::SHA256OfBuffer(Password + Salt + UData);
  int round = 0;
  while (true) {
    std::string k1;
    // 64 copies make the length a multiple of the 16-byte AES block, whatever the parts measure.
    for (int i = 0; i < 64; ++i) k1 += Password + k + UData;
    // The first 16 bytes of k are the key and the next 16 the initial vector; even the shortest
    // hash, SHA-256, supplies both.
    const std::string e = pdf::AESCBCEncrypt(k.substr(0, 16), k.substr(16, 16), k1);
    unsigned remainder = 0;
    // Carrying the remainder from byte to byte avoids a 128-bit integer: remainder 2 and byte 5
    // give 517 % 3 = 1.
    for (int i = 0; i < 16; ++i)
      remainder = (remainder * 256 + static_cast<unsigned char>(e[static_cast<size_t>(i)])) % 3;
    k = remainder == 0 ? pdf::SHA256OfBuffer(e) : remainder == 1 ? pdf::SHA384OfBuffer(e) : pdf::SHA512OfBuffer(e);
    ++round;
    const int last = static_cast<unsigned char>(e.back());
    // At round 64 the last byte must be at most 32, and the bound rises by one each round, so the
    // loop ends by round 287, where it reaches 255.
    if (round >= 64 && last <= round - 32) break;
  }
  // The last round may have produced 48 or 64 bytes.
  return k.substr(0, 32);
}

}  // namespace

std::string HexToken(const std::string& Bytes) { return "<" + ToHex(Bytes) + ">"; }

PdfEncryptor::PdfEncryptor(EncryptionSetup Setup) : FSetup(std::move(Setup)) {
  if (FSetup.Cipher == PdfCipher::AES256R5 || FSetup.Cipher == PdfCipher::AES256R6) {
    MakeAES256Entries();
  } else {
    MakeLegacyEntries();
  }
}

int PdfEncryptor::Revision() const {
  switch (FSetup.Cipher) {
    case PdfCipher::RC4_40: return 2;
    case PdfCipher::RC4_128: return 3;
    case PdfCipher::AES128: return 4;
    case PdfCipher::AES256R5: return 5;
    case PdfCipher::AES256R6: return 6;
  }
  return 0;
}

int PdfEncryptor::KeyBytes() const {
  if (FSetup.Cipher == PdfCipher::RC4_40) return 5;
  // KeyBits matters for RC4_128 alone, where 128 gives 16 bytes.
  if (FSetup.Cipher == PdfCipher::RC4_128) return FSetup.KeyBits / 8;
  return 16;
}

// ISO 32000-1 algorithms 3 (O), 2 (file key) and 4 or 5 (U).
void PdfEncryptor::MakeLegacyEntries() {
  const int r = Revision();
  const auto n = static_cast<size_t>(KeyBytes());
  // Without an owner password the user password takes its place.
  const std::string owner = FSetup.OwnerPassword.empty() ? FSetup.UserPassword : FSetup.OwnerPassword;
  std::string h = Md5(Padded(owner));
  if (r >= 3)
    for (int i = 0; i < 50; ++i) h = Md5(h);
  const std::string ownerKey = h.substr(0, n);
  // FO has to be ready before the file key, whose hash includes it, and the file key before FU.
  FO = pdf::RC4Crypt(ownerKey, Padded(FSetup.UserPassword));
  // Each of the 19 further passes encrypts the previous result under the key xored with the pass
  // number.
  if (r >= 3)
    for (int i = 1; i <= 19; ++i) FO = pdf::RC4Crypt(WithEveryByteXored(ownerKey, static_cast<unsigned char>(i)), FO);

  std::string input = Padded(FSetup.UserPassword) + FO + Int32LE(FSetup.P) + FSetup.FileID;
  if (r >= 4 && !FSetup.EncryptMetadata) input += "\xFF\xFF\xFF\xFF";
  h = Md5(input);
  // These rounds hash the first n bytes of the digest, unlike the owner rounds above, which hash
  // all 16.
  if (r >= 3)
    for (int i = 0; i < 50; ++i) h = Md5(h.substr(0, n));
  FFileKey = h.substr(0, n);

  if (r == 2) {
    FU = pdf::RC4Crypt(FFileKey, kPad);
  } else {
    // From revision 3 on, U also depends on the file ID, so the ID written in the trailer must be
    // the same one.
    FU = pdf::RC4Crypt(FFileKey, Md5(kPad + FSetup.FileID));
    for (int i = 1; i <= 19; ++i) FU = pdf::RC4Crypt(WithEveryByteXored(FFileKey, static_cast<unsigned char>(i)), FU);
    // Only 16 bytes are defined; the rest is arbitrary.
    FU += Filler('u', 16);
  }
}

// ISO 32000-2 algorithms 8 (U, UE), 9 (O, OE) and 10 (Perms); revision 5
// hashes with plain SHA-256.
void PdfEncryptor::MakeAES256Entries() {
  // Prepared entries are used as they are and the passwords are ignored. P and EncryptMetadata
  // still go into the dictionary from the setup, so they must agree with the prepared Perms.
  if (!FSetup.Prepared.FileKey.empty()) {
    const PreparedAES256& keys = FSetup.Prepared;
    FFileKey = keys.FileKey;
    FO = keys.O, FU = keys.U, FOE = keys.OE, FUE = keys.UE, FPerms = keys.Perms;
    return;
  }
  const bool r6 = FSetup.Cipher == PdfCipher::AES256R6;
  const auto hash = [r6](const std::string& Password, const std::string& Salt, const std::string& UData) {
    // Passwords count up to 127 bytes.
    const std::string pw = Password.substr(0, 127);
    return r6 ? HardenedHash(pw, Salt, UData) : pdf::SHA256OfBuffer(pw + Salt + UData);
  };
  const std::string zeroIV(16, '\0');
  FFileKey = Filler('K', 32);

  const std::string userValidation = Filler('a', 8), userKeySalt = Filler('b', 8);
  // U is 48 bytes: the 32-byte hash, then the two salts a reader needs to repeat the hashes.
  FU = hash(FSetup.UserPassword, userValidation, "") + userValidation + userKeySalt;
  // The second salt gives a different hash, which serves as the key that wraps the file key.
  FUE = pdf::AESCBCEncrypt(hash(FSetup.UserPassword, userKeySalt, ""), zeroIV, FFileKey);

  const std::string owner = FSetup.OwnerPassword.empty() ? FSetup.UserPassword : FSetup.OwnerPassword;
  const std::string ownerValidation = Filler('c', 8), ownerKeySalt = Filler('d', 8);
  // The owner hashes take in all 48 bytes of U, so U must be finished first.
  FO = hash(owner, ownerValidation, FU) + ownerValidation + ownerKeySalt;
  FOE = pdf::AESCBCEncrypt(hash(owner, ownerKeySalt, FU), zeroIV, FFileKey);

  // The parts come to 4 + 4 + 1 + 3 + 4 = 16 bytes, one AES block, so chaining with a zero vector
  // equals plain block encryption.
  const std::string perms = Int32LE(FSetup.P) + "\xFF\xFF\xFF\xFF" + (FSetup.EncryptMetadata ? "T" : "F") + "adb" +
                            "rand";
  FPerms = pdf::AESCBCEncrypt(FFileKey, zeroIV, perms);
}

std::string PdfEncryptor::EncryptDictionary() const {
  const int r = Revision();
  std::string d = "<< /Filter /Standard";
  switch (FSetup.Cipher) {
    case PdfCipher::RC4_40: d += " /V 1 /R 2"; break;
    case PdfCipher::RC4_128: d += " /V 2 /R 3 /Length " + std::to_string(FSetup.KeyBits); break;
    default: {
      const bool aes256 = r >= 5;
      d += aes256 ? " /V 5 /R " + std::to_string(r) + " /Length 256" : " /V 4 /R 4 /Length 128";
      d += std::string(" /CF << /StdCF << /AuthEvent /DocOpen /CFM ") +
           (aes256 ? "/AESV3 /Length 32" : "/AESV2 /Length 16") + " >> >>";
      // Crypt filters appear in the AES dictionaries alone, which is why String and SetStream heed
      // the identity settings just for AES.
      d += FSetup.IdentityStrings ? " /StrF /Identity" : " /StrF /StdCF";
      d += FSetup.IdentityStreams ? " /StmF /Identity" : " /StmF /StdCF";
      // The entry defaults to true, so it is written when false.
      if (!FSetup.EncryptMetadata) d += " /EncryptMetadata false";
      if (aes256) d += " /OE " + HexToken(FOE) + " /UE " + HexToken(FUE) + " /Perms " + HexToken(FPerms);
      break;
    }
  }
  d += " /O " + HexToken(FO) + " /U " + HexToken(FU) + " /P " + std::to_string(FSetup.P) + " >>";
  return d;
}

std::string PdfEncryptor::IdArray() const { return "[" + HexToken(FSetup.FileID) + HexToken(FSetup.FileID) + "]"; }

// ISO 32000-1 algorithm 1.
std::string PdfEncryptor::Encrypt(int Num, int Gen, const std::string& Plain) const {
  std::string key = FFileKey;
  // Below revision 5 each object has its own key, hashed from the file key, 3 bytes of object
  // number and 2 of generation, low byte first; number 300 adds 2C 01 00. AES-256 uses the file
  // key directly.
  if (Revision() < 5) {
    std::string input = FFileKey;
    for (int i = 0; i < 3; ++i) input += static_cast<char>((Num >> (8 * i)) & 0xFF);
    for (int i = 0; i < 2; ++i) input += static_cast<char>((Gen >> (8 * i)) & 0xFF);
    if (IsAES()) input += "sAlT";
    // The object key is 5 bytes longer than the file key, up to 16: 5 gives 10, and 16 stays 16.
    key = Md5(input).substr(0, std::min<size_t>(FFileKey.size() + 5, 16));
  }
  return IsAES() ? pdf::AESEncryptWithIV(key, Plain) : pdf::RC4Crypt(key, Plain);
}

std::string PdfEncryptor::String(int Num, const std::string& Plain) const {
  // Num must be the object that holds the string, as it enters the key. Generation 0 matches what
  // PdfBuilder writes.
  return HexToken(IsAES() && FSetup.IdentityStrings ? Plain : Encrypt(Num, 0, Plain));
}

void PdfEncryptor::SetStream(PdfBuilder& Builder, int Num, const std::string& Dict, const std::string& Plain) const {
  // Encryption comes first, so the builder's /Length counts the encrypted bytes.
  Builder.SetStream(Num, Dict, IsAES() && FSetup.IdentityStreams ? Plain : Encrypt(Num, 0, Plain));
}

void PdfEncryptor::Finish(PdfBuilder& Builder, int EncryptNum, const std::string& TrailerEntries) const {
  // The dictionary is stored unencrypted, since a reader needs it to derive the key.
  Builder.SetObject(EncryptNum, EncryptDictionary());
  // This replaces the builder's earlier trailer entries, so /Root has to be in TrailerEntries.
  Builder.SetTrailer(TrailerEntries + " /Encrypt " + std::to_string(EncryptNum) + " 0 R /ID " + IdArray());
}

}  // namespace testsupport
