#include "app/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <pugixml.hpp>

namespace app {

namespace {

constexpr const char* kRoot = "profile";
constexpr const char* kSetting = "Setting";
constexpr const char* kOutputFolder = "OutputFolder";
constexpr const char* kOutFormat = "OutFormat";

// The format index of Text, -1 for anything but a plain decimal number.
int ParseFormatIndex(const char* Text) {
  bool Ok = false;
  const int Value = QString::fromUtf8(Text).trimmed().toInt(&Ok, 10);
  return Ok ? Value : -1;
}

void SetChildText(pugi::xml_node Parent, const char* Name, const QString& Text) {
  pugi::xml_node Child = Parent.child(Name);
  if (!Child) Child = Parent.append_child(Name);
  Child.text().set(Text.toUtf8().constData());
}

}  // namespace

bool ReadSettings(const QString& FileName, TSettings& Settings) {
  pugi::xml_document Doc;
  if (!Doc.load_file(QFile::encodeName(FileName).constData())) return false;
  const pugi::xml_node Setting = Doc.document_element().child(kSetting);
  if (!Setting) return false;
  Settings.OutputFolder = QString::fromUtf8(Setting.child(kOutputFolder).text().get());
  const pugi::xml_node Format = Setting.child(kOutFormat);
  Settings.OutFormat = Format ? ParseFormatIndex(Format.text().get()) : 0;
  return true;
}

bool WriteSettings(const QString& FileName, const TSettings& Settings) {
  const QByteArray Path = QFile::encodeName(FileName);
  pugi::xml_document Doc;
  // A damaged file is replaced rather than left to block every later save.
  if (!QFileInfo::exists(FileName) || !Doc.load_file(Path.constData()) || !Doc.document_element()) {
    Doc.reset();
    Doc.append_child(kRoot);
  }
  pugi::xml_node Root = Doc.document_element();
  pugi::xml_node Setting = Root.child(kSetting);
  if (!Setting) Setting = Root.append_child(kSetting);
  SetChildText(Setting, kOutputFolder, Settings.OutputFolder);
  SetChildText(Setting, kOutFormat, QString::number(Settings.OutFormat));
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  return Doc.save_file(Path.constData(), "  ", pugi::format_indent, pugi::encoding_utf8);
}

QString SettingsFilePath(const QString& ProgramFolder) {
  const QFileInfo Folder(ProgramFolder);
  if (Folder.isDir() && Folder.isWritable()) return QDir(ProgramFolder).filePath("Setting.xml");
  QString ConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (ConfigHome.isEmpty()) ConfigHome = QDir::home().filePath(".config");
  return QDir(ConfigHome).filePath("Docovia/Setting.xml");
}

QString GetDefaultOutputFolder() {
  const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!Documents.isEmpty()) {
    const QString Folder = QDir(Documents).filePath("Docovia");
    if (QDir().mkpath(Folder)) return Folder;
  }
  const QString Fallback = QDir::home().filePath("Docovia");
  QDir().mkpath(Fallback);
  return Fallback;
}

}  // namespace app
