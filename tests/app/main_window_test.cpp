/*
 * Drives the real main window through its actions, grid and dialogs, and checks the rows, the
 * document list, the output folder and the temporary folder afterwards. Modal windows block the
 * call that opens them, so each test first sets up a ModalScript whose steps answer them, then
 * triggers the action. Conversions go on after the triggering call returns, so tests run the event
 * loop until the window reports that it has stopped converting. Environment variables point the
 * home folder, the temporary folder and the office program into a folder of the test's own.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/about_window.h"
#include "app/animate_window.h"
#include "app/page_range_window.h"
#include "app/password_window.h"
#include "app/pdf_document.h"
#include "app/url_opener.h"
#include "platform/runtime/version.h"
#include "tests/app/app_fixtures.h"
#include "tests/app/window_test_support.h"

namespace {

// A failed ASSERT here leaves only this helper, so the calling test goes on without its picture.
void SaveScreenshot(QWidget& Window, const QString& Name) {
  ASSERT_TRUE(QDir().mkpath(DOCOVIA_SCREENSHOT_DIR));
  EXPECT_TRUE(Window.grab().save(QDir(DOCOVIA_SCREENSHOT_DIR).filePath(Name)));
}

using app::TfrmMain;
using app::TfrmPageRange;
using app::TfrmPassword;
using apptest::As;
using apptest::ModalScript;

// Holds one main window with its own settings file and folders for each test, plus helpers that
// add files through the dialogs and wait for a run to end.
class MainWindow : public ::testing::Test {
 protected:
  // "Add PDFs" with Path, the password (if one is asked) and a range text.
  void Add(const QString& Path, const QString& Range, const QString& Password = QString()) {
    // The page range step comes first because the password window can come up only after that
    // window has been given its file.
    std::vector<ModalScript::Step> steps{As<TfrmPageRange>([Path, Range](TfrmPageRange& Frm) {
      Frm.OpenChosenFile(Path);
      Frm.SetPDFRange(Range);
      Frm.accept();
    })};
    if (!Password.isEmpty())
      steps.push_back(As<TfrmPassword>([Password](TfrmPassword& P) {
        P.edtPassword->setText(Password);
        P.accept();
      }));
    ModalScript script(steps);
    Main.actAddPDFExecute();
    // The count proves that a password was asked for when one was given. The check below it proves
    // that no further window appeared, such as a password question for a plain file.
    EXPECT_EQ(script.StepsTaken(), steps.size());
    EXPECT_EQ(script.Unexpected(), 0);
  }

  // Lists "gone.pdf" and removes the file, so that its conversion fails.
  void AddGone() {
    // The file has to exist while it is added, because the page range window opens it; only then
    // can it be removed.
    const QString gone = Files.Write("gone.pdf", apptest::OneLinePdf("gone"));
    Add(gone, "All Pages");
    QFile::remove(gone);
  }

  // Puts an office program that works slowly, noting its process numbers in
  // Pids, where the window looks for one.
  void InstallSlowOffice(const std::filesystem::path& Pids) {
    QFile script(Dir.filePath("office"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray::fromStdString(apptest::SlowOffice(Pids)));
    // Closing writes out the script's text and ends write access, without which the system may
    // refuse to run it. The permissions set next make it executable.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // Hidden columns are included, so the password in column 3 is compared as well.
  QStringList Row(int R) const {
    QStringList cells;
    for (int c = 0; c < Main.ngPDF->columnCount(); ++c) cells << Main.ngPDF->item(R, c)->text();
    return cells;
  }

  void Select(int R) { Main.ngPDF->selectRow(R); }

  // Waits (with the event loop running) until the conversion has ended.
  void WaitForTaskEnd() {
    // Gives up after 600 waits of 50 ms, about 30 seconds. Each wait runs an event loop, so that
    // events from the conversion can reach the window.
    for (int i = 0; i < 600 && Main.Converting(); ++i) {
      QEventLoop loop;
      QTimer::singleShot(50, &loop, &QEventLoop::quit);
      loop.exec();
    }
    // A failure here returns from the helper only; the test itself carries on with its next check.
    ASSERT_FALSE(Main.Converting());
  }

  // Runs the event loop until Done answers true; false after a generous guard.
  static bool SpinUntil(const std::function<bool()>& Done) {
    // Allows 1200 waits of 50 ms, about a minute. The condition is asked once more at the end, so
    // a change during the last wait still counts.
    for (int i = 0; i < 1200 && !Done(); ++i) {
      QEventLoop loop;
      QTimer::singleShot(50, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return Done();
  }

  std::filesystem::path Tmp() const { return Dir.filePath("tmp").toStdString(); }

  apptest::PdfFolder Files;
  // Declared ahead of the variables and the window below, whose initialisers all take paths from
  // it.
  QTemporaryDir Dir;
  // Showing the window makes the default output folder under HOME.
  apptest::ScopedEnv HomeEnv{"HOME", Dir.path()};
  // The runs' temporary files land where the tests can see them, and the
  // word processor is whatever a test writes as "office".
  bool TmpMade = QDir().mkpath(Dir.filePath("tmp"));
  apptest::ScopedEnv TmpEnv{"TMPDIR", Dir.filePath("tmp")};
  apptest::ScopedEnv OfficeEnv{"DOCOVIA_SOFFICE", Dir.filePath("office")};
  // Members are built in the order they are declared, so the window comes last and starts with the
  // folder and the variables in place. They are destroyed in reverse, so it also goes before them;
  // keep it last.
  TfrmMain Main{Dir.filePath("Setting.xml")};
};

TEST_F(MainWindow, AddPDFsFillsRowAndDocument) {
  const QString six = Files.Plain("six.pdf", 6), locked = Files.Encrypted("locked.pdf", "secret");
  Add(six, "2-5");
  Add(locked, "All Pages", "secret");
  ASSERT_EQ(Main.ngPDF->rowCount(), 2);
  // The columns are the path, the page count, the range text and the password.
  EXPECT_EQ(Row(0), QStringList({six, "6", "2-5", ""}));
  EXPECT_EQ(Row(1), QStringList({locked, "1", "All Pages", "secret"}));
  EXPECT_TRUE(Main.ngPDF->isColumnHidden(3));
  ASSERT_EQ(Main.PDFDocuments().size(), 2u);
  // Page numbers count from 1 and include both ends, so "2-5" is stored as 2 and 5. "All Pages"
  // ends at the page count, which is 1 for the locked file.
  EXPECT_EQ(Main.PDFDocuments()[0]->StartPageIndex(), 2);
  EXPECT_EQ(Main.PDFDocuments()[0]->StopPageIndex(), 5);
  EXPECT_EQ(Main.PDFDocuments()[1]->StopPageIndex(), 1);
  EXPECT_EQ(Main.PDFDocuments()[1]->Password(), u"secret");
}

TEST_F(MainWindow, CancelledAddLeavesListAlone) {
  ModalScript script({[](QWidget* Modal) { static_cast<QDialog*>(Modal)->reject(); }});
  Main.actAddPDFExecute();
  EXPECT_EQ(Main.ngPDF->rowCount(), 0);
  EXPECT_TRUE(Main.PDFDocuments().empty());
}

TEST_F(MainWindow, EditChangesTheSelectedRowInPlaceAndKeepsItsPassword) {
  const QString six = Files.Plain("six.pdf", 6), locked = Files.Encrypted("locked.pdf", "secret");
  Add(six, "All Pages");
  Add(locked, "All Pages", "secret");
  // Kept to compare addresses later: an edit has to change this same document object, not put a
  // new one in its place.
  const app::TPDFDocument* second = Main.PDFDocuments()[1].get();

  Select(1);
  QString shownFile;
  {
    // No password window: the row's password opens the file.
    ModalScript script({As<TfrmPageRange>([&](TfrmPageRange& Frm) {
      // Noted inside the step, while the dialog is there to be asked, and checked after it has
      // closed.
      shownFile = Frm.PDFFilename();
      Frm.accept();
    })});
    Main.ngPDFDblClick();
    EXPECT_EQ(script.Unexpected(), 0);
  }
  EXPECT_EQ(shownFile, locked);
  EXPECT_EQ(Row(1), QStringList({locked, "1", "All Pages", "secret"}));
  EXPECT_EQ(Main.PDFDocuments()[1].get(), second);
  EXPECT_EQ(second->Password(), u"secret");

  Select(0);
  {
    ModalScript script({As<TfrmPageRange>([](TfrmPageRange& Frm) {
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
    // Opens the same dialog as the double-click above, this time on row 0, and changes the range
    // from all six pages to 3-4.
    Main.actEditExecute();
  }
  EXPECT_EQ(Row(0), QStringList({six, "6", "3-4", ""}));
  EXPECT_EQ(Main.PDFDocuments()[0]->StartPageIndex(), 3);
  EXPECT_EQ(Main.PDFDocuments()[0]->StopPageIndex(), 4);
  EXPECT_EQ(Main.ngPDF->rowCount(), 2);
}

// Add is enabled throughout. Clear and Convert need at least one row, while Edit and Remove need a
// selected one.
TEST_F(MainWindow, ActionsFollowRowsAndSelection) {
  // The order of the flags is Add, Edit, Remove, Clear, Convert; the expected lists below depend
  // on it.
  auto enabled = [this] {
    return std::vector<bool>{Main.actAddPDF->isEnabled(), Main.actEdit->isEnabled(), Main.actRemove->isEnabled(),
                             Main.actClear->isEnabled(), Main.actConvert->isEnabled()};
  };
  using V = std::vector<bool>;
  EXPECT_EQ(enabled(), V({true, false, false, false, false}));
  {
    // Double-click with no row selected opens nothing.
    ModalScript script({});
    Main.ngPDFDblClick();
    EXPECT_EQ(script.Unexpected(), 0);
  }

  const QString six = Files.Plain("six.pdf", 6);
  Add(six, "All Pages");
  Add(Files.Plain("two.pdf", 2), "All Pages");
  // Adding files selects no row, so Edit and Remove are still disabled with two files listed.
  EXPECT_EQ(enabled(), V({true, false, false, true, true}));
  Select(0);
  EXPECT_EQ(enabled(), V({true, true, true, true, true}));

  // A disabled QAction ignores trigger(), so this and the Clear below also depend on the enabled
  // states just checked.
  Main.actRemove->trigger();
  ASSERT_EQ(Main.ngPDF->rowCount(), 1);
  ASSERT_EQ(Main.PDFDocuments().size(), 1u);
  // With two.pdf left, the document list has dropped the same entry as the grid, not merely the
  // same number of entries.
  EXPECT_EQ(Main.PDFDocuments()[0]->Filename(), Files.Path("two.pdf").toStdU16String());

  Main.actClear->trigger();
  EXPECT_EQ(Main.ngPDF->rowCount(), 0);
  EXPECT_TRUE(Main.PDFDocuments().empty());
  EXPECT_EQ(enabled(), V({true, false, false, false, false}));

  Add(six, "All Pages");
  EXPECT_EQ(Main.PDFDocuments().size(), 1u);
}

TEST_F(MainWindow, PrevAndNextMoveTheSelectionAndDeleteRemovesTheRow) {
  Main.show();
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) Add(Files.Plain(name, 1), "All Pages");
  // Three rows are listed but none is selected, so there is no place to move from.
  EXPECT_FALSE(Main.actPrevPdf->isEnabled());
  EXPECT_FALSE(Main.actNextPdf->isEnabled());
  Select(1);
  // Starting at row 1, the walk goes to 2, stays at 2, then 1, 0, stays at 0, and ends at 1. At
  // either end the action stays enabled and the selection does not wrap round.
  const struct {
    QAction* Action;
    int Row;
  } steps[] = {{Main.actNextPdf, 2}, {Main.actNextPdf, 2}, {Main.actPrevPdf, 1},
               {Main.actPrevPdf, 0}, {Main.actPrevPdf, 0}, {Main.actNextPdf, 1}};
  for (const auto& step : steps) {
    ASSERT_TRUE(step.Action->isEnabled());
    step.Action->trigger();
    const QModelIndexList rows = Main.ngPDF->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), step.Row);
  }
  QCoreApplication::processEvents();
  SaveScreenshot(Main, "main_window_next.png");

  QKeyEvent deleteKey(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // sendEvent handles the key before it returns, so the row count can be checked at once and the
  // event can live on the stack.
  QCoreApplication::sendEvent(Main.ngPDF, &deleteKey);
  ASSERT_EQ(Main.ngPDF->rowCount(), 2);
  ASSERT_EQ(Main.PDFDocuments().size(), 2u);
  // The walk ended on row 1, b.pdf. Its removal moves c.pdf up to index 1, which tells it apart
  // from a removal of the first or last row.
  EXPECT_EQ(Main.PDFDocuments()[1]->Filename(), Files.Path("c.pdf").toStdU16String());
  // With no row selected the key removes nothing.
  Main.ngPDF->clearSelection();
  QCoreApplication::sendEvent(Main.ngPDF, &deleteKey);
  EXPECT_EQ(Main.ngPDF->rowCount(), 2);
}

TEST_F(MainWindow, SoftwareMenuOpensAPageOfEachOtherProduct) {
  // Stays null if no menu has this title; the ASSERT below then ends the test before the pointer
  // is used.
  QMenu* software = nullptr;
  for (QAction* menu : Main.menuBar()->actions())
    if (menu->text() == "Software") software = menu->menu();
  ASSERT_NE(software, nullptr);
  QStringList pages;
  for (QAction* entry : software->actions()) {
    EXPECT_FALSE(entry->text().isEmpty());
    pages << entry->data().toString();
    EXPECT_TRUE(pages.back().startsWith(app::kMakerWebSite)) << pages.back().toStdString();
  }
  EXPECT_GE(pages.size(), 2);
  // Removing duplicates must not shorten the list: equal counts mean that each entry leads to a
  // page of its own.
  pages.removeDuplicates();
  EXPECT_EQ(pages.size(), software->actions().size());
  Main.show();
  // popup() returns at once, unlike exec(), so the test can let the menu be drawn and take its
  // picture.
  software->popup(Main.mapToGlobal(QPoint(100, 20)));
  QCoreApplication::processEvents();
  SaveScreenshot(*software, "software_menu.png");
  software->close();
}

TEST_F(MainWindow, AboutShowsTheProgramAndItsMakerAndClosesWithClose) {
  Main.show();
  // These are filled inside the modal step and checked after About1Click has returned, when the
  // dialog has been closed.
  QStringList texts;
  QString mailLink;
  bool closeIsDefault = false;
  ModalScript script({As<app::TfrmAbout>([&](app::TfrmAbout& Frm) {
    EXPECT_EQ(Frm.windowTitle(), "About");
    EXPECT_EQ(Frm.size(), QSize(338, 183));
    for (QLabel* label : Frm.findChildren<QLabel*>()) {
      texts << label->text();
      if (label->text().contains("mailto:")) mailLink = label->text();
    }
    SaveScreenshot(Frm, "about_window.png");
    for (QPushButton* button : Frm.findChildren<QPushButton*>()) {
      if (button->text() != "Close") continue;
      // Read before the click, because the click closes the dialog.
      closeIsDefault = button->isDefault();
      button->click();
    }
  })});
  Main.About1Click();
  EXPECT_EQ(script.StepsTaken(), 1u);
  EXPECT_EQ(script.Unexpected(), 0);
  EXPECT_TRUE(texts.contains("Docovia")) << texts.join("|").toStdString();
  // On a string list contains() looks for a whole entry, so the label has to be exactly this text.
  // For the mail link below it looks for a part of the string.
  EXPECT_TRUE(texts.contains(QString("Version ") + platform::kVersion)) << texts.join("|").toStdString();
  EXPECT_TRUE(mailLink.contains(QString("mailto:") + app::kMakerMail)) << mailLink.toStdString();
  EXPECT_TRUE(closeIsDefault);
}

TEST_F(MainWindow, ConvertShowsWaitWindowThenOpensTheOutputFolder) {
  const QString out = Dir.filePath("out/sub");
  QStringList opened;
  // Replaces the opener with one that only records the folder, so the test can count the calls and
  // starts no file manager.
  Main.SetFolderOpener([&](const QString& Folder) { opened << Folder; });
  Main.show();
  Add(Files.Write("a.pdf", apptest::OneLinePdf("Hello")), "All Pages");
  // Neither "out" nor "sub" exists yet; the run has to make both.
  Main.edtFolder->setText(out);
  Main.cmbFormat->setCurrentIndex(0);

  Main.actConvert->trigger();
  // The wait window is there as soon as trigger() returns, while the conversion is still going on.
  ASSERT_NE(Main.WaitWindow(), nullptr);
  EXPECT_EQ(Main.WaitWindow()->ImageAnimate->TargetFormat(), "RTF");
  EXPECT_TRUE(Main.WaitWindow()->isVisible());
  EXPECT_TRUE(Main.WaitWindow()->isEnabled());
  // The main controls are locked during the run, but the wait window stays enabled so that its
  // Cancel button can be used.
  EXPECT_FALSE(Main.centralWidget()->isEnabled());
  WaitForTaskEnd();
  EXPECT_EQ(Main.WaitWindow(), nullptr);
  EXPECT_TRUE(Main.centralWidget()->isEnabled());
  EXPECT_TRUE(QFileInfo(QDir(out).filePath("a.rtf")).isFile());
  EXPECT_EQ(opened, QStringList{out});

  // A second run starts anew and does not overwrite the first output.
  Main.actConvert->trigger();
  WaitForTaskEnd();
  // a.rtf is taken by the first run, so the second output gets the first counter, "_1".
  EXPECT_TRUE(QFileInfo(QDir(out).filePath("a_1.rtf")).isFile());
  EXPECT_EQ(opened.size(), 2);
}

TEST_F(MainWindow, CancelRequestStopsBeforeTheNextDocumentAndOpensNothing) {
  bool opened = false;
  Main.SetFolderOpener([&](const QString&) { opened = true; });
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) Add(Files.Write(name, apptest::OneLinePdf(name)), "All Pages");
  Main.edtFolder->setText(Dir.filePath("out"));
  Main.actConvert->trigger();
  QEvent request(app::kCancelConversionEvent);
  // The request is delivered directly and before any event loop has run, so it reaches the window
  // early in the run.
  QCoreApplication::sendEvent(&Main, &request);
  WaitForTaskEnd();
  EXPECT_FALSE(opened);
  // Only the last file is checked: a.pdf may already be in work when the request arrives, so its
  // output proves nothing either way.
  EXPECT_FALSE(QFileInfo(QDir(Dir.filePath("out")).filePath("c.rtf")).exists());
}

TEST_F(MainWindow, RunEndingWhileTheCancelQuestionIsOpenClosesBoth) {
  QStringList opened;
  Main.SetFolderOpener([&](const QString& Folder) { opened << Folder; });
  Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
  Main.edtFolder->setText(Dir.filePath("out"));
  Main.actConvert->trigger();
  {
    // The question is left unanswered until the run's end takes it away.
    ModalScript script({[](QWidget*) {}});
    // The click opens the question and returns only when that has closed. The step gives no
    // answer, so the end of the run is what closes it, and the wait window is gone by then too.
    Main.WaitWindow()->btnCancel->click();
    EXPECT_EQ(Main.WaitWindow(), nullptr);
  }
  WaitForTaskEnd();
  // An unanswered question is not a cancellation: the run counts as finished and its folder is
  // opened.
  EXPECT_EQ(opened, QStringList{Dir.filePath("out")});
}

TEST_F(MainWindow, FailedFilesAreListedInOneMessageAndOnlyAConvertedOneOpensTheFolder) {
  enum class Fault { Missing, Damaged, NoOffice };
  const struct {
    Fault Kind;
    int Format;
    const char* Reason;
    // True when a.pdf was converted. It decides both whether the folder opens and whether a.pdf is
    // absent from the message.
    bool Opened;
  } cases[] = {
      // a.pdf is converted, b.pdf fails.
      {Fault::Missing, 0, "b.pdf: no such file", true},
      {Fault::Damaged, 0, "b.pdf: not a readable PDF file", true},
      // Neither is converted: the message says why and no folder opens.
      {Fault::NoOffice, 1, "b.pdf: the office program", false},
  };
  for (const auto& c : cases) {
    // The window is shared by the cases, so the rows of the previous case are removed first.
    Main.actClearExecute();
    const QString b = Files.Write("b.pdf", apptest::OneLinePdf("b"));
    Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
    Add(b, "All Pages");
    // The fault is made after the file has been added, since a missing or damaged file could not
    // pass the page range window. For NoOffice nothing is done here: this test writes no "office"
    // program, so format 1 fails for both files.
    if (c.Kind == Fault::Missing) QFile::remove(b);
    if (c.Kind == Fault::Damaged) Files.Write("b.pdf", "this is no PDF file");
    Main.edtFolder->setText(Dir.filePath("out"));
    Main.cmbFormat->setCurrentIndex(c.Format);
    bool opened = false;
    // Set anew for each case, because the previous opener refers to a variable of a round that has
    // ended.
    Main.SetFolderOpener([&](const QString&) { opened = true; });
    std::vector<QString> messages;
    ModalScript script({[&](QWidget* Modal) {
      if (c.Kind == Fault::NoOffice) SaveScreenshot(*Modal, "failed_files_message.png");
      apptest::NoteMessage(messages)(Modal);
    }});
    Main.actConvert->trigger();
    // The message step is answered while the event loop runs in here, so the texts are complete
    // afterwards.
    WaitForTaskEnd();
    EXPECT_EQ(script.Unexpected(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(c.Reason)) << messages[0].toStdString();
    // Each failed file is named, so a.pdf appears just in the case where it was not converted
    // either.
    EXPECT_EQ(messages[0].contains("a.pdf"), !c.Opened) << messages[0].toStdString();
    EXPECT_EQ(opened, c.Opened);
  }
}

TEST_F(MainWindow, CancelDuringTheOfficeStepStopsItAndKeepsOnlyFinishedDocuments) {
  const std::filesystem::path pids = Dir.filePath("pids").toStdString();
  // An ASSERT inside the helper would end only the helper; this macro ends the test if the program
  // could not be installed.
  ASSERT_NO_FATAL_FAILURE(InstallSlowOffice(pids));
  bool opened = false;
  Main.SetFolderOpener([&](const QString&) { opened = true; });
  Main.show();
  Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
  Add(Files.Write("b.pdf", apptest::OneLinePdf("b")), "All Pages");
  const QString out = Dir.filePath("out");
  Main.edtFolder->setText(out);
  // A DOC: the office program saves it from our own DOCX.
  Main.cmbFormat->setCurrentIndex(1);
  Main.actConvert->trigger();
  // The office program has written a.doc whole and b.doc in part.
  ASSERT_TRUE(SpinUntil([&] { return apptest::OfficeStarted(Tmp()); }));
  ASSERT_NE(Main.WaitWindow(), nullptr);
  EXPECT_EQ(Main.WaitWindow()->ImageAnimate->TargetFormat(), "DOC");
  SaveScreenshot(*Main.WaitWindow(), "wait_window_doc.png");

  // Only the question comes up: a cancelled document is no failure.
  ModalScript answer({[](QWidget* Modal) { qobject_cast<QMessageBox*>(Modal)->button(QMessageBox::Yes)->click(); }});
  Main.WaitWindow()->btnCancel->click();
  WaitForTaskEnd();
  EXPECT_EQ(answer.Unexpected(), 0);
  // a.doc was complete when the run stopped and is kept; the partly written b.doc must not reach
  // the output folder.
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"a.doc"});
  EXPECT_FALSE(opened);
  // The program noted one number for each process it started. Each of them has to be gone, not
  // just the one launched first.
  std::ifstream numbers(pids);
  for (int pid; numbers >> pid;) EXPECT_TRUE(apptest::ProcessGone(pid)) << pid;
  EXPECT_TRUE(QDir(Dir.filePath("tmp")).isEmpty());

  // The ePub command that follows is not taken for cancelled.
  EXPECT_TRUE(Main.IsConvertCanceled());
  // The flag stays up after a cancelled run and is lowered when the next run starts, which is why
  // it is already false on the next line.
  Main.Button1Click();
  EXPECT_FALSE(Main.IsConvertCanceled());
  WaitForTaskEnd();
  EXPECT_FALSE(Main.IsConvertCanceled());
  // entryList sorts by name. The earlier a.doc is still there and both books have been added
  // beside it.
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"a.doc", "a.epub", "b.epub"}));
}

TEST_F(MainWindow, ClosingDuringARunWithAFailedFileStopsItAtOnceAndLeavesNothing) {
  const std::filesystem::path pids = Dir.filePath("pids").toStdString();
  ASSERT_NO_FATAL_FAILURE(InstallSlowOffice(pids));
  Main.show();
  Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
  // Gives the run a failed file, which would bring up the message if the window were not closing.
  AddGone();
  Main.edtFolder->setText(Dir.filePath("out"));
  // A DOC, for which the office program runs.
  Main.cmbFormat->setCurrentIndex(1);
  Main.actConvert->trigger();
  ASSERT_TRUE(SpinUntil([&] { return apptest::OfficeStarted(Tmp()); }));

  // A closing program lists no failed file: nobody may be there to answer.
  ModalScript none({});
  // close() returns only after the run has ended: the checks that follow do not run the event loop
  // in between.
  EXPECT_TRUE(Main.close());
  EXPECT_EQ(none.Unexpected(), 0);
  EXPECT_FALSE(Main.Converting());
  EXPECT_EQ(Main.WaitWindow(), nullptr);
  std::ifstream numbers(pids);
  int count = 0;
  for (int pid; numbers >> pid; ++count) EXPECT_TRUE(apptest::ProcessGone(pid)) << pid;
  // Without this count an empty number file would let the loop above pass with nothing checked.
  EXPECT_EQ(count, 2);
  // Looks for processes by the temporary folder's path, which also finds one that did not note its
  // number.
  EXPECT_EQ(apptest::ProcessesMentioning(Tmp().string()), std::vector<std::string>{});
  EXPECT_TRUE(QDir(Dir.filePath("tmp")).isEmpty());
  // The output folder did not exist before the run, so a run that produces nothing must not leave
  // an empty one behind.
  EXPECT_FALSE(QFileInfo::exists(Dir.filePath("out")));
}

TEST_F(MainWindow, ClosingWhileTheFailedFilesAreListedDismissesTheListAndOpensNothing) {
  bool opened = false;
  Main.SetFolderOpener([&](const QString&) { opened = true; });
  Main.show();
  Add(Files.Write("a.pdf", apptest::OneLinePdf("a")), "All Pages");
  AddGone();
  Main.edtFolder->setText(Dir.filePath("out"));
  bool dismissed = false;
  // The list is closed under the user's eyes, as an interrupt does.
  ModalScript script({[&](QWidget* Modal) {
    // The main window is closed from inside the step, while the message is still open; the message
    // must have disappeared by the time close() returns.
    EXPECT_TRUE(Main.close());
    dismissed = !Modal->isVisible();
  }});
  Main.actConvert->trigger();
  // Both conditions are needed: the step shows that the message came up, and the end of converting
  // shows that the run has wound up after it.
  ASSERT_TRUE(SpinUntil([&] { return script.StepsTaken() == 1 && !Main.Converting(); }));
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(script.Unexpected(), 0);
  EXPECT_FALSE(opened);
  // Closing at this point loses no work: the file converted before the list appeared stays.
  EXPECT_TRUE(QFileInfo(QDir(Dir.filePath("out")).filePath("a.rtf")).isFile());
}

// The ePub command stopped by the wait window's Cancel or by closing the
// window, while the first of two books is being written: the cancel flag is
// up, neither book is left, whole or in part, and no file is listed as
// failed.
TEST_F(MainWindow, EpubCommandStopsMidwayOnCancelAndOnClose) {
  enum class Stop { Cancel, Close };
  Main.show();
  // A thousand pages keep the first book in work long enough to be interrupted, so the second is
  // not yet begun.
  Add(Files.Plain("long.pdf", 1000), "All Pages");
  Add(Files.Write("short.pdf", apptest::OneLinePdf("short")), "All Pages");
  const QDir out(Dir.filePath("out"));
  Main.edtFolder->setText(out.path());
  // Both ways use the same window, and Cancel goes first because Close ends with the window
  // closed. The second round also shows that the flag left up by the first is lowered at the
  // start.
  for (const Stop how : {Stop::Cancel, Stop::Close}) {
    SCOPED_TRACE(how == Stop::Cancel ? "cancel" : "close");
    Main.Button1Click();
    ASSERT_TRUE(Main.Converting());
    ASSERT_NE(Main.WaitWindow(), nullptr);
    EXPECT_EQ(Main.WaitWindow()->ImageAnimate->TargetFormat(), "EPUB");
    EXPECT_FALSE(Main.IsConvertCanceled());
    // A few chapters of the long book are written, into a file of the
    // temporary folder that has no name.
    const auto chapters = [&] {
      // The task opens and closes files meanwhile.
      std::error_code ec;
      // On Linux each entry here is a link to a file this process has open. A file without a name
      // still shows the path of its folder, so it can be found this way although no folder listing
      // has it.
      for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code link;
        // A descriptor may be closed between listing and reading it; the error is then kept in
        // "link" and the entry is skipped.
        const std::string target = std::filesystem::read_symlink(it->path(), link).string();
        // The error is tested again after the size: on failure file_size returns the largest
        // possible number, which would otherwise pass as more than 2000 bytes.
        if (!link && target.starts_with(Tmp().string()) && std::filesystem::file_size(it->path(), link) > 2000 && !link)
          return true;
      }
      return false;
    };
    ASSERT_TRUE(SpinUntil(chapters));
    if (how == Stop::Cancel) SaveScreenshot(*Main.WaitWindow(), "wait_window_epub.png");
    ModalScript answer({[](QWidget* Modal) { qobject_cast<QMessageBox*>(Modal)->button(QMessageBox::Yes)->click(); }});
    if (how == Stop::Cancel) {
      Main.WaitWindow()->btnCancel->click();
      WaitForTaskEnd();
      EXPECT_EQ(answer.StepsTaken(), 1u);
    } else {
      // No wait follows, since close() itself has to stop the run before it returns.
      EXPECT_TRUE(Main.close());
      EXPECT_FALSE(Main.Converting());
    }
    EXPECT_EQ(answer.Unexpected(), 0);
    EXPECT_TRUE(Main.IsConvertCanceled());
    EXPECT_EQ(Main.WaitWindow(), nullptr);
    // The folder was made for this run, so it goes as well once both books are dropped. Any names
    // left in it are printed on failure.
    EXPECT_FALSE(out.exists()) << out.entryList().join(", ").toStdString();
    EXPECT_TRUE(QDir(Dir.filePath("tmp")).isEmpty());
  }
}

// The ePub command, which no control offers: a book of each listed file in
// the output folder, under a free name, and one message for the files that
// gave none.
TEST_F(MainWindow, EpubCommandMakesABookOfEachListedFileAndListsTheFailedOnes) {
  bool opened = false;
  Main.SetFolderOpener([&](const QString&) { opened = true; });
  Main.show();
  Add(Files.Plain("report.pdf", 3), "All Pages");
  AddGone();
  const QDir out(Dir.filePath("out"));
  Main.edtFolder->setText(out.path());
  ASSERT_TRUE(out.mkpath("."));
  // An empty file takes the name report.epub, so the new book has to move on to report_1.epub. Its
  // size of 0 later shows that it was not written to.
  QFile older(out.filePath("report.epub"));
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.close();

  std::vector<QString> messages;
  ModalScript script({[&](QWidget* Modal) {
    SaveScreenshot(*Modal, "epub_failed_files_message.png");
    apptest::NoteMessage(messages)(Modal);
  }});
  Main.Button1Click();
  WaitForTaskEnd();
  EXPECT_EQ(script.Unexpected(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains("gone.pdf: no such file")) << messages[0].toStdString();
  EXPECT_FALSE(messages[0].contains("report.pdf")) << messages[0].toStdString();
  // The older book keeps its name and its content.
  EXPECT_EQ(out.entryList(QDir::Files), QStringList({"report.epub", "report_1.epub"}));
  EXPECT_EQ(QFileInfo(out.filePath("report.epub")).size(), 0);
  // A ZIP entry begins with 30 fixed bytes followed by its name. Reading 38 bytes and skipping 30
  // therefore leaves the eight letters of "mimetype".
  QFile book(out.filePath("report_1.epub"));
  ASSERT_TRUE(book.open(QIODevice::ReadOnly));
  // A ZIP archive whose first entry is the media type, where readers look.
  EXPECT_EQ(book.read(38).mid(30), "mimetype");
  // One book was made, yet no folder is opened; the Convert action differs here and opens it after
  // a partial success.
  EXPECT_FALSE(opened);
}

TEST_F(MainWindow, FileColumnTakesGridWidthLess240) {
  Main.show();
  // 500 wide less 240 leaves 260 for the file column.
  Main.ngPDF->resize(500, 200);
  EXPECT_EQ(Main.ngPDF->columnWidth(0), 260);
}

TEST_F(MainWindow, ScreenshotWithRows) {
  Main.show();
  Add(Files.Plain("annual report.pdf", 12), "All Pages");
  Add(Files.Plain("invoice-2024.pdf", 3), "2-3");
  Add(Files.Encrypted("contract.pdf", "secret"), "All Pages", "secret");
  // Only shown in the picture: no conversion is started, so this folder is not made.
  Main.edtFolder->setText("/home/user/Documents/Docovia");
  Select(1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(QDir().mkpath(DOCOVIA_SCREENSHOT_DIR));
  const QString png = QDir(DOCOVIA_SCREENSHOT_DIR).filePath("main_window.png");
  ASSERT_TRUE(Main.grab().save(png));
  // A saved image could still be next to empty; the size is a rough check that something was
  // drawn.
  EXPECT_GT(QFileInfo(png).size(), 1000);
}

}  // namespace
