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
  const char* Value = std::getenv(Name);
  return Value != nullptr ? Value : "";
}

// Whether a platform plugin whose file name starts with Prefix is installed:
// Qt ends the process when the platform it is asked for cannot be loaded.
bool PluginInstalled(const QString& Prefix) {
  QStringList Folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms"};
  const QString Own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!Own.isEmpty()) Folders.prepend(Own);
  for (const QString& Folder : Folders) {
    if (!QDir(Folder).entryList({Prefix + "*.so"}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

// Qt also ends the process when it cannot connect to the display, so the
// connection is tried first with the same library and rules it uses. The
// library is opened at run time: programs that never touch the clipboard
// need not load it.
bool X11DisplayReachable() {
  if (Environment("DISPLAY").empty()) return false;
  void* Library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (Library == nullptr) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto* ConnectFn = reinterpret_cast<Connect>(dlsym(Library, "xcb_connect"));
  auto* HasErrorFn = reinterpret_cast<HasError>(dlsym(Library, "xcb_connection_has_error"));
  auto* DisconnectFn = reinterpret_cast<Disconnect>(dlsym(Library, "xcb_disconnect"));
  bool Reachable = false;
  if (ConnectFn != nullptr && HasErrorFn != nullptr && DisconnectFn != nullptr) {
    void* Connection = ConnectFn(nullptr, nullptr);
    Reachable = HasErrorFn(Connection) == 0;
    DisconnectFn(Connection);
  }
  dlclose(Library);
  return Reachable;
}

bool WaylandDisplayReachable() {
  const std::string_view Name = Environment("WAYLAND_DISPLAY");
  if (Name.empty()) return false;
  std::string Path(Name);
  if (Path.front() != '/') {
    const std::string_view Runtime = Environment("XDG_RUNTIME_DIR");
    if (Runtime.empty()) return false;
    Path = std::string(Runtime) + "/" + Path;
  }
  sockaddr_un Address{};
  if (Path.size() >= sizeof(Address.sun_path)) return false;
  Address.sun_family = AF_UNIX;
  std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
  const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Socket < 0) return false;
  const bool Reachable = ::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) == 0;
  ::close(Socket);
  return Reachable;
}

// The platform of a real display to make the application on; empty when
// there is none. A platform the environment names otherwise (off-screen,
// frame buffer, remote viewer) is respected: that program has no display.
QString DisplayPlatform() {
  const std::string_view Asked = Environment("QT_QPA_PLATFORM");
  const bool WaylandFirst = Asked.substr(0, 7) == "wayland";
  if (!Asked.empty() && !WaylandFirst && Asked.substr(0, 3) != "xcb") return {};
  const bool Wayland = PluginInstalled("libqwayland") && WaylandDisplayReachable();
  const bool X11 = PluginInstalled("libqxcb") && X11DisplayReachable();
  if (Wayland && (WaylandFirst || !X11)) return "wayland";
  if (X11) return "xcb";
  return {};
}

// The application the clipboard lives in. One the program made is used as it
// stands; otherwise one is made on a real display on the main thread and
// kept until the process ends, since the clipboard's content is served from
// it. None is ever made on the off-screen platform: its clipboard lives in
// the process alone, and a picture copied to it would reach nobody.
QGuiApplication* ClipboardApplication(std::string& Error) {
  if (QCoreApplication::instance() == nullptr) {
    const QString Platform = DisplayPlatform();
    if (Platform.isEmpty()) {
      Error = kNoClipboardDisplay;
      return nullptr;
    }
    if (::gettid() != ::getpid()) {
      Error = kClipboardThread;
      return nullptr;
    }
    static int Count = 3;
    static std::string Arguments[] = {"docovia", "-platform", Platform.toStdString()};
    static char* Values[] = {Arguments[0].data(), Arguments[1].data(), Arguments[2].data(), nullptr};
    // The application takes the locale of the environment; the rest of the
    // program goes on in the one it had.
    const std::string Locale = std::setlocale(LC_ALL, nullptr);
    new QGuiApplication(Count, Values);
    std::setlocale(LC_ALL, Locale.c_str());
  }
  auto* Application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  const QString Name = Application != nullptr ? QGuiApplication::platformName() : QString();
  if (Application == nullptr || Name == "offscreen" || Name == "minimal") {
    Error = kNoClipboardDisplay;
    return nullptr;
  }
  if (QThread::currentThread() != Application->thread()) {
    Error = kClipboardThread;
    return nullptr;
  }
  return Application;
}

QImage ToImage(const Bitmap& Picture) {
  const bool Alpha = Picture.PixelFormat() == TPixelFormat::pf32bit;
  QImage Image(Picture.Width(), Picture.Height(), Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int32_t Y = 0; Y < Picture.Height(); ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int32_t X = 0; X < Picture.Width(); ++X) {
      const TColor C = Picture.Pixel(X, Y);
      Row[X] = qRgba(GetRValue(C), GetGValue(C), GetBValue(C), Picture.Alpha(X, Y));
    }
  }
  return Image;
}

bool FromImage(const QImage& Image, Bitmap& Picture, std::string& Error) {
  const bool Alpha = Image.hasAlphaChannel();
  const QImage Source = Image.convertToFormat(Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  Bitmap Result;
  if (!Result.SetSize(Source.width(), Source.height(), Alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit, Error)) {
    return false;
  }
  for (int32_t Y = 0; Y < Result.Height(); ++Y) {
    const auto* Row = reinterpret_cast<const QRgb*>(Source.constScanLine(Y));
    for (int32_t X = 0; X < Result.Width(); ++X) {
      Result.SetPixel(X, Y, RGB(qRed(Row[X]), qGreen(Row[X]), qBlue(Row[X])), static_cast<uint8_t>(qAlpha(Row[X])));
    }
  }
  Picture = std::move(Result);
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
  const QImage Image = QGuiApplication::clipboard()->image();
  if (Image.isNull()) {
    Error = kNoClipboardPicture;
    return false;
  }
  return FromImage(Image, Picture, Error);
}

}  // namespace platform
