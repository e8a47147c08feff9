#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include "formats/manager_settings.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("VornelManager");
  QApplication::setApplicationVersion(VORNEL_VERSION);

  QCommandLineParser parser;
  parser.setApplicationDescription("Vornel Manager: the project manager for Vornel processes.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption settingsOption("settings", "Use FILE as the manager settings file.", "FILE");
  parser.addOption(settingsOption);
  parser.addPositionalArgument("project", "A project file to open, as the file manager passes it.", "[PROJECT]");
  parser.process(app);

  std::optional<std::string> explicitPath;
  if (parser.isSet(settingsOption)) explicitPath = parser.value(settingsOption).toLocal8Bit().toStdString();
  const std::string settingsPath =
      vornel::ManagerSettingsPath(QCoreApplication::applicationDirPath().toLocal8Bit().toStdString(), explicitPath,
                                  vornel::SettingsEnvironment::FromProcess());

  // The user's configuration folder may not exist yet on a new account.
  if (!explicitPath) QDir().mkpath(QFileInfo(QString::fromLocal8Bit(settingsPath)).absolutePath());

  vornel::QtDialogs dialogs;
  vornel::MainForm form(dialogs, settingsPath);
  form.show();
  if (const QStringList args = parser.positionalArguments(); !args.isEmpty())
    form.OpenProjectFromCommandLine(QFileInfo(args.first()).absoluteFilePath().toLocal8Bit().toStdString());
  return QApplication::exec();
}
