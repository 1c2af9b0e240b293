/*
 * Drives the page range window and the password window it brings up, with no user present. A test
 * hands a file to the window through Open, as if chosen in a file dialog, or sets the path as text
 * and presses OK through PressOK. Both run a ModalScript, whose steps answer the modal windows in
 * the order they appear, so a list of steps also states which windows a test expects. The results
 * are then read from the range fields, the path, the password and the dialog's result.
 */
#include "app/page_range_window.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>

#include "app/password_window.h"
#include "app/pdf_library.h"
#include "platform/runtime/file.h"
#include "tests/app/window_test_support.h"

namespace {

using app::TfrmPageRange;
using app::TfrmPassword;
using apptest::As;
using apptest::ModalScript;
using apptest::NoteMessage;

class PageRangeWindow : public ::testing::Test {
 protected:
  // Opens Path in Frm while Script answers the windows that come up.
  static void Open(TfrmPageRange& Frm, const QString& Path, std::vector<ModalScript::Step> Steps) {
    // The script has to exist before OpenChosenFile, because an encrypted file brings up modal
    // windows inside that call and it does not return until they are answered.
    ModalScript script(std::move(Steps));
    Frm.OpenChosenFile(Path);
    EXPECT_EQ(script.Unexpected(), 0);
  }

  // Presses OK on Frm (shown modally) and returns the texts of the messages
  // shown before the window closed or was cancelled.
  static std::vector<QString> PressOK(TfrmPageRange& Frm, int MessagesExpected) {
    // The message steps write into this vector by reference, so it is declared before the script
    // and outlives it.
    std::vector<QString> texts;
    std::vector<ModalScript::Step> steps;
    // This first step answers Frm itself: exec() below shows it, and the step presses OK from
    // inside that event loop. Any message the OK causes is modal on top of Frm and is met by the
    // next steps.
    steps.push_back([](QWidget* Modal) { static_cast<QDialog*>(Modal)->accept(); });
    for (int i = 0; i < MessagesExpected; ++i) steps.push_back(NoteMessage(texts));
    // The steps are passed without std::move because the timer below still compares against
    // steps.size().
    ModalScript script(steps);
    // A refused OK leaves the window open; Cancel then ends it.
    QTimer closer;
    // Both conditions matter. Until all steps are taken a message may still be due, and while a
    // message is up it is the active modal widget instead of Frm. If OK is refused when no message
    // was expected, this also ends exec() rather than letting the test hang.
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (script.StepsTaken() == steps.size() && QApplication::activeModalWidget() == &Frm) Frm.reject();
    });
    closer.start(20);
    Frm.exec();
    EXPECT_EQ(script.Unexpected(), 0);
    return texts;
  }

  // A fixture member, so it is new for each test and outlives the windows that the test bodies
  // build on it.
  app::TPDFLibrary Library;
  apptest::PdfFolder Files;
};

TEST_F(PageRangeWindow, PlainFileSetsRangeToItsPagesWithoutPassword) {
  TfrmPageRange frm(Library);
  Open(frm, Files.Plain("six.pdf", 6), {});
  EXPECT_EQ(frm.PDFFilename(), Files.Path("six.pdf"));
  EXPECT_TRUE(frm.PDFPassword().isEmpty());
  EXPECT_EQ(frm.edtFrom->value(), 1);
  EXPECT_EQ(frm.edtTo->value(), 6);
  EXPECT_EQ(frm.edtTo->maximum(), 6);
  EXPECT_EQ(frm.GetPDFRange(), "All Pages");
  EXPECT_EQ(frm.GetRangeFrom(), 1);
  EXPECT_EQ(frm.GetRangeTo(), 6);
}

