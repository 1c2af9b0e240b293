#include "app/animate_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include "tests/app/window_test_support.h"

namespace {

using apptest::ModalScript;

// Counts the cancel requests it receives.
class Receiver : public QWidget {
 public:
  int Requests = 0;

 protected:
  bool event(QEvent* Event) override {
    if (Event->type() == app::kCancelConversionEvent) ++Requests;
    return QWidget::event(Event);
  }
};

TEST(WaitWindow, CancelAsksFirstAndOnlyYesRequestsTheStop) {
  struct Case {
    QMessageBox::StandardButton Answer;
    bool Cancels;
  };
  for (const Case& C : {Case{QMessageBox::No, false}, Case{QMessageBox::Cancel, false}, Case{QMessageBox::Yes, true}}) {
    Receiver Main;
    auto* Frm = new app::TfrmAnimate(&Main);
    QString Question;
    ModalScript Script({[&](QWidget* Modal) {
      auto* Box = qobject_cast<QMessageBox*>(Modal);
      Question = Box->text();
      Box->button(C.Answer)->click();
    }});
    Frm->btnCancel->click();
    QCoreApplication::sendPostedEvents(&Main);
    EXPECT_EQ(Question, "Are you sure to cancel the current operation?");
    EXPECT_EQ(Frm->Canceled(), C.Cancels);
    EXPECT_EQ(Main.Requests, C.Cancels ? 1 : 0);
  }
}

TEST(WaitWindow, PictureMovesAndIsSavedForViewing) {
  QWidget Main;
  app::TfrmAnimate Frm(&Main);
  Frm.show();
  const int First = Frm.ImageAnimate->Frame();
  const QImage Before = Frm.ImageAnimate->grab().toImage();
  QEventLoop Loop;
  QTimer::singleShot(300, &Loop, &QEventLoop::quit);
  Loop.exec();
  EXPECT_NE(Frm.ImageAnimate->Frame(), First);
  EXPECT_NE(Frm.ImageAnimate->grab().toImage(), Before);
  ASSERT_TRUE(QDir().mkpath(DOCOVIA_SCREENSHOT_DIR));
  EXPECT_TRUE(Frm.grab().save(QDir(DOCOVIA_SCREENSHOT_DIR).filePath("wait_window.png")));
}

}  // namespace
