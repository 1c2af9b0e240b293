// What the build-time resource generators share: failing the build, reading
// their inputs and writing the compressed byte arrays of the generated source.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace gensupport {

// Stops the generator; main() reports the message and fails the build.
[[noreturn]] void Fail(const std::string& Message);

// The lines of a text file, without their line ends.
std::vector<std::string> ReadLines(const std::string& Path);

void PutLE(std::string& Out, uint32_t Value, int Bytes);

// Data compressed with zlib at its best level.
std::string Compress(const std::string& Data);

// A `constexpr unsigned char Name[]` holding Bytes.
void WriteArray(std::ostream& Out, const std::string& Name, const std::string& Bytes);

void WriteFile(const std::string& Path, const std::string& Text);

// Runs Run on the arguments when there are ArgCount of them (the program
// name included) and reports a failure under Name; returns main()'s exit code.
int RunGenerator(int argc, char** argv, int ArgCount, const char* Name, const char* Usage,
                 void (*Run)(const std::vector<std::string>& Args));

}  // namespace gensupport
