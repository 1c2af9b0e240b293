#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/animate_window.h"
#include "app/page_range_window.h"
#include "app/password_window.h"
#include "app/pdf_document.h"
#include "app/url_opener.h"
#include "tests/app/app_fixtures.h"
#include "tests/app/window_test_support.h"

namespace {

void SaveScreenshot(QWidget& Window, const QString& Name) {
  ASSERT_TRUE(QDir().mkpath(DOCOVIA_SCREENSHOT_DIR));
  EXPECT_TRUE(Window.grab().save(QDir(DOCOVIA_SCREENSHOT_DIR).filePath(Name)));
}

using app::TfrmMain;
using app::TfrmPageRange;
using app::TfrmPassword;
using apptest::As;
using apptest::ModalScript;

class MainWindow : public ::testing::Test {
 protected:
  // "Add PDFs" with Path, the password (if one is asked) and a range text.
  void Add(const QString& Path, const QString& Range, const QString& Password = QString()) {
    std::vector<ModalScript::Step> Steps{As<TfrmPageRange>([Path, Range](TfrmPageRange& Frm) {
      Frm.OpenChosenFile(Path);
      Frm.SetPDFRange(Range);
      Frm.accept();
    })};
    if (!Password.isEmpty())
      Steps.push_back(As<TfrmPassword>([Password](TfrmPassword& P) {
        P.edtPassword->setText(Password);
        P.accept();
      }));
    ModalScript Script(Steps);
    Main.actAddPDFExecute();
    EXPECT_EQ(Script.StepsTaken(), Steps.size());
    EXPECT_EQ(Script.Unexpected(), 0);
  }

  // Lists "gone.pdf" and removes the file, so that its conversion fails.
  void AddGone() {
    const QString Gone = Files.Write("gone.pdf", apptest::OneLinePdf("gone"));
    Add(Gone, "All Pages");
    QFile::remove(Gone);
  }

