// The document engine's exceptions. Each carries its fixed English message.
#pragma once

#include <stdexcept>

namespace de {

// A handler for this type takes every engine error below, and one for std::exception takes them
// too. The inherited constructors accept the message that what() returns.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lets one handler take both image errors; it must stand before a handler for Exception, which
// would otherwise match first.
class EImageExceptions : public Exception {
 public:
  using Exception::Exception;
};
class ExInvalidImageFormat : public EImageExceptions {
 public:
  using EImageExceptions::EImageExceptions;
};
class ExUnsupportedBackgroundDisplayType : public EImageExceptions {
 public:
  using EImageExceptions::EImageExceptions;
};
class EInvalidPageNumber : public Exception {
 public:
  using Exception::Exception;
};
class EFileCreateError : public Exception {
 public:
  using Exception::Exception;
};
class EUnsupportedGraphics : public Exception {
 public:
  using Exception::Exception;
};
class EInvalidEngineState : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace de
