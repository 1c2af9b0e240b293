// One entry of the document engine's image resource list: a picture the list
// owns, or the encoded stream of an image-stream item, which the item owns and
// the list only refers to. Items address entries by index; a freed entry
// stays in the list, empty, so that indexes are never reused.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "platform/drawing/graphic.h"
#include "platform/runtime/stream.h"

namespace de {

class TdeImageResource {
 public:
  TdeImageResource() = default;
  TdeImageResource(std::nullptr_t) {}                           // NOLINT(google-explicit-constructor): an empty entry
  TdeImageResource(std::unique_ptr<platform::Graphic> Graphic)  // NOLINT(google-explicit-constructor)
      : FGraphic(std::move(Graphic)) {}
  explicit TdeImageResource(const platform::TMemoryStream* Stream) : FStream(Stream) {}

  // The picture; null for a stream entry and for an empty one.
  platform::Graphic* get() const { return FGraphic.get(); }
  // The item's stream; null for a picture entry and for an empty one.
  const platform::TMemoryStream* Stream() const { return FStream; }
  bool IsStream() const { return FStream != nullptr; }
  // Frees the picture, or lets go of the stream.
  void reset() {
    FGraphic.reset();
    FStream = nullptr;
  }
  explicit operator bool() const { return FGraphic != nullptr || FStream != nullptr; }

 private:
  std::unique_ptr<platform::Graphic> FGraphic;
  const platform::TMemoryStream* FStream = nullptr;
};

}  // namespace de