TEST_F(PageRangeWindow, PasswordWindowAsksAgainUntilTheRightPassword) {
  const QString path = Files.Encrypted("locked.pdf", "secret");
  std::vector<QString> messages;
  QString label;
  bool masked = false;
  TfrmPageRange frm(Library);
  // Three windows are expected in turn: the password window, the message about the wrong password,
  // and the password window again. The empty password brings up no message, as the script has no
  // step for one.
  Open(frm, path,
       {As<TfrmPassword>([&](TfrmPassword& P) {
          label = P.lblpassfile->text();
          masked = P.edtPassword->echoMode() == QLineEdit::Password;
          P.edtPassword->setText("wrong");
          P.accept();
        }),
        NoteMessage(messages), As<TfrmPassword>([](TfrmPassword& P) {
          P.accept();  // empty: refused, the window stays
          EXPECT_TRUE(P.isVisible());
          P.edtPassword->setText("secret");
          P.accept();
        })});
  EXPECT_EQ(label, QString("the file \"%1\" has encrypted files, \nplease enter the password").arg(path));
  EXPECT_TRUE(masked);
  EXPECT_EQ(messages, std::vector<QString>{"Invalid password, please enter again"});
  EXPECT_EQ(frm.PDFPassword(), "secret");
  EXPECT_EQ(frm.PDFFilename(), path);
  EXPECT_EQ(frm.edtTo->value(), 1);
}

TEST_F(PageRangeWindow, CancelInPasswordWindowEmptiesTheFileField) {
  TfrmPageRange frm(Library);
  Open(frm, Files.Encrypted("locked.pdf", "secret"), {[](QWidget* Modal) { static_cast<QDialog*>(Modal)->reject(); }});
  EXPECT_TRUE(frm.PDFFilename().isEmpty());
  EXPECT_TRUE(frm.PDFPassword().isEmpty());
}

// With All Pages checked the two fields still hold 5 and 3, and OK is refused all the same.
TEST_F(PageRangeWindow, OKRefusesFromAboveToWhicheverRangeIsChecked) {
  for (const bool allPages : {false, true}) {
    TfrmPageRange frm(Library);
    Open(frm, Files.Plain("six.pdf", 6), {});
    frm.rdRange->setChecked(true);
    frm.edtFrom->setValue(5);
    frm.edtTo->setValue(3);
    if (allPages) frm.rdAllPages->setChecked(true);
    EXPECT_EQ(PressOK(frm, 1), std::vector<QString>{"Set parameters value error, please reset!"}) << allPages;
    EXPECT_EQ(frm.result(), QDialog::Rejected);
  }
}

// An empty path, a path with no file and a file that is no PDF all end in the same message.
TEST_F(PageRangeWindow, OKRefusesAFileThatIsMissingOrDoesNotOpen) {
  const QString notPdf = Files.Write("notes.pdf", "just some text");
  for (const QString& path : {QString(), Files.Path("missing.pdf"), notPdf}) {
    TfrmPageRange frm(Library);
    frm.SetPDFFilename(path);
    EXPECT_EQ(PressOK(frm, 1), std::vector<QString>{"file path is invalid"}) << path.toStdString();
    EXPECT_EQ(frm.result(), QDialog::Rejected);
  }
}

// The range is entered before any file is open. The maximum of 6 afterwards shows that OK opened
// the file, and "2-4" shows that this did not reset the fields to 1 and 6 as choosing a file does.
TEST_F(PageRangeWindow, OKOpensATypedPathAndKeepsTheRangeEntered) {
  TfrmPageRange frm(Library);
  frm.SetPDFFilename(Files.Plain("six.pdf", 6));
  frm.SetPDFRange("2-4");
  EXPECT_TRUE(PressOK(frm, 0).empty());
  EXPECT_EQ(frm.result(), QDialog::Accepted);
  EXPECT_EQ(frm.GetPDFRange(), "2-4");
  EXPECT_EQ(frm.edtTo->maximum(), 6);
}

