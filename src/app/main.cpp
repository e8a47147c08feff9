#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "formats/manager_settings.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

namespace {

QString Arg(const char* text) { return QString::fromLocal8Bit(text); }

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName("vornel-manager");
  QCoreApplication::setApplicationVersion(VORNEL_VERSION);

  QCommandLineParser parser;
  parser.setApplicationDescription("Vornel Manager: the project manager for Vornel processes.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption settingsOption("settings", "Use FILE as the manager settings file.", "FILE");
  parser.addOption(settingsOption);
  parser.addPositionalArgument("FILE.project", "The project to open, as a recent project opens.", "[FILE.project]");

  // Answered before the application exists: --help and --version need no display.
  for (int i = 1; i < argc; ++i) {
    const QString arg = Arg(argv[i]);
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all") {
      std::fputs(qPrintable(parser.helpText().replace("<executable_name>", "vornel-manager")), stdout);
      return 0;
    }
    if (arg == "-v" || arg == "--version") {
      std::printf("vornel-manager %s\n", VORNEL_VERSION);
      return 0;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("VornelManager");
  parser.process(app);
  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1) {
    std::fputs("vornel-manager: at most one project file may be given\n", stderr);
    return 2;
  }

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
  if (!positional.isEmpty()) {
    form.OpenFromCommandLine(QFileInfo(positional.first()).absoluteFilePath().toLocal8Bit().toStdString());
  }
  return QApplication::exec();
}
