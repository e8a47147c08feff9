#include <QApplication>

#include "ui/dialogs.h"
#include "ui/main_form.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("VornelManager");
  vornel::QtDialogs dialogs;
  vornel::MainForm form(dialogs);
  form.show();
  return QApplication::exec();
}