TEST_F(PageRangeWindow, AFileWhoseNameIsNotUtf8OpensByItsBytesWhetherChosenOrTyped) {
  const std::filesystem::path six = Files.Plain("six.pdf", 6).toStdString();
  // The literal is split because a hex escape takes in every hex digit after it: written in one
  // piece, the b of the name would become part of \xFE.
  const std::filesystem::path real = six.parent_path() /
                                     "a\xFF\xFE"
                                     "b.pdf";
  std::filesystem::rename(six, real);
  const QString name = QString::fromStdU16String(platform::NameOfPath(real.string()));
  // A file dialog gives the name with its bytes lost.
  const QString shown = QString::fromStdString(six.parent_path().string()) +
                        QString::fromStdU16String(u"/a\uFFFD\uFFFDb.pdf");
  TfrmPageRange chosen(Library);
  Open(chosen, shown, {});
  EXPECT_EQ(chosen.PDFFilename(), name);
  EXPECT_EQ(chosen.edtTo->value(), 6);
  TfrmPageRange typed(Library);
  typed.SetPDFFilename(name);
  EXPECT_TRUE(PressOK(typed, 0).empty());
  EXPECT_EQ(typed.result(), QDialog::Accepted);
  EXPECT_EQ(typed.edtTo->maximum(), 6);
}

TEST_F(PageRangeWindow, APageNumberEnteredChoosesTheRange) {
  struct Case {
    bool To;
    Qt::Key Key;
    const char* Text;
    QString Range;
  };
  // The file sets the fields to 1 and 6. Typing 3 over the 1 gives "3-6", typing 4 over the 6
  // gives "1-4", and the Up key steps the 1 to 2, giving "2-6".
  for (const Case& c :
       {Case{false, Qt::Key_3, "3", "3-6"}, Case{true, Qt::Key_4, "4", "1-4"}, Case{false, Qt::Key_Up, "", "2-6"}}) {
    TfrmPageRange frm(Library);
    Open(frm, Files.Plain("six.pdf", 6), {});
    // Opening the file set the fields; that chose nothing.
    ASSERT_TRUE(frm.rdAllPages->isChecked());
    QSpinBox* edit = c.To ? frm.edtTo : frm.edtFrom;
    // Without the selection a typed digit would join the old one instead of replacing it. The Up
    // key has no text and needs none.
    if (*c.Text) edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, c.Key, Qt::NoModifier, c.Text);
    QCoreApplication::sendEvent(edit, &press);
    EXPECT_TRUE(frm.rdRange->isChecked()) << c.Text;
    EXPECT_EQ(frm.GetPDFRange(), c.Range) << c.Text;
    if (c.Key == Qt::Key_3) {
      ASSERT_TRUE(QDir().mkpath(DOCOVIA_SCREENSHOT_DIR));
      EXPECT_TRUE(frm.grab().save(QDir(DOCOVIA_SCREENSHOT_DIR).filePath("page_range_typed.png")));
    }
  }
}

TEST_F(PageRangeWindow, RangeTextSetsTheRangeFields) {
  struct Case {
    QString Text;
    bool AllPages;
    int From, To;
  };
  // A side that is not a number becomes 1, so "4-" gives 4 and 1; the reversed pair is accepted
  // here and refused only at OK. "9" has no dash: it checks the range button but leaves both
  // fields at 0. No file is open, so 7 is within bounds.
  for (const Case& c : {Case{"3-7", false, 3, 7}, Case{"x-7", false, 1, 7}, Case{"4-", false, 4, 1},
                        Case{"all pages", true, 0, 0}, Case{"", true, 0, 0}, Case{"9", false, 0, 0}}) {
    TfrmPageRange frm(Library);
    frm.SetPDFRange(c.Text);
    EXPECT_EQ(frm.rdAllPages->isChecked(), c.AllPages) << c.Text.toStdString();
    EXPECT_EQ(frm.rdRange->isChecked(), !c.AllPages) << c.Text.toStdString();
    EXPECT_EQ(frm.edtFrom->value(), c.From) << c.Text.toStdString();
    EXPECT_EQ(frm.edtTo->value(), c.To) << c.Text.toStdString();
  }
}

}  // namespace
