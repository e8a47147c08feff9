/*
 * Drives the main window's project commands end to end: creating, opening and saving projects, the
 * recent list, writing process files, the settings and build-options dialogs, and how paths are
 * stored. Commands run through TriggerAction by action object name. Dialogs are answered from
 * m_dialogs queues (saveNames, openName, openNames, yesNo, modal callbacks), which are filled in
 * the order a command asks its questions. The recorded questions and errors are then compared.
 * Results are read back from the workspace Ws(), the tree, the status bar, the output pane and the
 * files under the temporary folder.
 */
#include <QComboBox>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <QLabel>
#include <QStatusBar>
#include <sys/stat.h>

#include "project/removal.h"
#include "ui/build_options_dialog.h"
#include "ui/build_output_pane.h"
#include "ui/main_form.h"
#include "ui/settings_dialog.h"
#include "ui/widget_text.h"
#include "ui_test_support.h"

using namespace vornel;

class ProjectCommandsTest : public WindowTest {
  Q_OBJECT

 private:
  // A project in folder, which may not exist; the folder question is answered No.
  void CreateProject(const QString& folder, const QString& name) {
    // The save dialog asks first and takes folder/name; the No then declines the "Create project
    // folder ?" question, so a missing folder stays missing. When a project is already loaded,
    // callers must queue the "Save project ?" answer before calling this.
    m_dialogs->saveNames.push_back(folder + "/" + name);
    m_dialogs->yesNo.push_back(false);
    QVERIFY(TriggerAction(m_form.get(), "Createproject"));
  }
  QStringList RecentCaptions() {
    // The recent submenu is filled when the Files menu is about to show, so the signal is emitted
    // by hand before its actions are read.
    emit m_form->findChild<QMenu*>("Files1")->aboutToShow();
    QStringList captions;
    for (QAction* item : m_form->findChild<QMenu*>("Lastprojects")->actions()) captions << item->text();
    return captions;
  }

 private slots:
  void filesMenuStates() {
    QStringList items;
    // Mnemonic ampersands are removed; the separator's empty text is the "" item.
    for (QAction* item : m_form->findChild<QMenu*>("Files1")->actions()) items << item->text().remove('&');
    QCOMPARE(items, QStringList({"Create new project", "Open project", "Save project", "Last projects", "", "Exit"}));
    QVERIFY(!ActionEnabled(m_form.get(), "Saveproject"));
    QVERIFY(!ActionEnabled(m_form.get(), "LastprojectsItem"));
    QVERIFY(ActionEnabled(m_form.get(), "Openproject"));
    CreateProject(m_dir->path(), "demo");
    QVERIFY(ActionEnabled(m_form.get(), "Saveproject"));
    QVERIFY(!ActionEnabled(m_form.get(), "LastprojectsItem"));  // creating is not opening
  }

  void promptBeforeReplacingAProject() {
    // With an empty tree nothing is asked.
    CreateProject(m_dir->path(), "demo");
    // Each recorded question is "title|text"; with an empty tree only the folder question is
    // asked.
    QCOMPARE(m_dialogs->questions, QStringList{"Create project|Create project folder ?"});
    m_dialogs->questions.clear();

    // This No is consumed by "Save project ?", which comes before the folder question, so
    // demo.project is never written.
    m_dialogs->yesNo.push_back(false);  // "Save project ?" No
    CreateProject(m_dir->path(), "second");
    QCOMPARE(m_dialogs->questions.first(), QString("Confirmation|Save project ?"));
    QVERIFY(!QFile::exists(m_dir->filePath("demo.project")));

    // Yes writes second.project even though nothing was modified.
    m_dialogs->yesNo.push_back(true);  // Yes: saved although nothing changed
    CreateProject(m_dir->path(), "third");
    QVERIFY(QFile::exists(m_dir->filePath("second.project")));
  }

