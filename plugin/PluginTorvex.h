#pragma once
// The plug-in object the host registers: identity, the command
// "DPUExport" and its binding of the host's interfaces to the export dialog.

#include "platform/app/QtTranslation.h"
#include "platform/app/RussianLocale.h"
#include "platform/pluginfw/PlugIn.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TPluginTorvex : public platform::TPlugIn {
 public:
  TPluginTorvex();
  ~TPluginTorvex() override;

  // The initialisation: puts the host's application object in place of the
  // library's own (kept to restore it on destruction), lets Qt's own texts
  // speak Russian and makes Russian the default locale when the host has not
  // done so, reads the version of the plug-in file, then runs the base's
  // initialisation.
  bool Initialize(platform::TPlugInManager* manager, platform::TApplicationObject* hostApplication,
                  const QString& fileName) override;
  bool AttachHost(platform::TPlugInManager* manager, platform::TApplicationObject* hostApplication,
                  const QString& fileName);

  // The command handler: opens the export dialog modally.
  void PluginTorvexCommands0Execute(platform::TPluginCommand* Sender);
  // The destroy event: restores the library's own application object,
  // removes the plug-in's translation of Qt's texts and puts the host's
  // default locale back.
  void JvPlugInDestroy(platform::TPlugIn* Sender);

  // The plug-in file's version as "major.minor.release.build"; empty when the
  // file has no version record.
  const QString& VersionText() const { return fVersionText; }

  // The command's descriptor for the host (windows-1251 bytes, CR LF).
  static QByteArray CommandDescriptor();
  // The settings file of an executable: its path with the extension of the
  // file name (from its last dot on) replaced by ".ini", or ".ini" appended
  // when the name has no dot.
  static QString SettingsFileFor(const QString& executablePath);

 private:
  QString fVersionText;
  platform::TApplicationObject* fSavedApplication = nullptr;
  bool fApplicationSwapped = false;
  // Installed only when the host's Qt texts are not Russian.
  std::unique_ptr<platform::TQtTranslation> fQtTranslation;
  // Set only when the host's default locale is not Russian.
  std::unique_ptr<platform::TRussianLocale> fRussianLocale;
};
