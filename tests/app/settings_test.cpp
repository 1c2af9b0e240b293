/*
 * Checks how the main window and the settings functions store the output folder and format. The
 * fixture points HOME and XDG_CONFIG_HOME into a temporary folder, so that paths worked out from
 * them land there. Some tests open a window on the settings file, others write the XML by hand and
 * look at what is read or kept.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "tests/app/window_test_support.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  // Home comes first because the members below take their paths from it; they are also destroyed
  // before it, so the variables are put back before the folder is removed.
  QTemporaryDir Home;
  // The documents folder follows HOME when no user-dirs file says otherwise.
  apptest::ScopedEnv HomeEnv{"HOME", Home.path()};
  apptest::ScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.filePath("config")};
  QString File = Home.filePath("program/Setting.xml");
};

TEST_F(Settings, FirstStartTakesDocumentsFolderAndFirstFormat) {
  app::TfrmMain main(File);
  main.show();
  EXPECT_EQ(main.edtFolder->text(), Home.filePath("Documents/Docovia"));
  EXPECT_TRUE(QFileInfo(Home.filePath("Documents/Docovia")).isDir());
  EXPECT_EQ(main.cmbFormat->currentIndex(), 0);
}

TEST_F(Settings, FolderAndFormatComeBackAfterRestart) {
  // 0 comes second, when the file already holds 2, so a first format that was not saved would
  // show.
  for (const int format : {2, 0}) {
    {
      app::TfrmMain main(File);
      main.show();
      main.edtFolder->setText("/srv/out/\xC3\xA9t\xC3\xA9 & <co>");
      main.cmbFormat->setCurrentIndex(format);
    }
    app::TfrmMain again(File);
    again.show();
    EXPECT_EQ(again.edtFolder->text(), QString::fromUtf8("/srv/out/\xC3\xA9t\xC3\xA9 & <co>"));
    EXPECT_EQ(again.cmbFormat->currentIndex(), format);
  }
}

TEST_F(Settings, SavingKeepsWhatElseTheFileHolds) {
  QDir().mkpath(QFileInfo(File).absolutePath());
  QFile out(File);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(
      "<profile><Other a=\"1\"/><Setting><OutputFolder>/old</OutputFolder><Extra>x</Extra>"
      "<OutFormat>1</OutFormat></Setting></profile>");
  out.close();
  ASSERT_TRUE(app::WriteSettings(File, {"/new", 2}));
  app::TSettings read;
  ASSERT_TRUE(app::ReadSettings(File, read));
  EXPECT_EQ(read.OutputFolder, "/new");
  EXPECT_EQ(read.OutFormat, 2);
  QFile in(File);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray text = in.readAll();
  EXPECT_TRUE(text.contains("<Other a=\"1\""));
  EXPECT_TRUE(text.contains("<Extra>x</Extra>"));
  // One element means the old folder was replaced, not left beside the new one.
  EXPECT_EQ(text.count("<OutputFolder>"), 1);
}

TEST_F(Settings, StoredFormatThatIsMissingOrUnknown) {
  struct Case {
    const char* Setting;
    int Shown;
  };
  // 7 is no known format and "two" is no number, so both fall back to 0; the last case shows that
  // a valid 1 is taken.
  for (const Case& c : {Case{"<OutputFolder>/o</OutputFolder>", 0}, Case{"<OutFormat>7</OutFormat>", 0},
                        Case{"<OutFormat>two</OutFormat>", 0}, Case{"<OutFormat>1</OutFormat>", 1}}) {
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile out(File);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("<profile><Setting>") + c.Setting + "</Setting></profile>");
    out.close();
    app::TfrmMain main(File);
    main.show();
    EXPECT_EQ(main.cmbFormat->currentIndex(), c.Shown) << c.Setting;
  }
}

TEST_F(Settings, FileLivesInProgramFolderOnlyWhenItIsWritable) {
  EXPECT_EQ(app::SettingsFilePath(Home.path()), Home.filePath("Setting.xml"));
  EXPECT_EQ(app::SettingsFilePath(Home.filePath("no-such-folder")), Home.filePath("config/Docovia/Setting.xml"));
  // ConfigEnv still restores the variable at the end, whatever the test does to it.
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(app::SettingsFilePath(Home.filePath("no-such-folder")), Home.filePath(".config/Docovia/Setting.xml"));
}

}  // namespace