  // Puts an office program that works slowly, noting its process numbers in
  // Pids, where the window looks for one.
  void InstallSlowOffice(const std::filesystem::path& Pids) {
    QFile Script(Dir.filePath("office"));
    ASSERT_TRUE(Script.open(QIODevice::WriteOnly));
    Script.write(QByteArray::fromStdString(apptest::SlowOffice(Pids)));
    Script.close();
    Script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  QStringList Row(int R) const {
    QStringList Cells;
    for (int C = 0; C < Main.ngPDF->columnCount(); ++C) Cells << Main.ngPDF->item(R, C)->text();
    return Cells;
  }

  void Select(int R) { Main.ngPDF->selectRow(R); }

  // Waits (with the event loop running) until the conversion has ended.
  void WaitForTaskEnd() {
    for (int I = 0; I < 600 && Main.Converting(); ++I) {
      QEventLoop Loop;
      QTimer::singleShot(50, &Loop, &QEventLoop::quit);
      Loop.exec();
    }
    ASSERT_FALSE(Main.Converting());
  }

  // Runs the event loop until Done answers true; false after a generous guard.
  static bool SpinUntil(const std::function<bool()>& Done) {
    for (int I = 0; I < 1200 && !Done(); ++I) {
      QEventLoop Loop;
      QTimer::singleShot(50, &Loop, &QEventLoop::quit);
      Loop.exec();
    }
    return Done();
  }

  std::filesystem::path Tmp() const { return Dir.filePath("tmp").toStdString(); }

  apptest::PdfFolder Files;
  QTemporaryDir Dir;
  // Showing the window makes the default output folder under HOME.
  apptest::ScopedEnv HomeEnv{"HOME", Dir.path()};
  // The runs' temporary files land where the tests can see them, and the
  // word processor is whatever a test writes as "office".
  bool TmpMade = QDir().mkpath(Dir.filePath("tmp"));
  apptest::ScopedEnv TmpEnv{"TMPDIR", Dir.filePath("tmp")};
  apptest::ScopedEnv OfficeEnv{"DOCOVIA_SOFFICE", Dir.filePath("office")};
  TfrmMain Main{Dir.filePath("Setting.xml")};
};

TEST_F(MainWindow, AddPDFsFillsRowAndDocument) {
  const QString Six = Files.Plain("six.pdf", 6), Locked = Files.Encrypted("locked.pdf", "secret");
  Add(Six, "2-5");
  Add(Locked, "All Pages", "secret");
  ASSERT_EQ(Main.ngPDF->rowCount(), 2);
  EXPECT_EQ(Row(0), QStringList({Six, "6", "2-5", ""}));
  EXPECT_EQ(Row(1), QStringList({Locked, "1", "All Pages", "secret"}));
  EXPECT_TRUE(Main.ngPDF->isColumnHidden(3));
  ASSERT_EQ(Main.PDFDocuments().size(), 2u);
  EXPECT_EQ(Main.PDFDocuments()[0]->StartPageIndex(), 2);
  EXPECT_EQ(Main.PDFDocuments()[0]->StopPageIndex(), 5);
  EXPECT_EQ(Main.PDFDocuments()[1]->StopPageIndex(), 1);
  EXPECT_EQ(Main.PDFDocuments()[1]->Password(), u"secret");
}

TEST_F(MainWindow, CancelledAddLeavesListAlone) {
  ModalScript Script({[](QWidget* Modal) { static_cast<QDialog*>(Modal)->reject(); }});
  Main.actAddPDFExecute();
  EXPECT_EQ(Main.ngPDF->rowCount(), 0);
  EXPECT_TRUE(Main.PDFDocuments().empty());
}

TEST_F(MainWindow, EditChangesTheSelectedRowInPlaceAndKeepsItsPassword) {
  const QString Six = Files.Plain("six.pdf", 6), Locked = Files.Encrypted("locked.pdf", "secret");
  Add(Six, "All Pages");
  Add(Locked, "All Pages", "secret");
  const app::TPDFDocument* Second = Main.PDFDocuments()[1].get();

  Select(1);
  QString ShownFile;
  {
    // No password window: the row's password opens the file.
    ModalScript Script({As<TfrmPageRange>([&](TfrmPageRange& Frm) {
      ShownFile = Frm.PDFFilename();
      Frm.accept();
    })});
    Main.ngPDFDblClick();
    EXPECT_EQ(Script.Unexpected(), 0);
  }
  EXPECT_EQ(ShownFile, Locked);
  EXPECT_EQ(Row(1), QStringList({Locked, "1", "All Pages", "secret"}));
  EXPECT_EQ(Main.PDFDocuments()[1].get(), Second);
  EXPECT_EQ(Second->Password(), u"secret");

  Select(0);
  {
    ModalScript Script({As<TfrmPageRange>([](TfrmPageRange& Frm) {
      // An "All Pages" row shows its first and last page.
      EXPECT_TRUE(Frm.rdAllPages->isChecked());
      EXPECT_EQ(Frm.edtFrom->value(), 1);
      EXPECT_EQ(Frm.edtTo->value(), 6);
      SaveScreenshot(Frm, "edit_all_pages.png");
      Frm.rdRange->setChecked(true);
      Frm.edtFrom->setValue(3);
      Frm.edtTo->setValue(4);
      Frm.accept();
    })});
    Main.actEditExecute();
  }
  EXPECT_EQ(Row(0), QStringList({Six, "6", "3-4", ""}));
  EXPECT_EQ(Main.PDFDocuments()[0]->StartPageIndex(), 3);
  EXPECT_EQ(Main.PDFDocuments()[0]->StopPageIndex(), 4);
  EXPECT_EQ(Main.ngPDF->rowCount(), 2);
}

TEST_F(MainWindow, ActionsFollowRowsAndSelection) {
  auto Enabled = [this] {
    return std::vector<bool>{Main.actAddPDF->isEnabled(), Main.actEdit->isEnabled(), Main.actRemove->isEnabled(),
                             Main.actClear->isEnabled(), Main.actConvert->isEnabled()};
  };
  using V = std::vector<bool>;
  EXPECT_EQ(Enabled(), V({true, false, false, false, false}));
  {
    // Double-click with no row selected opens nothing.
    ModalScript Script({});
    Main.ngPDFDblClick();
    EXPECT_EQ(Script.Unexpected(), 0);
  }

  const QString Six = Files.Plain("six.pdf", 6);
  Add(Six, "All Pages");
  Add(Files.Plain("two.pdf", 2), "All Pages");
  EXPECT_EQ(Enabled(), V({true, false, false, true, true}));
  Select(0);
  EXPECT_EQ(Enabled(), V({true, true, true, true, true}));

  Main.actRemove->trigger();
  ASSERT_EQ(Main.ngPDF->rowCount(), 1);
  ASSERT_EQ(Main.PDFDocuments().size(), 1u);
  EXPECT_EQ(Main.PDFDocuments()[0]->Filename(), Files.Path("two.pdf").toStdU16String());

  Main.actClear->trigger();
  EXPECT_EQ(Main.ngPDF->rowCount(), 0);
  EXPECT_TRUE(Main.PDFDocuments().empty());
  EXPECT_EQ(Enabled(), V({true, false, false, false, false}));

  Add(Six, "All Pages");
  EXPECT_EQ(Main.PDFDocuments().size(), 1u);
}

TEST_F(MainWindow, PrevAndNextMoveTheSelectionAndDeleteRemovesTheRow) {
  Main.show();
  for (const char* Name : {"a.pdf", "b.pdf", "c.pdf"}) Add(Files.Plain(Name, 1), "All Pages");
  EXPECT_FALSE(Main.actPrevPdf->isEnabled());
  EXPECT_FALSE(Main.actNextPdf->isEnabled());
  Select(1);
  const struct {
    QAction* Action;
    int Row;
  } Steps[] = {{Main.actNextPdf, 2}, {Main.actNextPdf, 2}, {Main.actPrevPdf, 1}, {Main.actPrevPdf, 0},
               {Main.actPrevPdf, 0}, {Main.actNextPdf, 1}};
  for (const auto& Step : Steps) {
    ASSERT_TRUE(Step.Action->isEnabled());
    Step.Action->trigger();
    const QModelIndexList Rows = Main.ngPDF->selectionModel()->selectedRows();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows.first().row(), Step.Row);
  }
  QCoreApplication::processEvents();
  SaveScreenshot(Main, "main_window_next.png");

