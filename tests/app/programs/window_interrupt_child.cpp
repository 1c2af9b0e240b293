// The window program driven into a conversion, for the tests of what an
// interrupt does to it:
//   window_interrupt_child GOOD.pdf GONE.pdf OUTFOLDER [--ask]
// lists both files, removes GONE.pdf, so that it fails, converts them to
// DOC into OUTFOLDER and, with --ask,
// leaves the wait window's cancel question open. It prints "converting" once
// the run has started and "asked" once the question is open.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/animate_window.h"
#include "app/main_window.h"
#include "app/page_range_window.h"
#include "app/window_program.h"
#include "tests/app/window_test_support.h"

namespace {

void Say(const char* Text) {
  std::printf("%s\n", Text);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const QString good = argv[1], gone = argv[2], out = argv[3];
  const bool ask = argc > 4 && std::strcmp(argv[4], "--ask") == 0;
  std::unique_ptr<apptest::ModalScript> script;
  return app::RunWindowProgram(argc, argv, [&](app::TfrmMain& Main) {
    const auto choose = [](const QString& Path) {
      return apptest::As<app::TfrmPageRange>([Path](app::TfrmPageRange& Frm) {
        Frm.OpenChosenFile(Path);
        Frm.accept();
      });
    };
    // The question is left open, for the interrupt to find.
    script = std::make_unique<apptest::ModalScript>(
        std::vector<apptest::ModalScript::Step>{choose(good), choose(gone), [](QWidget*) { Say("asked"); }});
    Main.actAddPDFExecute();
    Main.actAddPDFExecute();
    QFile::remove(gone);
    Main.edtFolder->setText(out);
    // A DOC, for which the office program runs.
    Main.cmbFormat->setCurrentIndex(1);
    Main.actConvert->trigger();
    Say("converting");
    if (ask && Main.WaitWindow()) Main.WaitWindow()->btnCancel->click();
  });
}
