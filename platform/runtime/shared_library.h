// A system library mapped when its first user needs it, and its entry points
// bound by name.
#pragma once

#include <string>

namespace platform {

// Opens the library whose file is Soname (the handle stays open for the
// process's life, so the entry points bound from it stay valid). What names it
// in the errors: "cannot load <What>: <reason>", "<What> lacks <entry>".
class TSharedLibrary {
 public:
  TSharedLibrary(const char* Soname, const std::string& What);

  // Sets Entry to the library's entry point Name; a missing one leaves Entry
  // null and, when it is the first fault, the error.
  template <typename T>
  void Bind(const char* Name, T& Entry) {
    Entry = reinterpret_cast<T>(Symbol(Name));
  }
  // Empty while the library opened and every entry point asked for was found.
  const std::string& Error() const { return FError; }

 private:
  void* Symbol(const char* Name);

  void* FHandle = nullptr;
  std::string FWhat;
  std::string FError;
};

}  // namespace platform