  QKeyEvent Delete(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(Main.ngPDF, &Delete);
  ASSERT_EQ(Main.ngPDF->rowCount(), 2);
  ASSERT_EQ(Main.PDFDocuments().size(), 2u);
  EXPECT_EQ(Main.PDFDocuments()[1]->Filename(), Files.Path("c.pdf").toStdU16String());
  // With no row selected the key removes nothing.
  Main.ngPDF->clearSelection();
  QCoreApplication::sendEvent(Main.ngPDF, &Delete);
  EXPECT_EQ(Main.ngPDF->rowCount(), 2);
}

TEST_F(MainWindow, SoftwareMenuOpensAPageOfEachOtherProduct) {
  QMenu* Software = nullptr;
  for (QAction* Menu : Main.menuBar()->actions())
    if (Menu->text() == "Software") Software = Menu->menu();
  ASSERT_NE(Software, nullptr);
  QStringList Pages;
  for (QAction* Entry : Software->actions()) {
    EXPECT_FALSE(Entry->text().isEmpty());
    Pages << Entry->data().toString();
    EXPECT_TRUE(Pages.back().startsWith(app::kMakerWebSite)) << Pages.back().toStdString();
  }
  EXPECT_GE(Pages.size(), 2);
  Pages.removeDuplicates();
  EXPECT_EQ(Pages.size(), Software->actions().size());
  Main.show();
  Software->popup(Main.mapToGlobal(QPoint(100, 20)));
  QCoreApplication::processEvents();
  SaveScreenshot(*Software, "software_menu.png");
  Software->close();
}

TEST_F(MainWindow, ConvertShowsWaitWindowThenOpensTheOutputFolder) {
  const QString Out = Dir.filePath("out/sub");
  QStringList Opened;
  Main.SetFolderOpener([&](const QString& Folder) { Opened << Folder; });
  Main.show();
  Add(Files.Write("a.pdf", apptest::OneLinePdf("Hello")), "All Pages");
  Main.edtFolder->setText(Out);
  Main.cmbFormat->setCurrentIndex(0);

  Main.actConvert->trigger();
  ASSERT_NE(Main.WaitWindow(), nullptr);
  EXPECT_EQ(Main.WaitWindow()->ImageAnimate->TargetFormat(), "RTF");
  EXPECT_TRUE(Main.WaitWindow()->isVisible());
  EXPECT_TRUE(Main.WaitWindow()->isEnabled());
  EXPECT_FALSE(Main.centralWidget()->isEnabled());
  WaitForTaskEnd();
  EXPECT_EQ(Main.WaitWindow(), nullptr);
  EXPECT_TRUE(Main.centralWidget()->isEnabled());
  EXPECT_TRUE(QFileInfo(QDir(Out).filePath("a.rtf")).isFile());
  EXPECT_EQ(Opened, QStringList{Out});

  // A second run starts anew and does not overwrite the first output.
  Main.actConvert->trigger();
  WaitForTaskEnd();
  EXPECT_TRUE(QFileInfo(QDir(Out).filePath("a_1.rtf")).isFile());
  EXPECT_EQ(Opened.size(), 2);
}

TEST_F(MainWindow, CancelRequestStopsBeforeTheNextDocumentAndOpensNothing) {
  bool Opened = false;
  Main.SetFolderOpener([&](const QString&) { Opened = true; });
  for (const char* Name : {"a.pdf", "b.pdf", "c.pdf"}) Add(Files.Write(Name, apptest::OneLinePdf(Name)), "All Pages");
  Main.edtFolder->setText(Dir.filePath("out"));
  Main.actConvert->trigger();
  QEvent Request(app::kCancelConversionEvent);
  QCoreApplication::sendEvent(&Main, &Request);
  WaitForTaskEnd();
  EXPECT_FALSE(Opened);
  EXPECT_FALSE(QFileInfo(QDir(Dir.filePath("out")).filePath("c.rtf")).exists());
}

TEST_F(MainWindow, RunEndingWhileTheCancelQuestionIsOpenClosesBoth) {
  QStringList Opened;
  Main.SetFolderOpener([&](const QString& Folder) { Opened << Folder; });
  Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
  Main.edtFolder->setText(Dir.filePath("out"));
  Main.actConvert->trigger();
  {
    // The question is left unanswered until the run's end takes it away.
    ModalScript Script({[](QWidget*) {}});
    Main.WaitWindow()->btnCancel->click();
    EXPECT_EQ(Main.WaitWindow(), nullptr);
  }
  WaitForTaskEnd();
  EXPECT_EQ(Opened, QStringList{Dir.filePath("out")});
}

TEST_F(MainWindow, FailedFilesAreListedInOneMessageAndOnlyAConvertedOneOpensTheFolder) {
  enum class Fault { Missing, Damaged, NoOffice };
  const struct {
    Fault Kind;
    int Format;
    const char* Reason;
    bool Opened;
  } Cases[] = {
      // a.pdf is converted, b.pdf fails.
      {Fault::Missing, 0, "b.pdf: no such file", true},
      {Fault::Damaged, 0, "b.pdf: not a readable PDF file", true},
      // Neither is converted: the message says why and no folder opens.
      {Fault::NoOffice, 1, "b.pdf: the office program", false},
  };
  for (const auto& C : Cases) {
    Main.actClearExecute();
    const QString B = Files.Write("b.pdf", apptest::OneLinePdf("b"));
    Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
    Add(B, "All Pages");
    if (C.Kind == Fault::Missing) QFile::remove(B);
    if (C.Kind == Fault::Damaged) Files.Write("b.pdf", "this is no PDF file");
    Main.edtFolder->setText(Dir.filePath("out"));
    Main.cmbFormat->setCurrentIndex(C.Format);
    bool Opened = false;
    Main.SetFolderOpener([&](const QString&) { Opened = true; });
    std::vector<QString> Messages;
    ModalScript Script({[&](QWidget* Modal) {
      if (C.Kind == Fault::NoOffice) SaveScreenshot(*Modal, "failed_files_message.png");
      apptest::NoteMessage(Messages)(Modal);
    }});
    Main.actConvert->trigger();
    WaitForTaskEnd();
    EXPECT_EQ(Script.Unexpected(), 0);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].contains(C.Reason)) << Messages[0].toStdString();
    EXPECT_EQ(Messages[0].contains("a.pdf"), !C.Opened) << Messages[0].toStdString();
    EXPECT_EQ(Opened, C.Opened);
  }
}

