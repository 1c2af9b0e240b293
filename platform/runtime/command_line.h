// The command line of the suite's programs, read one way for all of them: an
// option that takes a value as "--name value" or "--name=value", options that
// stand alone, -h and --help, and the words left (files, pages). Users type
// either form, and names from a fixed set in any letter case; each program
// answers them alike.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The options a program knows besides -h and --help.
struct TCommandOptions {
  std::vector<std::string> Valued;  // each takes a value
  std::vector<std::string> Flags;   // each stands alone
};

struct TCommandLine {
  // -h or --help came before any error: the program shows its usage and
  // does nothing else.
  bool Help = false;
  // Why the line cannot be used ("unknown option \"-x\""); empty when it can.
  std::string Error;
  // The value of each valued option given, the last one when given twice.
  std::map<std::string, std::string> Values;
  std::set<std::string> Flags;
  // The other arguments, in order.
  std::vector<std::string> Words;

  bool Has(const std::string& Option) const { return Values.count(Option) > 0; }
  // The option's value; empty when it was not given.
  std::string Value(const std::string& Option) const;
  bool Flag(const std::string& Option) const { return Flags.count(Option) > 0; }
};

// Reads Args (the arguments after the program's name) in order, up to -h or
// --help or the first error. An argument starting with a dash is an option:
// a file whose name starts with one is given as ./-name. The word after a
// valued option is its value, whatever it starts with.
TCommandLine ReadCommandLine(const std::vector<std::string>& Args, const TCommandOptions& Options);

// Text with the ASCII letters in lower case: a value naming one of a fixed
// set ("DOCX", "All") is compared in that form.
std::string AsciiLowerCase(std::string Text);

// A page range typed as FIRST-LAST, or PAGE for that page alone: decimal
// page numbers from 1, FIRST not after LAST, nothing else. False, leaving
// First and Last alone, for anything else.
bool ReadPageRange(std::string_view Text, int32_t& First, int32_t& Last);

}  // namespace platform