  void openSaveAndRecentProjects() {
    // The tester checks the tree model's consistency on every change for the rest of the test and
    // reports failures through QtTest.
    QAbstractItemModelTester tester(m_form->Tree()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The "&" in the name tests that the recent menu escapes mnemonics.
    CreateProject(m_dir->path(), "a&b");
    m_dialogs->openNames.push_back(QStringList{Write("x.c", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    // Stored as "1a" and read back below as "001A".
    Ws().Settings().taskId = "1a";
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    const QString saved = m_dir->filePath("a&b.project");
    QVERIFY(QFile::exists(saved));

    m_dialogs->yesNo.push_back(false);
    m_dialogs->openName.push_back(saved);
    QVERIFY(TriggerAction(m_form.get(), "Openproject"));
    // The opened path is the only recent entry.
    QCOMPARE(Ws().RecentList(), std::vector<std::string>{saved.toStdString()});
    QCOMPARE(Ws().Settings().taskId, std::string("001A"));
    QCOMPARE(Ws().Tree().Selected(), Ws().Tree().Root());
    // The root's first-level row shows six children, and the root is both selected and current.
    QCOMPARE(m_form->Tree()->model()->rowCount(m_form->Tree()->model()->index(0, 0)), 6);
    QCOMPARE(m_form->Tree()->currentIndex(), m_form->Tree()->model()->index(0, 0));
    QVERIFY(!m_form->findChild<QWidget*>("PPanel")->isHidden());
    QCOMPARE(m_form->findChild<QLineEdit*>("TaskEdit")->text(), QString("001A"));

    // The recent item opens exactly its path, "&" included.
    QVERIFY(ActionEnabled(m_form.get(), "LastprojectsItem"));
    // "&1 " gives the item its accelerator, and each "&" in the path is doubled so it shows
    // literally.
    QCOMPARE(RecentCaptions(), QStringList{"&1 " + QString(saved).replace("&", "&&")});
    // The task id is changed so that reading "001A" again proves the recent item reloaded the
    // file.
    Ws().Settings().taskId = "ff";
    m_dialogs->yesNo.push_back(false);
    m_form->findChild<QMenu*>("Lastprojects")->actions().first()->trigger();
    QCOMPARE(Ws().Settings().taskId, std::string("001A"));
    QCOMPARE(Ws().RecentList().size(), std::size_t{1});  // no duplicate

    // A path that no longer exists opens as an empty project named after it.
    const QString gone = m_dir->filePath("gone.project");
    m_dialogs->yesNo.push_back(false);
    m_dialogs->openName.push_back(gone);
    QVERIFY(TriggerAction(m_form.get(), "Openproject"));
    QCOMPARE(Ws().Tree().Root()->Text(), std::string("gone"));
    // A nonexistent path yields a fresh tree of 13 nodes, with the root named from the file's base
    // name.
    QCOMPARE(Ws().Tree().Count(), 13);
    // The missing path still joins the recent list, which gives two captions.
    QCOMPARE(RecentCaptions().size(), 2);
  }

  void aFailedSaveEndsTheCommandThatAsked() {
    // The queued No leaves the missing folder uncreated, so the save that follows must fail.
    CreateProject(m_dir->path() + "/missing", "demo");  // the folder does not exist
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    const QString target = m_dir->filePath("missing/demo.project");
    // The error names the full target path and the system's reason.
    QCOMPARE(m_dialogs->errors, QStringList{"Unable to write to " + target + ": No such file or directory."});

    // Yes answers "Save project ?". That save fails, so Createproject ends before the name dialog
    // and the tree stays "demo".
    m_dialogs->yesNo.push_back(true);
    m_dialogs->saveNames.push_back(m_dir->filePath("other"));  // never asked: the save failed first
    QVERIFY(TriggerAction(m_form.get(), "Createproject"));
    QCOMPARE(Ws().Tree().Root()->Text(), std::string("demo"));
    // The unused name is cleared so that it cannot answer a later dialog.
    m_dialogs->saveNames.clear();

    m_form->show();
    // Closing asks to save; Yes leads to the failing save, so close returns false and the window
    // stays up.
    m_dialogs->yesNo.push_back(true);
    QVERIFY(!m_form->close());
    QVERIFY(m_form->isVisible());
  }

  void aFileThatHoldsNoProjectOpensButIsNamed() {
    QFile source(m_dir->filePath("m1.c"));
    // write returns the number of bytes written, and "int main;\n" is 10 bytes.
    QVERIFY(source.open(QIODevice::WriteOnly) && source.write("int main;\n") == 10);
    source.close();
    m_dialogs->openName.push_back(source.fileName());
    QVERIFY(TriggerAction(m_form.get(), "Openproject"));
    QCOMPARE(m_form->statusBar()->currentMessage(), source.fileName() + " holds no project");
    // A file that holds no project still opens, with the root named after the file's base name.
    QCOMPARE(Ws().Tree().Root()->Text(), std::string("m1"));
    QVERIFY(!QFile::exists(m_dir->filePath("m1.process")));
  }

  void anExportWhoseObjectWasRemovedIsNamedWhenWritten() {
    CreateProject(m_dir->path(), "demo");
    for (const char* name : {"vectors.BIN", "boot.BIN"}) {
      QFile object(m_dir->filePath(name));
      QVERIFY(object.open(QIODevice::WriteOnly) && object.write("code") == 4);
      object.close();
      // An empty result from AddBinaries is taken as success.
      QVERIFY(Ws().AddBinaries({vornel::Bytes(object.fileName())}).empty());
    }
    Ws().ExportList() = {"start:10:1:0"};
    Ws().Settings().entrySelector = 0;
    // Removing Child(1), the second binary, leaves the export without its object. Writing then
    // falls back to object 0 and warns in both the status bar and the output pane.
    QVERIFY(RemoveFromProject(Ws(), Category(nkBinaries)->Child(1)));
    QVERIFY(TriggerAction(m_form.get(), "CreateProcFile"));
    const QString warning = "Export 0 \"start\" has no object; it is written with object 0 \"vectors\"";
    QCOMPARE(m_form->statusBar()->currentMessage(),
             "Process file written: " + m_dir->filePath("demo.process") + " (288 bytes); " + warning);
    QVERIFY(m_form->OutputPane()->Text().contains("warning: " + warning));
  }

  // Neither file may replace a FIFO (or a device) standing at its path.
  void aTargetThatIsNoRegularFileGetsTheErrorBox() {
    CreateProject(m_dir->path(), "demo");
    QFile object(m_dir->filePath("code.BIN"));
    QVERIFY(object.open(QIODevice::WriteOnly) && object.write("code") == 4);
    object.close();
    QVERIFY(Ws().AddBinaries({vornel::Bytes(object.fileName())}).empty());
    for (const char* name : {"demo.process", "demo.project"}) {
      const QByteArray path = QFile::encodeName(m_dir->filePath(name));
      // mkfifo returns 0 on success, so a FIFO now stands at each target path before either
      // command runs.
      QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    }
    QVERIFY(TriggerAction(m_form.get(), "CreateProcFile"));
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    // Both commands end in the error box, in this order; the process-file command also reports on
    // the status bar.
    QCOMPARE(m_dialogs->errors, (QStringList{"Unable to write to " + m_dir->filePath("demo.process") + ": not a regular file.",
                                             "Unable to write to " + m_dir->filePath("demo.project") + ": not a regular file."}));
    QCOMPARE(m_form->statusBar()->currentMessage(),
             "Process file not written: " + m_dir->filePath("demo.process") + ": not a regular file");
    // Neither FIFO was replaced by a regular file.
    for (const char* name : {"demo.process", "demo.project"}) QVERIFY(QFileInfo(m_dir->filePath(name)).isFile() == false);
  }

  // A downloaded project's Name= cannot make "Save project", "Create process file" or "Build all" write
  // outside its folder.
  void aNameThatIsNoFileNameIsRefusedAndNothingIsWritten() {
    QVERIFY(QDir(m_dir->path()).mkpath("parent/proj/a"));
    const QString folder = m_dir->filePath("parent/proj");
    // Each case pairs a Name= value with its reason. The NUL case passes length 8 so the byte
    // survives in the QByteArray, and the message shows it as \x00.
    const QList<QPair<QByteArray, QString>> cases{
        {"../escaped", "\"../escaped\" cannot name a file: it holds a path separator"},
        {QByteArray("util.c\0x", 8), "\"util.c\\x00x\" cannot name a file: it holds a NUL byte"},
        {"a/b", "\"a/b\" cannot name a file: it holds a path separator"},
        {"", "\"\" cannot name a file: it is empty"},
    };
    for (const auto& [name, message] : cases) {
      // Both files are rewritten on every pass, so each case starts from the same folder contents.
      Write("parent/proj/util.c", "int util;\n");
      Write("parent/proj/code.BIN", "code");
      const QString project = Write("parent/proj/demo.project",
                                    "[Global Settings]\nName=" + name + "\n[Binary]\nObject0=code.BIN|code|\n");
      m_dialogs->openName.push_back(project);
      m_dialogs->yesNo.push_back(false);
      QVERIFY(TriggerAction(m_form.get(), "Openproject"));
      // The name is loaded unchanged; it is refused only when a command would use it as a file
      // name.
      QCOMPARE(Ws().Settings().processName, name.toStdString());
      // Snapshots of both folders, compared after the three commands to show that nothing was
      // created.
      const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
      const QStringList inside = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
      m_dialogs->errors.clear();
      QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
      // Save reports through the error box, with a trailing period; the other two commands end
      // their status message with the reason.
      QCOMPARE(m_dialogs->errors, QStringList{"Name= " + message + "."});
      QVERIFY(TriggerAction(m_form.get(), "CreateProcFile"));
      QVERIFY(m_form->statusBar()->currentMessage().endsWith("Name= " + message));
      QVERIFY(TriggerAction(m_form.get(), "Buildall"));
      QVERIFY(m_form->statusBar()->currentMessage().endsWith("Name= " + message));
      QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
      QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), inside);
      // Subfolder a stays empty, so "a/b" created nothing inside it.
      QCOMPARE(QDir(folder + "/a").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
      QFile util(folder + "/util.c");
      QVERIFY(util.open(QIODevice::ReadOnly));
      // util.c keeps its content, so the name that holds "util.c" before its NUL byte did not
      // overwrite it.
      QCOMPARE(util.readAll(), QByteArray("int util;\n"));
    }
    // Queued for the save question that closing the window asks.
    m_dialogs->yesNo.push_back(false);  // the question as the window closes
  }

  void settingsDialogOkAndCancel() {
    Ws().Tools.CLangPath = "/usr/bin/clang";
    // A modal callback receives the shown dialog, and its return value stands for OK (true) or
    // Cancel (false).
    m_dialogs->modal.push_back([&](QDialog& d) {
      auto& dialog = static_cast<SettingsDialog&>(d);
      // CLangBtnClick's browse dialog takes this queued name.
      m_dialogs->openName.push_back(QString("/opt/other-clang"));
      dialog.CLangBtnClick();
      return false;  // Cancel drops what was browsed
    });
    QVERIFY(TriggerAction(m_form.get(), "SettingsItem"));
    QCOMPARE(Ws().Tools.CLangPath, std::string("/usr/bin/clang"));

    QString shownPath;
    m_dialogs->modal.push_back([&](QDialog& d) {
      auto& dialog = static_cast<SettingsDialog&>(d);
      // The dialog opens showing the stored path, not the path browsed and cancelled before.
      shownPath = dialog.findChild<QLineEdit*>("CLangEdit")->text();
      m_dialogs->openName.push_back(QString("/opt/assembler"));
      dialog.AssmBtnClick();
      dialog.findChild<QLineEdit*>("CLangParamsEdit")->clear();
      dialog.findChild<QLineEdit*>("CLangLauncherEdit")->setText("distcc");
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "SettingsItem"));
    QCOMPARE(shownPath, QString("/usr/bin/clang"));
    QCOMPARE(Ws().Tools.AssmPath, std::string("/opt/assembler"));
    QCOMPARE(Ws().Tools.CLangParams, std::string());
    QCOMPARE(Ws().Tools.CLangLauncher, std::string("distcc"));
    // Paths can also be typed; the next run shows the settings again.
    m_dialogs->modal.push_back([&](QDialog& dialog) {
      shownPath = dialog.findChild<QLineEdit*>("CLangEdit")->text();
      // Typed keys are appended to the shown text, giving "/usr/bin/clang-14".
      QTest::keyClicks(dialog.findChild<QLineEdit*>("CLangEdit"), "-14");
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "SettingsItem"));
    QCOMPARE(shownPath, QString("/usr/bin/clang"));
    QCOMPARE(Ws().Tools.CLangPath, std::string("/usr/bin/clang-14"));

    // The dialog names the file the settings live in.
    Ws().SettingsFile = "/home/u/.config/vornel/VornelManager.ini";
    QString fileLine;
    m_dialogs->modal.push_back([&](QDialog& dialog) {
      fileLine = dialog.findChild<QLabel*>("SettingsFileLabel")->text();
      return false;
    });
    QVERIFY(TriggerAction(m_form.get(), "SettingsItem"));
    // On failure QVERIFY2 prints the label text.
    QVERIFY2(fileLine.contains("Settings file: /home/u/.config/vornel/VornelManager.ini"), qPrintable(fileLine));
  }

  // The project's compiler options: edited in their dialog, shown on the
  // root's panel, kept by the project file.
  void buildOptionsDialogPanelAndFile() {
    CreateProject(m_dir->path(), "demo");
    // Set after creation so the dialog builds one edit per configuration.
    Ws().CodeConfigList() = {"CORE_A", "CORE_B"};
    QVERIFY(ActionEnabled(m_form.get(), "BuildOptionsItem"));
    m_dialogs->modal.push_back([](QDialog& d) {
      auto& dialog = static_cast<BuildOptionsDialog&>(d);
      // Returning Cancel when an edit is absent lets the comparisons below fail instead of
      // dereferencing null.
      if (!dialog.ConfigEdit("CORE_A") || !dialog.ConfigEdit("CORE_B")) return false;
      QTest::keyClicks(dialog.ProjectEdit(), "-Iinc");
      QTest::keyClicks(dialog.ConfigEdit("CORE_A"), "-DCORE_A");
      QTest::keyClicks(dialog.ConverterConfigEdit("CORE_B"), "--core B");
      // The box holds "(none)" plus the two configurations, so there are 3 items, and index 2 is
      // CORE_B.
      if (dialog.DefaultConfigBox()->currentText() != "(none)" || dialog.DefaultConfigBox()->count() != 3) return false;
      dialog.DefaultConfigBox()->setCurrentIndex(2);
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "BuildOptionsItem"));
    QCOMPARE(Ws().Options().compilerOptions, std::string("-Iinc"));
    QCOMPARE(Ws().Options().ForConfig("CORE_A"), std::string("-DCORE_A"));
    // Converter options are kept apart from compiler options, so ForConfig for CORE_B stays empty.
    QCOMPARE(Ws().Options().ForConfig("CORE_B"), std::string());
    QVERIFY(Ws().Modified());

    Click(Ws().Tree().Root());
    // A new project's outputs go to "out".
    QCOMPARE(Find<QLabel>("BuildOptionsLabel")->text(),
             QString("Compiler options: -Iinc\nCompiler options CORE_A: -DCORE_A\nConverter options CORE_B: --core "
                     "B\nOutput folder: out\nDefault configuration: CORE_B"));
    // What is added now gets it.
    m_dialogs->openNames.push_back(QStringList{Write("late.c", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    // The source added after CORE_B became the default gets Tag 1.
    QCOMPARE(Category(nkCSources)->Child(0)->Tag(), 1);

    // Cancel changes nothing.
    m_dialogs->modal.push_back([](QDialog& d) {
      static_cast<BuildOptionsDialog&>(d).ProjectEdit()->clear();
      return false;
    });
    QVERIFY(TriggerAction(m_form.get(), "BuildOptionsItem"));
    QCOMPARE(Ws().Options().compilerOptions, std::string("-Iinc"));

    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    QFile file(m_dir->filePath("demo.project"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The section is written with CRLF line ends and the same keys the panel shows.
    QVERIFY(file.readAll().contains("[Build options]\r\nCompiler options=-Iinc\r\nCompiler options CORE_A=-DCORE_A\r\n"
                                    "Converter options CORE_B=--core B\r\nOutput folder=out\r\n"
                                    "Default configuration=CORE_B\r\n"));
  }

  void filesInsideTheProjectFolderAreStoredRelative() {
    CreateProject(m_dir->path(), "demo");
    const QString inside = Write("src/a.c", "");
    const QString outside = QDir::tempPath() + "/elsewhere.c";
    m_dialogs->openNames.push_back(QStringList{inside, outside});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    TreeNode* sources = Category(nkCSources);
    // A file inside the project folder is stored relative to it, while one outside keeps its
    // absolute path.
    QCOMPARE(sources->Child(0)->Text(), std::string("src/a.c"));
    QCOMPARE(QString::fromStdString(sources->Child(1)->Text()), outside);

    // A path stored whole, as older versions saved it, made relative in one step.
    Ws().SetNodeText(sources->Child(1), inside.toStdString());
    QVERIFY(TriggerAction(m_form.get(), "MakePathsRelative"));
    QCOMPARE(sources->Child(1)->Text(), std::string("src/a.c"));
    QVERIFY2(m_form->statusBar()->currentMessage().startsWith("1 path is now relative to"),
             qPrintable(m_form->statusBar()->currentMessage()));
  }
};

QTEST_MAIN(ProjectCommandsTest)
#include "project_commands_test.moc"