TEST_F(MainWindow, CancelDuringTheOfficeStepStopsItAndKeepsOnlyFinishedDocuments) {
  const std::filesystem::path Pids = Dir.filePath("pids").toStdString();
  ASSERT_NO_FATAL_FAILURE(InstallSlowOffice(Pids));
  bool Opened = false;
  Main.SetFolderOpener([&](const QString&) { Opened = true; });
  Main.show();
  Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
  Add(Files.Write("b.pdf", apptest::OneLinePdf("b")), "All Pages");
  const QString Out = Dir.filePath("out");
  Main.edtFolder->setText(Out);
  // A DOC: the office program saves it from our own DOCX.
  Main.cmbFormat->setCurrentIndex(1);
  Main.actConvert->trigger();
  // The office program has written a.doc whole and b.doc in part.
  ASSERT_TRUE(SpinUntil([&] { return apptest::OfficeStarted(Tmp()); }));
  ASSERT_NE(Main.WaitWindow(), nullptr);
  EXPECT_EQ(Main.WaitWindow()->ImageAnimate->TargetFormat(), "DOC");
  SaveScreenshot(*Main.WaitWindow(), "wait_window_doc.png");

  // Only the question comes up: a cancelled document is no failure.
  ModalScript Answer({[](QWidget* Modal) { qobject_cast<QMessageBox*>(Modal)->button(QMessageBox::Yes)->click(); }});
  Main.WaitWindow()->btnCancel->click();
  WaitForTaskEnd();
  EXPECT_EQ(Answer.Unexpected(), 0);
  EXPECT_EQ(QDir(Out).entryList(QDir::Files), QStringList{"a.doc"});
  EXPECT_FALSE(Opened);
  std::ifstream Numbers(Pids);
  for (int Pid; Numbers >> Pid;) EXPECT_TRUE(apptest::ProcessGone(Pid)) << Pid;
  EXPECT_TRUE(QDir(Dir.filePath("tmp")).isEmpty());

  // The ePub command that follows is not taken for cancelled.
  EXPECT_TRUE(Main.IsConvertCanceled());
  Main.Button1Click();
  EXPECT_FALSE(Main.IsConvertCanceled());
  WaitForTaskEnd();
  EXPECT_FALSE(Main.IsConvertCanceled());
  EXPECT_EQ(QDir(Out).entryList(QDir::Files), QStringList({"a.doc", "a.epub", "b.epub"}));
}

