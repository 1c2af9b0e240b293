/*
 * Drives the wait window through its real widgets. One test answers the cancel question from a
 * script and checks both effects of the answer, the window's own flag and the event its parent
 * receives. The other lets the event loop run and expects the picture to have changed.
 */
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
  for (const Case& c : {Case{QMessageBox::No, false}, Case{QMessageBox::Cancel, false}, Case{QMessageBox::Yes, true}}) {
    Receiver main;
    auto* frm = new app::TfrmAnimate(&main);
    QString question;
    // The script has to be in place before the click below, which opens the question that it
    // answers.
    ModalScript script({[&](QWidget* Modal) {
      auto* box = qobject_cast<QMessageBox*>(Modal);
      question = box->text();
      box->button(c.Answer)->click();
    }});
    frm->btnCancel->click();
    // Delivers a request still waiting in the queue, so that Requests is final before it is
    // compared.
    QCoreApplication::sendPostedEvents(&main);
    EXPECT_EQ(question, "Are you sure to cancel the current operation?");
    EXPECT_EQ(frm->Canceled(), c.Cancels);
    EXPECT_EQ(main.Requests, c.Cancels ? 1 : 0);
  }
}

TEST(WaitWindow, PictureMovesAndIsSavedForViewing) {
  QWidget main;
  app::TfrmAnimate frm(&main);
  frm.show();
  const int first = frm.ImageAnimate->Frame();
  const QImage before = frm.ImageAnimate->grab().toImage();
  // Timers and repaints need a running event loop; the single shot ends this one after 300 ms, and
  // the frame must have moved on by then.
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_NE(frm.ImageAnimate->Frame(), first);
  EXPECT_NE(frm.ImageAnimate->grab().toImage(), before);
  ASSERT_TRUE(QDir().mkpath(DOCOVIA_SCREENSHOT_DIR));
  EXPECT_TRUE(frm.grab().save(QDir(DOCOVIA_SCREENSHOT_DIR).filePath("wait_window.png")));
}

}  // namespace
