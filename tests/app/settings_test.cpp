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
  QTemporaryDir Home;
  // The documents folder follows HOME when no user-dirs file says otherwise.
  apptest::ScopedEnv HomeEnv{"HOME", Home.path()};
  apptest::ScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.filePath("config")};
  QString File = Home.filePath("program/Setting.xml");
};

TEST_F(Settings, FirstStartTakesDocumentsFolderAndFirstFormat) {
  app::TfrmMain Main(File);
  Main.show();
  EXPECT_EQ(Main.edtFolder->text(), Home.filePath("Documents/Docovia"));
  EXPECT_TRUE(QFileInfo(Home.filePath("Documents/Docovia")).isDir());
  EXPECT_EQ(Main.cmbFormat->currentIndex(), 0);
}

TEST_F(Settings, FolderAndFormatComeBackAfterRestart) {
  for (const int Format : {2, 0}) {
    {
      app::TfrmMain Main(File);
      Main.show();
      Main.edtFolder->setText("/srv/out/\xC3\xA9t\xC3\xA9 & <co>");
      Main.cmbFormat->setCurrentIndex(Format);
    }
    app::TfrmMain Again(File);
    Again.show();
    EXPECT_EQ(Again.edtFolder->text(), QString::fromUtf8("/srv/out/\xC3\xA9t\xC3\xA9 & <co>"));
    EXPECT_EQ(Again.cmbFormat->currentIndex(), Format);
  }
}

TEST_F(Settings, SavingKeepsWhatElseTheFileHolds) {
  QDir().mkpath(QFileInfo(File).absolutePath());
  QFile Out(File);
  ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
  Out.write("<profile><Other a=\"1\"/><Setting><OutputFolder>/old</OutputFolder><Extra>x</Extra>"
            "<OutFormat>1</OutFormat></Setting></profile>");
  Out.close();
  ASSERT_TRUE(app::WriteSettings(File, {"/new", 2}));
  app::TSettings Read;
  ASSERT_TRUE(app::ReadSettings(File, Read));
  EXPECT_EQ(Read.OutputFolder, "/new");
  EXPECT_EQ(Read.OutFormat, 2);
  QFile In(File);
  ASSERT_TRUE(In.open(QIODevice::ReadOnly));
  const QByteArray Text = In.readAll();
  EXPECT_TRUE(Text.contains("<Other a=\"1\""));
  EXPECT_TRUE(Text.contains("<Extra>x</Extra>"));
  EXPECT_EQ(Text.count("<OutputFolder>"), 1);
}

TEST_F(Settings, StoredFormatThatIsMissingOrUnknown) {
  struct Case {
    const char* Setting;
    int Shown;
  };
  for (const Case& C : {Case{"<OutputFolder>/o</OutputFolder>", 0}, Case{"<OutFormat>7</OutFormat>", 0},
                        Case{"<OutFormat>two</OutFormat>", 0}, Case{"<OutFormat>1</OutFormat>", 1}}) {
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(QByteArray("<profile><Setting>") + C.Setting + "</Setting></profile>");
    Out.close();
    app::TfrmMain Main(File);
    Main.show();
    EXPECT_EQ(Main.cmbFormat->currentIndex(), C.Shown) << C.Setting;
  }
}

TEST_F(Settings, FileLivesInProgramFolderOnlyWhenItIsWritable) {
  EXPECT_EQ(app::SettingsFilePath(Home.path()), Home.filePath("Setting.xml"));
  EXPECT_EQ(app::SettingsFilePath(Home.filePath("no-such-folder")), Home.filePath("config/Docovia/Setting.xml"));
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(app::SettingsFilePath(Home.filePath("no-such-folder")), Home.filePath(".config/Docovia/Setting.xml"));
}

}  // namespace
