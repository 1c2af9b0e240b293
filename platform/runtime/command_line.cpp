/*
 * Sorts program arguments into flags, valued options and plain words, and parses page ranges typed
 * as values. Reading goes left to right and stops at the first error or help request, so the
 * result then holds just what came before. Option names must match exactly, while AsciiLowerCase
 * lets callers compare values in any letter case.
 */
#include "platform/runtime/command_line.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

bool Among(const std::vector<std::string>& List, const std::string& Name) {
  return std::find(List.begin(), List.end(), Name) != List.end();
}

// A page number from 1 at the start of Text; the characters after it in Rest.
bool ReadPageNumber(std::string_view Text, int32_t& Page, std::string_view& Rest) {
  const char* end = Text.data() + Text.size();
  // from_chars takes no leading space or plus sign, and reports a number beyond int32 as an error;
  // a minus sign is read, but the test for 1 rejects the result.
  const auto [next, error] = std::from_chars(Text.data(), end, Page);
  if (error != std::errc() || Page < 1) return false;
  Rest = Text.substr(static_cast<size_t>(next - Text.data()));
  return true;
}

}  // namespace

std::string TCommandLine::Value(const std::string& Option) const {
  const auto at = Values.find(Option);
  return at == Values.end() ? std::string() : at->second;
}

TCommandLine ReadCommandLine(const std::vector<std::string>& Args, const TCommandOptions& Options) {
  TCommandLine line;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    if (!arg.starts_with('-')) {
      line.Words.push_back(arg);
      continue;
    }
    // Only names with two dashes split at "=", so "-x=1" is looked up whole. When there is no "=",
    // npos makes substr keep the entire argument.
    const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    const bool joined = equals != std::string::npos;
    if (name == "-h" || name == "--help" || Among(Options.Flags, name)) {
      if (joined) {
        line.Error = "option \"" + name + "\" takes no value";
        return line;
      }
      if (name == "-h" || name == "--help") {
        line.Help = true;
        return line;
      }
      line.Flags.insert(name);
    } else if (Among(Options.Valued, name)) {
      if (!joined && i + 1 == Args.size()) {
        line.Error = "option \"" + name + "\" needs a value";
        return line;
      }
      // The increment consumes the next argument, so it is not read again as an option or word;
      // the check above ensures it exists. "--name=" stores an empty value, which Has tells apart
      // from an absent option.
      line.Values[name] = joined ? arg.substr(equals + 1) : Args[++i];
    } else {
      line.Error = "unknown option \"" + arg + "\"";
      return line;
    }
  }
  return line;
}

std::string AsciiLowerCase(std::string Text) {
  for (char& c : Text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return Text;
}

bool ReadPageRange(std::string_view Text, int32_t& First, int32_t& Last) {
  int32_t first = 0, last = 0;
  std::string_view rest;
  if (!ReadPageNumber(Text, first, rest)) return false;
  if (rest.empty()) {
    last = first;
  } else if (!rest.starts_with('-') || !ReadPageNumber(rest.substr(1), last, rest) || !rest.empty() || last < first) {
    return false;
  }
  First = first;
  Last = last;
  return true;
}

}  // namespace platform
