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
  QPointer<TfrmMain> target;
  platform::TInterruptWatcher interrupts([&target](int Signal) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [&target, Signal] {
          if (target) target->close();
          // Every event loop ends, a modal window's too; no window that would
          // refuse to close can keep the program.
          QCoreApplication::exit(platform::TInterruptWatcher::ExitStatus(Signal));
        },
        Qt::QueuedConnection);
  });
  QApplication application(argc, argv);
  if (interrupts.Signal()) return platform::TInterruptWatcher::ExitStatus(interrupts.Signal());
  QApplication::setApplicationName("Docovia");
  TfrmMain main(SettingsFilePath(QCoreApplication::applicationDirPath()));
  target = &main;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    main.move(screen->availableGeometry().center() - main.rect().center());
  main.show();
  if (Shown) QTimer::singleShot(0, &main, [&main, &Shown] { Shown(main); });
  const int status = QApplication::exec();
  if (const int signal = interrupts.Signal()) {
    platform::RemoveTrackedPaths();
    return platform::TInterruptWatcher::ExitStatus(signal);
  }
  return status;
}

}  // namespace app
