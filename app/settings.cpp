/*
 * Loads and saves the user's settings as a small XML document and picks the paths the program
 * starts with. Reading takes two values from the setting element under the root. Saving loads the
 * existing document first and changes just those two, so other elements survive. No state is held
 * between calls; the caller passes the file name to both.
 */
#include "app/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <pugixml.hpp>

namespace app {

namespace {

// Used just for a new document; an existing root is accepted under any name.
constexpr const char* kRoot = "profile";
constexpr const char* kSetting = "Setting";
constexpr const char* kOutputFolder = "OutputFolder";
constexpr const char* kOutFormat = "OutFormat";

// The format index of Text, -1 for anything but a plain decimal number.
int ParseFormatIndex(const char* Text) {
  // " 2 " gives 2, while "2x", an empty text or a number too big for int gives -1. A negative
  // number passes through unchanged, so callers must check the range.
  bool ok = false;
  const int value = QString::fromUtf8(Text).trimmed().toInt(&ok, 10);
  return ok ? value : -1;
}

void SetChildText(pugi::xml_node Parent, const char* Name, const QString& Text) {
  pugi::xml_node child = Parent.child(Name);
  if (!child) child = Parent.append_child(Name);
  child.text().set(Text.toUtf8().constData());
}

}  // namespace

bool ReadSettings(const QString& FileName, TSettings& Settings) {
  pugi::xml_document doc;
  if (!doc.load_file(QFile::encodeName(FileName).constData())) return false;
  const pugi::xml_node setting = doc.document_element().child(kSetting);
  if (!setting) return false;
  // A missing element yields a null handle, whose text reads as "". Settings stays untouched on
  // the false returns above.
  Settings.OutputFolder = QString::fromUtf8(setting.child(kOutputFolder).text().get());
  const pugi::xml_node format = setting.child(kOutFormat);
  Settings.OutFormat = format ? ParseFormatIndex(format.text().get()) : 0;
  return true;
}

bool WriteSettings(const QString& FileName, const TSettings& Settings) {
  const QByteArray path = QFile::encodeName(FileName);
  pugi::xml_document doc;
  // A damaged file is replaced rather than left to block every later save.
  if (!QFileInfo::exists(FileName) || !doc.load_file(path.constData()) || !doc.document_element()) {
    doc.reset();
    doc.append_child(kRoot);
  }
  pugi::xml_node root = doc.document_element();
  pugi::xml_node setting = root.child(kSetting);
  if (!setting) setting = root.append_child(kSetting);
  SetChildText(setting, kOutputFolder, Settings.OutputFolder);
  SetChildText(setting, kOutFormat, QString::number(Settings.OutFormat));
  // save_file creates no folders, so this comes first; if it fails, the save reports it.
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  return doc.save_file(path.constData(), "  ", pugi::format_indent, pugi::encoding_utf8);
}

QString SettingsFilePath(const QString& ProgramFolder) {
  const QFileInfo folder(ProgramFolder);
  if (folder.isDir() && folder.isWritable()) return QDir(ProgramFolder).filePath("Setting.xml");
  QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (configHome.isEmpty()) configHome = QDir::home().filePath(".config");
  return QDir(configHome).filePath("Docovia/Setting.xml");
}

QString GetDefaultOutputFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty()) {
    const QString folder = QDir(documents).filePath("Docovia");
    if (QDir().mkpath(folder)) return folder;
  }
  // Returned even when it cannot be created.
  const QString fallback = QDir::home().filePath("Docovia");
  QDir().mkpath(fallback);
  return fallback;
}

}  // namespace app