TEST_F(MainWindow, ClosingDuringARunWithAFailedFileStopsItAtOnceAndLeavesNothing) {
  const std::filesystem::path Pids = Dir.filePath("pids").toStdString();
  ASSERT_NO_FATAL_FAILURE(InstallSlowOffice(Pids));
  Main.show();
  Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
  AddGone();
  Main.edtFolder->setText(Dir.filePath("out"));
  // A DOC, for which the office program runs.
  Main.cmbFormat->setCurrentIndex(1);
  Main.actConvert->trigger();
  ASSERT_TRUE(SpinUntil([&] { return apptest::OfficeStarted(Tmp()); }));

  // A closing program lists no failed file: nobody may be there to answer.
  ModalScript None({});
  EXPECT_TRUE(Main.close());
  EXPECT_EQ(None.Unexpected(), 0);
  EXPECT_FALSE(Main.Converting());
  EXPECT_EQ(Main.WaitWindow(), nullptr);
  std::ifstream Numbers(Pids);
  int Count = 0;
  for (int Pid; Numbers >> Pid; ++Count) EXPECT_TRUE(apptest::ProcessGone(Pid)) << Pid;
  EXPECT_EQ(Count, 2);
  EXPECT_EQ(apptest::ProcessesMentioning(Tmp().string()), std::vector<std::string>{});
  EXPECT_TRUE(QDir(Dir.filePath("tmp")).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Dir.filePath("out")));
}

