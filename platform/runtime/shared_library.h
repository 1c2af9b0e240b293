// A system library mapped when its first user needs it, and its entry points
// bound by name.
#pragma once

#include <string>
#include <utility>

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

// A table of a library's entry points, bound together, and why it could not
// be when it could not.
template <typename TTable>
struct TBoundTable {
  TTable Table;
  std::string Error;  // empty when every entry point was found

  // The table, or null with Error set.
  const TTable* Get(std::string& Out) const {
    if (Error.empty()) return &Table;
    Out = Error;
    return nullptr;
  }
};

// Opens Soname and fills a TTable through Bind(library, table). A caller
// keeps the result in a function-local static: bound once per process, under
// the language's guard, and read-only after.
template <typename TTable, typename FBind>
TBoundTable<TTable> BindTable(const char* Soname, const std::string& What, FBind&& Bind) {
  TBoundTable<TTable> bound;
  TSharedLibrary library(Soname, What);
  std::forward<FBind>(Bind)(library, bound.Table);
  bound.Error = library.Error();
  return bound;
}

}  // namespace platform
