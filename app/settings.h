// The settings file "Setting.xml" and the folders the main window starts with.
#pragma once

#include <QString>

namespace app {

// What "Setting.xml" keeps between runs.
struct TSettings {
  QString OutputFolder;
  // Item index of the document format; -1 when the file names none.
  int OutFormat = -1;
};

// The settings of FileName, or nothing when the file is missing, unreadable or
// holds no "Setting" element. A missing "OutputFolder" reads as empty, a
// missing "OutFormat" as 0 and one that is no number as -1.
bool ReadSettings(const QString& FileName, TSettings& Settings);

// Stores Settings in FileName, keeping everything else the file holds; the
// folder of the file is created when missing. False when it cannot be saved.
bool WriteSettings(const QString& FileName, const TSettings& Settings);

// "Setting.xml" in ProgramFolder when that folder is writable, otherwise
// in $XDG_CONFIG_HOME/Docovia (~/.config/Docovia when the variable is unset).
QString SettingsFilePath(const QString& ProgramFolder);

// Documents/Docovia, created with its parents when missing; the home folder's
// "Docovia" when the documents folder is unknown or cannot be created.
QString GetDefaultOutputFolder();

}  // namespace app