TEST_F(MainWindow, ClosingWhileTheFailedFilesAreListedDismissesTheListAndOpensNothing) {
  bool Opened = false;
  Main.SetFolderOpener([&](const QString&) { Opened = true; });
  Main.show();
  Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
  AddGone();
  Main.edtFolder->setText(Dir.filePath("out"));
  bool Dismissed = false;
  // The list is closed under the user's eyes, as an interrupt does.
  ModalScript Script({[&](QWidget* Modal) {
    EXPECT_TRUE(Main.close());
    Dismissed = !Modal->isVisible();
  }});
  Main.actConvert->trigger();
  ASSERT_TRUE(SpinUntil([&] { return Script.StepsTaken() == 1 && !Main.Converting(); }));
  EXPECT_TRUE(Dismissed);
  EXPECT_EQ(Script.Unexpected(), 0);
  EXPECT_FALSE(Opened);
  EXPECT_TRUE(QFileInfo(QDir(Dir.filePath("out")).filePath("a.rtf")).isFile());
}

// The ePub command stopped by the wait window's Cancel or by closing the
// window, while the first of two books is being written: the cancel flag is
// up, neither book is left, whole or in part, and no file is listed as
// failed.
TEST_F(MainWindow, EpubCommandStopsMidwayOnCancelAndOnClose) {
  enum class Stop { Cancel, Close };
  Main.show();
  Add(Files.Plain("long.pdf", 1000), "All Pages");
  Add(Files.Write("short.pdf", apptest::OneLinePdf("short")), "All Pages");
  const QDir Out(Dir.filePath("out"));
  Main.edtFolder->setText(Out.path());
  for (const Stop How : {Stop::Cancel, Stop::Close}) {
    SCOPED_TRACE(How == Stop::Cancel ? "cancel" : "close");
    Main.Button1Click();
    ASSERT_TRUE(Main.Converting());
    ASSERT_NE(Main.WaitWindow(), nullptr);
    EXPECT_EQ(Main.WaitWindow()->ImageAnimate->TargetFormat(), "EPUB");
    EXPECT_FALSE(Main.IsConvertCanceled());
    // A few chapters of the long book are written.
    const auto Chapters = [&] {
      // The task adds and removes files meanwhile.
      std::error_code Ec;
      for (std::filesystem::recursive_directory_iterator It(Tmp(), Ec), End; !Ec && It != End; It.increment(Ec))
        if (It->path().filename() == "chapter3.html") return true;
      return false;
    };
    ASSERT_TRUE(SpinUntil(Chapters));
    if (How == Stop::Cancel) SaveScreenshot(*Main.WaitWindow(), "wait_window_epub.png");
    ModalScript Answer({[](QWidget* Modal) { qobject_cast<QMessageBox*>(Modal)->button(QMessageBox::Yes)->click(); }});
    if (How == Stop::Cancel) {
      Main.WaitWindow()->btnCancel->click();
      WaitForTaskEnd();
      EXPECT_EQ(Answer.StepsTaken(), 1u);
    } else {
      EXPECT_TRUE(Main.close());
      EXPECT_FALSE(Main.Converting());
    }
    EXPECT_EQ(Answer.Unexpected(), 0);
    EXPECT_TRUE(Main.IsConvertCanceled());
    EXPECT_EQ(Main.WaitWindow(), nullptr);
    EXPECT_FALSE(Out.exists()) << Out.entryList().join(", ").toStdString();
    EXPECT_TRUE(QDir(Dir.filePath("tmp")).isEmpty());
  }
}

