#include "platform/drawing/clipboard.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QThread>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

std::string_view Environment(const char* Name) {
  const char* value = std::getenv(Name);
  return value != nullptr ? value : "";
}

// Whether a platform plugin whose file name starts with Prefix is installed:
// Qt ends the process when the platform it is asked for cannot be loaded.
bool PluginInstalled(const QString& Prefix) {
  QStringList folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms"};
  const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!own.isEmpty()) folders.prepend(own);
  for (const QString& folder : folders) {
    if (!QDir(folder).entryList({Prefix + "*.so"}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

// Qt also ends the process when it cannot connect to the display, so the
// connection is tried first with the same library and rules it uses. The
// library is opened at run time: programs that never touch the clipboard
// need not load it.
bool X11DisplayReachable() {
  if (Environment("DISPLAY").empty()) return false;
  void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto* connectFn = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
  auto* hasErrorFn = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
  auto* disconnectFn = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
  bool reachable = false;
  if (connectFn != nullptr && hasErrorFn != nullptr && disconnectFn != nullptr) {
    void* connection = connectFn(nullptr, nullptr);
    reachable = hasErrorFn(connection) == 0;
    disconnectFn(connection);
  }
  dlclose(library);
  return reachable;
}

bool WaylandDisplayReachable() {
  const std::string_view name = Environment("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  std::string path(name);
  if (path.front() != '/') {
    const std::string_view runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  const bool reachable = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(socket);
  return reachable;
}

// The platform of a real display to make the application on; empty when
// there is none. A platform the environment names otherwise (off-screen,
// frame buffer, remote viewer) is respected: that program has no display.
QString DisplayPlatform() {
  const std::string_view asked = Environment("QT_QPA_PLATFORM");
  const bool waylandFirst = asked.substr(0, 7) == "wayland";
  if (!asked.empty() && !waylandFirst && asked.substr(0, 3) != "xcb") return {};
  const bool wayland = PluginInstalled("libqwayland") && WaylandDisplayReachable();
  const bool x11 = PluginInstalled("libqxcb") && X11DisplayReachable();
  if (wayland && (waylandFirst || !x11)) return "wayland";
  if (x11) return "xcb";
  return {};
}

// The application the clipboard lives in. One the program made is used as it
// stands; otherwise one is made on a real display on the main thread and
// kept until the process ends, since the clipboard's content is served from
// it. None is ever made on the off-screen platform: its clipboard lives in
// the process alone, and a picture copied to it would reach nobody.
QGuiApplication* ClipboardApplication(std::string& Error) {
  if (QCoreApplication::instance() == nullptr) {
    const QString platform = DisplayPlatform();
    if (platform.isEmpty()) {
      Error = kNoClipboardDisplay;
      return nullptr;
    }
    if (::gettid() != ::getpid()) {
      Error = kClipboardThread;
      return nullptr;
    }
    static int count = 3;
    static std::string arguments[] = {"docovia", "-platform", platform.toStdString()};
    static char* values[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), nullptr};
    // The application takes the locale of the environment; the rest of the
    // program goes on in the one it had.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    new QGuiApplication(count, values);
    std::setlocale(LC_ALL, locale.c_str());
  }
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  const QString name = application != nullptr ? QGuiApplication::platformName() : QString();
  if (application == nullptr || name == "offscreen" || name == "minimal") {
    Error = kNoClipboardDisplay;
    return nullptr;
  }
  if (QThread::currentThread() != application->thread()) {
    Error = kClipboardThread;
    return nullptr;
  }
  return application;
}

QImage ToImage(const Bitmap& Picture) {
  const bool alpha = Picture.PixelFormat() == TPixelFormat::pf32bit;
  QImage image(Picture.Width(), Picture.Height(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int32_t y = 0; y < Picture.Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int32_t x = 0; x < Picture.Width(); ++x) {
      const TColor c = Picture.Pixel(x, y);
      row[x] = qRgba(GetRValue(c), GetGValue(c), GetBValue(c), Picture.Alpha(x, y));
    }
  }
  return image;
}

bool FromImage(const QImage& Image, Bitmap& Picture, std::string& Error) {
  const bool alpha = Image.hasAlphaChannel();
  const QImage source = Image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  Bitmap result;
  if (!result.SetSize(source.width(), source.height(), alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit, Error)) {
    return false;
  }
  for (int32_t y = 0; y < result.Height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int32_t x = 0; x < result.Width(); ++x) {
      result.SetPixel(x, y, RGB(qRed(row[x]), qGreen(row[x]), qBlue(row[x])), static_cast<uint8_t>(qAlpha(row[x])));
    }
  }
  Picture = std::move(result);
  return true;
}

}  // namespace

bool SetClipboardBitmap(const Bitmap& Picture, std::string& Error) {
  if (ClipboardApplication(Error) == nullptr) return false;
  QGuiApplication::clipboard()->setImage(ToImage(Picture));
  return true;
}

bool GetClipboardBitmap(Bitmap& Picture, std::string& Error) {
  if (ClipboardApplication(Error) == nullptr) return false;
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) {
    Error = kNoClipboardPicture;
    return false;
  }
  return FromImage(image, Picture, Error);
}

}  // namespace platform
