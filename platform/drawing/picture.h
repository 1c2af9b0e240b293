// The picture class: loads a picture file through the graphic class
// registered for the file's extension. Decoders living above the platform
// register their classes when their unit starts and unregister them when it
// ends, so the platform loads formats it knows nothing of.
#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/codecs/bitmap.h"
#include "platform/runtime/stream.h"

namespace platform {

struct TPictureFileFormat {
  // Lower case, without the dot.
  std::string Extension;
  std::string Description;
  std::type_index GraphicClass;
};

class TPicture {
 public:
  // Reads the stream from its position into Target; failures are raised as
  // exceptions carrying their message.
  using TLoader = std::function<void(TStream& Stream, Bitmap& Target)>;

  // TGraphicClass is a bitmap class with LoadFromStream(TStream&). A later
  // registration of an extension takes the place of an earlier one.
  template <class TGraphicClass>
  static void RegisterFileFormat(const std::string& Extension, const std::string& Description) {
    Register(Extension, Description, typeid(TGraphicClass), [](TStream& Stream, Bitmap& Target) {
      TGraphicClass graphic;
      graphic.LoadFromStream(Stream);
      Target = std::move(static_cast<Bitmap&>(graphic));
    });
  }
  // Drops every extension registered for the class.
  template <class TGraphicClass>
  static void UnregisterGraphicClass() {
    Unregister(typeid(TGraphicClass));
  }
  // The registered formats in the order of their registration.
  static std::vector<TPictureFileFormat> FileFormats();

  // Loads the file through the class registered for its extension (compared
  // without regard to ASCII case). On failure the picture is left empty and
  // Error tells why.
  bool LoadFromFile(const std::u16string& FileName, std::string& Error);

  const Bitmap& Graphic() const { return FGraphic; }
  // The description of the format the picture was loaded as.
  const std::string& Description() const { return FDescription; }

 private:
  static void Register(const std::string& Extension, const std::string& Description, std::type_index GraphicClass,
                       TLoader Loader);
  static void Unregister(std::type_index GraphicClass);

  Bitmap FGraphic;
  std::string FDescription;
};

}  // namespace platform
