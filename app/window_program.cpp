#include "app/window_program.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "app/main_window.h"
#include "app/settings.h"
#include "platform/runtime/interrupt_watcher.h"
#include "platform/runtime/temp_file.h"

namespace app {

int RunWindowProgram(int argc, char** argv, const std::function<void(TfrmMain& Main)>& Shown) {
  // Before any thread starts, so that only the watcher hears the signals.
  QPointer<TfrmMain> Target;
  platform::TInterruptWatcher Interrupts([&Target](int Signal) {
    QCoreApplication* App = QCoreApplication::instance();
    if (!App) return;
    QMetaObject::invokeMethod(App, [&Target, Signal] {
      if (Target) Target->close();
      // Every event loop ends, a modal window's too; no window that would
      // refuse to close can keep the program.
      QCoreApplication::exit(platform::TInterruptWatcher::ExitStatus(Signal));
    }, Qt::QueuedConnection);
  });
  QApplication Application(argc, argv);
  if (Interrupts.Signal()) return platform::TInterruptWatcher::ExitStatus(Interrupts.Signal());
  QApplication::setApplicationName("Docovia");
  TfrmMain Main(SettingsFilePath(QCoreApplication::applicationDirPath()));
  Target = &Main;
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    Main.move(Screen->availableGeometry().center() - Main.rect().center());
  Main.show();
  if (Shown) QTimer::singleShot(0, &Main, [&Main, &Shown] { Shown(Main); });
  const int Status = QApplication::exec();
  if (const int Signal = Interrupts.Signal()) {
    platform::RemoveTrackedPaths();
    return platform::TInterruptWatcher::ExitStatus(Signal);
  }
  return Status;
}

}  // namespace app