// The ePub command, which no control offers: a book of each listed file in
// the output folder, under a free name, and one message for the files that
// gave none.
TEST_F(MainWindow, EpubCommandMakesABookOfEachListedFileAndListsTheFailedOnes) {
  bool Opened = false;
  Main.SetFolderOpener([&](const QString&) { Opened = true; });
  Main.show();
  Add(Files.Plain("report.pdf", 3), "All Pages");
  AddGone();
  const QDir Out(Dir.filePath("out"));
  Main.edtFolder->setText(Out.path());
  ASSERT_TRUE(Out.mkpath("."));
  QFile Older(Out.filePath("report.epub"));
  ASSERT_TRUE(Older.open(QIODevice::WriteOnly));
  Older.close();

  std::vector<QString> Messages;
  ModalScript Script({[&](QWidget* Modal) {
    SaveScreenshot(*Modal, "epub_failed_files_message.png");
    apptest::NoteMessage(Messages)(Modal);
  }});
  Main.Button1Click();
  WaitForTaskEnd();
  EXPECT_EQ(Script.Unexpected(), 0);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_TRUE(Messages[0].contains("gone.pdf: no such file")) << Messages[0].toStdString();
  EXPECT_FALSE(Messages[0].contains("report.pdf")) << Messages[0].toStdString();
  // The older book keeps its name and its content.
  EXPECT_EQ(Out.entryList(QDir::Files), QStringList({"report.epub", "report_1.epub"}));
  EXPECT_EQ(QFileInfo(Out.filePath("report.epub")).size(), 0);
  QFile Book(Out.filePath("report_1.epub"));
  ASSERT_TRUE(Book.open(QIODevice::ReadOnly));
  // A ZIP archive whose first entry is the media type, where readers look.
  EXPECT_EQ(Book.read(38).mid(30), "mimetype");
  EXPECT_FALSE(Opened);
}

TEST_F(MainWindow, FileColumnTakesGridWidthLess240) {
  Main.show();
  Main.ngPDF->resize(500, 200);
  EXPECT_EQ(Main.ngPDF->columnWidth(0), 260);
}

TEST_F(MainWindow, ScreenshotWithRows) {
  Main.show();
  Add(Files.Plain("annual report.pdf", 12), "All Pages");
  Add(Files.Plain("invoice-2024.pdf", 3), "2-3");
  Add(Files.Encrypted("contract.pdf", "secret"), "All Pages", "secret");
  Main.edtFolder->setText("/home/user/Documents/Docovia");
  Select(1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(QDir().mkpath(DOCOVIA_SCREENSHOT_DIR));
  const QString Png = QDir(DOCOVIA_SCREENSHOT_DIR).filePath("main_window.png");
  ASSERT_TRUE(Main.grab().save(Png));
  EXPECT_GT(QFileInfo(Png).size(), 1000);
}

}  // namespace
