#include "app/page_range_window.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "app/password_window.h"
#include "app/pdf_library.h"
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
    ModalScript Script(std::move(Steps));
    Frm.OpenChosenFile(Path);
    EXPECT_EQ(Script.Unexpected(), 0);
  }

  // Presses OK on Frm (shown modally) and returns the texts of the messages
  // shown before the window closed or was cancelled.
  static std::vector<QString> PressOK(TfrmPageRange& Frm, int MessagesExpected) {
    std::vector<QString> Texts;
    std::vector<ModalScript::Step> Steps;
    Steps.push_back([](QWidget* Modal) { static_cast<QDialog*>(Modal)->accept(); });
    for (int I = 0; I < MessagesExpected; ++I) Steps.push_back(NoteMessage(Texts));
    ModalScript Script(Steps);
    // A refused OK leaves the window open; Cancel then ends it.
    QTimer Closer;
    QObject::connect(&Closer, &QTimer::timeout, [&] {
      if (Script.StepsTaken() == Steps.size() && QApplication::activeModalWidget() == &Frm) Frm.reject();
    });
    Closer.start(20);
    Frm.exec();
    EXPECT_EQ(Script.Unexpected(), 0);
    return Texts;
  }

  app::TPDFLibrary Library;
  apptest::PdfFolder Files;
};

TEST_F(PageRangeWindow, PlainFileSetsRangeToItsPagesWithoutPassword) {
  TfrmPageRange Frm(Library);
  Open(Frm, Files.Plain("six.pdf", 6), {});
  EXPECT_EQ(Frm.PDFFilename(), Files.Path("six.pdf"));
  EXPECT_TRUE(Frm.PDFPassword().isEmpty());
  EXPECT_EQ(Frm.edtFrom->value(), 1);
  EXPECT_EQ(Frm.edtTo->value(), 6);
  EXPECT_EQ(Frm.edtTo->maximum(), 6);
  EXPECT_EQ(Frm.GetPDFRange(), "All Pages");
  EXPECT_EQ(Frm.GetRangeFrom(), 1);
  EXPECT_EQ(Frm.GetRangeTo(), 6);
}

TEST_F(PageRangeWindow, PasswordWindowAsksAgainUntilTheRightPassword) {
  const QString Path = Files.Encrypted("locked.pdf", "secret");
  std::vector<QString> Messages;
  QString Label;
  bool Masked = false;
  TfrmPageRange Frm(Library);
  Open(Frm, Path,
       {As<TfrmPassword>([&](TfrmPassword& P) {
          Label = P.lblpassfile->text();
          Masked = P.edtPassword->echoMode() == QLineEdit::Password;
          P.edtPassword->setText("wrong");
          P.accept();
        }),
        NoteMessage(Messages),
        As<TfrmPassword>([](TfrmPassword& P) {
          P.accept();  // empty: refused, the window stays
          EXPECT_TRUE(P.isVisible());
          P.edtPassword->setText("secret");
          P.accept();
        })});
  EXPECT_EQ(Label, QString("the file \"%1\" has encrypted files, \nplease enter the password").arg(Path));
  EXPECT_TRUE(Masked);
  EXPECT_EQ(Messages, std::vector<QString>{"Invalid password, please enter again"});
  EXPECT_EQ(Frm.PDFPassword(), "secret");
  EXPECT_EQ(Frm.PDFFilename(), Path);
  EXPECT_EQ(Frm.edtTo->value(), 1);
}

TEST_F(PageRangeWindow, CancelInPasswordWindowEmptiesTheFileField) {
  TfrmPageRange Frm(Library);
  Open(Frm, Files.Encrypted("locked.pdf", "secret"), {[](QWidget* Modal) { static_cast<QDialog*>(Modal)->reject(); }});
  EXPECT_TRUE(Frm.PDFFilename().isEmpty());
  EXPECT_TRUE(Frm.PDFPassword().isEmpty());
}

