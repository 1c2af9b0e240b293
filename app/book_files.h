// The files of a book in the making, all held in one file without a name:
// a run killed while the book is made leaves none of them behind, and a
// book of many pictures takes one descriptor.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/anonymous_file.h"

namespace app {

class TBookFiles {
 public:
  // Makes the file in the temporary folder; false with Error saying why.
  bool Open(std::string& Error);
  // Bytes as the file at Path in the book ("OPS/images/1_1.png"), in place
  // of one there; false, the path left without a file, when the write failed.
  bool Write(const std::string& Path, std::string_view Bytes);
  // Bytes as the file at Path, as Write does, unless the book holds a file
  // of those bytes written so before: the path of the file that holds them,
  // empty when the write failed. A picture shown many times is one file.
  std::string WriteShared(const std::string& Path, std::string_view Bytes);
  // The file Source, read whole, as the file at Path, as Write does.
  bool Copy(const std::string& Path, const std::u16string& Source);
  void Remove(const std::string& Path) { FParts.erase(Path); }
  bool Contains(const std::string& Path) const { return FParts.contains(Path); }
  // The book's paths in their order.
  std::vector<std::string> Paths() const;

  // Where the bytes of Path lie: the name by which this process opens the
  // file that holds them all, their first byte and their length.
  const std::u16string& HolderName() const { return FHolderName; }
  uint64_t Start(const std::string& Path) const { return FParts.at(Path).Start; }
  uint64_t Length(const std::string& Path) const { return FParts.at(Path).Length; }
  // Where the bytes of all the files end.
  uint64_t End() const { return FEnd; }

 private:
  struct TPart {
    uint64_t Start = 0;
    uint64_t Length = 0;
  };

  // Appends what Fill puts into the holder as the file at Path.
  bool Append(const std::string& Path, const std::function<bool(platform::TFileHandle)>& Fill);
  // Whether the file at Path holds Bytes.
  bool Holds(const std::string& Path, std::string_view Bytes) const;

  platform::TAnonymousFile FHolder;
  std::u16string FHolderName;
  uint64_t FEnd = 0;
  std::map<std::string, TPart> FParts;
  // The files WriteShared wrote, by a hash of their bytes.
  std::unordered_multimap<size_t, std::string> FShared;
};

}  // namespace app
