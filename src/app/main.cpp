#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <string_view>

#include "formats/manager_settings.h"
#include "platform/paths.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

namespace {

QString Arg(std::string_view text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

// The bytes the user typed for a value the parser decoded. Paths are bytes
// here: a name that is not UTF-8 must reach the file system unchanged.
std::string RawArg(int argc, char* argv[], const QString& decoded, std::string_view optionPrefix) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (Arg(arg) == decoded) return std::string(arg);
    if (arg.starts_with(optionPrefix) && Arg(arg.substr(optionPrefix.size())) == decoded)
      return std::string(arg.substr(optionPrefix.size()));
  }
  return decoded.toLocal8Bit().toStdString();
}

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

  // An unknown option is told before the application exists: without a display
  // the toolkit would abort instead of printing the usage.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << Arg(argv[i]);
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "vornel-manager: %s\n\n%s", qPrintable(parser.errorText()),
                 qPrintable(parser.helpText().replace("<executable_name>", "vornel-manager")));
    return 2;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("VornelManager");
  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1) {
    std::fputs("vornel-manager: at most one project file may be given\n", stderr);
    return 2;
  }

  std::optional<std::string> explicitPath;
  if (parser.isSet(settingsOption)) explicitPath = RawArg(argc, argv, parser.value(settingsOption), "--settings=");
  const std::string settingsPath =
      vornel::ManagerSettingsPath(vornel::ExecutableDir(), explicitPath, vornel::SettingsEnvironment::FromProcess());

  // The user's configuration folder may not exist yet on a new account; a
  // folder that cannot be made shows as the settings file's write error.
  if (!explicitPath) (void)vornel::CreateFolders(vornel::ExtractFilePath(settingsPath));

  vornel::QtDialogs dialogs;
  vornel::MainForm form(dialogs, settingsPath);
  form.EndRunsOnStopSignals();
  QObject::connect(&form, &vornel::MainForm::EndRequested, &app, [](int status) { QApplication::exit(status); });
  form.show();
  if (!positional.isEmpty()) {
    form.OpenFromCommandLine(vornel::AbsolutePath(RawArg(argc, argv, positional.first(), {})));
  }
  return QApplication::exec();
}
