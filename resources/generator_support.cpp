/*
 * Carries a resource generator from its arguments to its exit code. Input is read as lines, values
 * are packed into a byte string, and that string is compressed and printed as C++ source. The
 * helpers report a failure by throwing through Fail, and RunGenerator turns the exception into a
 * message on stderr and exit code 1.
 */
#include "resources/generator_support.h"

#include <zlib.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>

namespace gensupport {

void Fail(const std::string& Message) { throw std::runtime_error(Message); }

std::vector<std::string> ReadLines(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) Fail("cannot read " + Path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lowest byte goes first and higher bytes that do not fit are dropped: 0x1234 in 2 bytes
// appends 34 12, and a -1 cast to uint32_t appends FF FF.
void PutLE(std::string& Out, uint32_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out += static_cast<char>((Value >> (8 * i)) & 0xFF);
}

std::string Compress(const std::string& Data) {
  uLongf size = compressBound(static_cast<uLong>(Data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Data.data()),
                static_cast<uLong>(Data.size()), Z_BEST_COMPRESSION) != Z_OK)
    Fail("compression failed");
  // The buffer was sized for the worst case; compress2 has replaced size with the length really
  // used.
  out.resize(size);
  return out;
}

void WriteArray(std::ostream& Out, const std::string& Name, const std::string& Bytes) {
  Out << "constexpr unsigned char " << Name << "[] = {";
  for (size_t i = 0; i < Bytes.size(); ++i) {
    if (i % 20 == 0) Out << "\n   ";
    // Without the unsigned step, bytes from 0x80 up could print as negative numbers, which the
    // braces of an unsigned char array reject.
    Out << ' ' << static_cast<int>(static_cast<unsigned char>(Bytes[i])) << ',';
  }
  Out << "\n};\n\n";
}

void WriteFile(const std::string& Path, const std::string& Text) {
  std::ofstream file(Path, std::ios::binary | std::ios::trunc);
  file << Text;
  if (!file) Fail("cannot write " + Path);
}

int RunGenerator(int argc, char** argv, int ArgCount, const char* Name, const char* Usage,
                 void (*Run)(const std::vector<std::string>& Args)) {
  if (argc != ArgCount) {
    std::fprintf(stderr, "usage: %s %s\n", Name, Usage);
    return 2;
  }
  try {
    Run(std::vector<std::string>(argv, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", Name, e.what());
    return 1;
  }
  return 0;
}

}  // namespace gensupport