TEST_F(PageRangeWindow, OKRefusesFromAboveToWhicheverRangeIsChecked) {
  for (const bool AllPages : {false, true}) {
    TfrmPageRange Frm(Library);
    Open(Frm, Files.Plain("six.pdf", 6), {});
    Frm.rdRange->setChecked(true);
    Frm.edtFrom->setValue(5);
    Frm.edtTo->setValue(3);
    if (AllPages) Frm.rdAllPages->setChecked(true);
    EXPECT_EQ(PressOK(Frm, 1), std::vector<QString>{"Set parameters value error, please reset!"}) << AllPages;
    EXPECT_EQ(Frm.result(), QDialog::Rejected);
  }
}

TEST_F(PageRangeWindow, OKRefusesAFileThatIsMissingOrDoesNotOpen) {
  const QString NotPdf = Files.Write("notes.pdf", "just some text");
  for (const QString& Path : {QString(), Files.Path("missing.pdf"), NotPdf}) {
    TfrmPageRange Frm(Library);
    Frm.SetPDFFilename(Path);
    EXPECT_EQ(PressOK(Frm, 1), std::vector<QString>{"file path is invalid"}) << Path.toStdString();
    EXPECT_EQ(Frm.result(), QDialog::Rejected);
  }
}

TEST_F(PageRangeWindow, OKOpensATypedPathAndKeepsTheRangeEntered) {
  TfrmPageRange Frm(Library);
  Frm.SetPDFFilename(Files.Plain("six.pdf", 6));
  Frm.SetPDFRange("2-4");
  EXPECT_TRUE(PressOK(Frm, 0).empty());
  EXPECT_EQ(Frm.result(), QDialog::Accepted);
  EXPECT_EQ(Frm.GetPDFRange(), "2-4");
  EXPECT_EQ(Frm.edtTo->maximum(), 6);
}

TEST_F(PageRangeWindow, APageNumberEnteredChoosesTheRange) {
  struct Case {
    bool To;
    Qt::Key Key;
    const char* Text;
    QString Range;
  };
  for (const Case& C : {Case{false, Qt::Key_3, "3", "3-6"}, Case{true, Qt::Key_4, "4", "1-4"},
                        Case{false, Qt::Key_Up, "", "2-6"}}) {
    TfrmPageRange Frm(Library);
    Open(Frm, Files.Plain("six.pdf", 6), {});
    // Opening the file set the fields; that chose nothing.
    ASSERT_TRUE(Frm.rdAllPages->isChecked());
    QSpinBox* Edit = C.To ? Frm.edtTo : Frm.edtFrom;
    if (*C.Text) Edit->selectAll();
    QKeyEvent Press(QEvent::KeyPress, C.Key, Qt::NoModifier, C.Text);
    QCoreApplication::sendEvent(Edit, &Press);
    EXPECT_TRUE(Frm.rdRange->isChecked()) << C.Text;
    EXPECT_EQ(Frm.GetPDFRange(), C.Range) << C.Text;
    if (C.Key == Qt::Key_3) {
      ASSERT_TRUE(QDir().mkpath(DOCOVIA_SCREENSHOT_DIR));
      EXPECT_TRUE(Frm.grab().save(QDir(DOCOVIA_SCREENSHOT_DIR).filePath("page_range_typed.png")));
    }
  }
}

TEST_F(PageRangeWindow, RangeTextSetsTheRangeFields) {
  struct Case {
    QString Text;
    bool AllPages;
    int From, To;
  };
  for (const Case& C : {Case{"3-7", false, 3, 7}, Case{"x-7", false, 1, 7}, Case{"4-", false, 4, 1},
                        Case{"all pages", true, 0, 0}, Case{"", true, 0, 0}, Case{"9", false, 0, 0}}) {
    TfrmPageRange Frm(Library);
    Frm.SetPDFRange(C.Text);
    EXPECT_EQ(Frm.rdAllPages->isChecked(), C.AllPages) << C.Text.toStdString();
    EXPECT_EQ(Frm.rdRange->isChecked(), !C.AllPages) << C.Text.toStdString();
    EXPECT_EQ(Frm.edtFrom->value(), C.From) << C.Text.toStdString();
    EXPECT_EQ(Frm.edtTo->value(), C.To) << C.Text.toStdString();
  }
}

}  // namespace
