/*
 * Drives the main window end to end against the real compiler and a fixture assembler. Each test
 * triggers window actions by their object names and answers dialogs through responses queued in
 * m_dialogs beforehand. It then waits with the QTRY macros while the window's own timer joins
 * finished runs into the project tree, status bar, issues table and output pane. Process files are
 * checked by running the command-line tool's inspect subcommand and reading its JSON, and several
 * tests copy the sample project folder and load its settings file, so paths must resolve away from
 * the current working folder.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <QLabel>
#include <QTableView>

#include "core/temp_dir.h"
#include "formats/manager_settings.h"
#include "ui/build_output_pane.h"
#include "formats/process_diff.h"
#include "ui/image_view.h"
#include "ui/iset_dialog.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui/ui_test_support.h"

using namespace vornel;

// Runs the real tools: results arrive through the window's own timer.
class EndToEndTest : public WindowTest {
  Q_OBJECT

 private:
  // Runs "inspect <path> --json" and waits up to 30 s; on a timeout or a non-zero exit it logs
  // stderr and returns an empty object, so the field checks that follow fail instead of reading
  // stale data.
  QJsonObject Inspect(const QString& path) {
    QProcess process;
    process.start(VORNEL_CLI, {"inspect", path, "--json"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
      qWarning() << process.readAllStandardError();
      return {};
    }
    // Output that is not a JSON object gives an empty object here too.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
  }
  // Queues a handler for a modal dialog before triggering "Corescollection": the handler casts the
  // dialog to ISetDialog and hands it the given paths. A QVERIFY failure here returns only from
  // this helper, not from the calling test.
  void CollectCores(const QStringList& files) {
    m_dialogs->modal.push_back([files](QDialog& d) {
      std::vector<std::string> paths;
      for (const QString& f : files) paths.push_back(f.toStdString());
      static_cast<ISetDialog&>(d).SetPaths(paths);
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "Corescollection"));
  }

 private slots:
  // Runs before every test slot; the tool paths are set on the fresh workspace after the window
  // has started.
  void init() {
    StartWindow();
    Ws().Tools.CLangPath = VORNEL_CLANG;
    Ws().Tools.AssmPath = FIXTURE_ASSEMBLER;
  }
  // Runs after every test slot: any error the dialog stub recorded fails the test, and only then
  // is the window finished.
  void cleanup() {
    QCOMPARE(m_dialogs->errors, QStringList{});
    FinishWindow();
  }

  // Two core files are collected first, so SourceConfigBox has an entry at index 1 to pick.
  void clangCompileSelectedAddsTheLlvmFile() {
    CollectCores({Write("core.iset", "ISET CORE1\n"), Write("dsp.iset", "iset dsp\n")});
    CreateProject("demo", true);
    // The folder and the file name both hold spaces; the output must still arrive as "main
    // file.llvm" in the project folder.
    m_dialogs->openNames.push_back(QStringList{Write("src dir/main file.c", "int main(void) { return 42; }\n")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    Click(Category(nkCSources)->Child(0));
    Pick("SourceConfigBox", 1);
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));
    // QTRY keeps the event loop running for up to 60 s, which is what lets the window's timer see
    // the compile end and add the node.
    QTRY_COMPARE_WITH_TIMEOUT(Ws().Tree().CountKind(nkLlvmFile), 1, 60000);
    const TreeNode* llvm = Category(nkLlvmFiles)->Child(0);
    const QString output = m_dir->filePath("demo/main file.llvm");
    QCOMPARE(llvm->Text(), std::string("main file.llvm"));  // in the project folder: stored relative
    QCOMPARE(QString::fromStdString(Ws().ResolvedPath(llvm->Text())), output);
    // The tag is compared with 1, the same index picked in SourceConfigBox above.
    QCOMPARE(llvm->Tag(), 1);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The text must hold main's definition, so a real compile produced it rather than an empty
    // file.
    QVERIFY(file.readAll().contains("define dso_local i32 @main()"));
    QVERIFY(Ws().PendingList().empty());
  }

  void clangCompileAllOverThreeSources() {
    CreateProject("demo", true);
    m_dialogs->openNames.push_back(QStringList{Write("a.c", "int a;\n"), Write("b.c", "int b;\n"), Write("c.c", "int c;\n")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileall"));
    // Right after the action all three runs are pending: the action queues them and returns
    // without waiting for any.
    QCOMPARE(Ws().PendingList().size(), std::size_t{3});
    QCOMPARE(Ws().Tree().Selected(), Category(nkCSources)->Child(2));  // the last one stays selected
    QTRY_COMPARE_WITH_TIMEOUT(Ws().Tree().CountKind(nkLlvmFile), 3, 60000);
    QStringList names;
    // section('/', -1) keeps what follows the last slash, so the names compare the same whether
    // stored relative or absolute; they are sorted because the runs may finish in any order.
    for (int i = 0; i < 3; ++i) names << QString::fromStdString(Category(nkLlvmFiles)->Child(i)->Text()).section('/', -1);
    names.sort();
    QCOMPARE(names, QStringList({"a.llvm", "b.llvm", "c.llvm"}));
  }

  // The source uses an undeclared y on its second line, so clang fails with one error.
  void aBrokenSourceFailsVisiblyAndOnceFixedGivesOneLlvmNode() {
    CreateProject("demo", true);
    const QString source = Write("broken.c", "int main(void) {\n  return y;\n}\n");
    m_dialogs->openNames.push_back(QStringList{source});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    const TreeNode* node = Category(nkCSources)->Child(0);
    Click(node);
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));
    QTRY_COMPARE_WITH_TIMEOUT(m_form->statusBar()->currentMessage(), QString("broken.c failed: exit code 1, 1 error"),
                              60000);

    auto* issues = m_form->findChild<QTableView*>("IssuesTable")->model();
    QCOMPARE(issues->rowCount(), 1);
    QCOMPARE(issues->index(0, 0).data(Qt::ToolTipRole).toString(), source);
    // Column 1 is the line of the error: "2" is the "return y;" line.
    QCOMPARE(issues->index(0, 1).data().toString(), QString("2"));
    QCOMPARE(issues->index(0, 2).data().toString(), QString("error"));
    QVERIFY(issues->index(0, 3).data().toString().contains("'y'"));
    auto* model = m_form->Tree()->model();
    const QModelIndex index = static_cast<ProjectTreeModel*>(model)->IndexOf(node);
    // The failure message also reaches the source node's tooltip in the tree model.
    QVERIFY(model->data(index, Qt::ToolTipRole).toString().startsWith("Failed: use of undeclared identifier 'y'"));
    QVERIFY(Ws().PendingList().empty());
    QVERIFY(m_form->OutputPane()->Text().contains("broken.c failed: exit code 1, 1 error ("));
    QTest::qWait(1200);  // two ticks: nothing joins for the failed run
    QCOMPARE(Ws().Tree().CountKind(nkLlvmFile), 0);

    // The fixed source is compiled twice: each time exactly one LLVM node must exist, so a second
    // run of the same source does not add another.
    Write("broken.c", "int main(void) {\n  return 0;\n}\n");
    for (int run = 0; run < 2; ++run) {
      QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));
      QTRY_COMPARE_WITH_TIMEOUT(m_form->statusBar()->currentMessage(), QString("broken.c compiled"), 60000);
      QTRY_VERIFY_WITH_TIMEOUT(Ws().PendingList().empty(), 5000);
      QTest::qWait(1200);
      QCOMPARE(Ws().Tree().CountKind(nkLlvmFile), 1);
    }
    // After the earlier failure the tooltip is back to "Compiled".
    QCOMPARE(model->data(index, Qt::ToolTipRole).toString(), QString("Compiled"));
  }

  // Two C sources and one assembler source; Build all waits for every run before writing the
  // process file.
  void buildAllWritesTheProcessFileOnceAllHaveJoined() {
    CollectCores({Write("core.iset", "ISET CORE1\n"), Write("dsp.iset", "ISET DSP\n")});
    CreateProject("demo", true);
    m_dialogs->openNames.push_back(QStringList{Write("a.c", "int a(void) { return 1; }\n"),
                                               Write("b.c", "int b(void) { return 2; }\n")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    m_dialogs->openNames.push_back(QStringList{Write("boot.asm", "ISET DSP\nstart: nop\n")});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    // Any status starting "Build " ends the wait, whether the build finished or failed.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->statusBar()->currentMessage().startsWith("Build "), 60000);
    const QString processPath = m_dir->filePath("demo/demo.process");
    // section(" (", 0, 0) keeps the text before the first " (", so whatever the status adds in
    // parentheses is not compared.
    QCOMPARE(m_form->statusBar()->currentMessage().section(" (", 0, 0),
             "Build finished. Process file written: " + processPath);
    QCOMPARE(Ws().Tree().CountKind(nkLlvmFile), 2);
    QCOMPARE(Ws().Tree().CountKind(nkBinary), 1);
    QVERIFY(Ws().PendingList().empty());
    const QJsonObject info = Inspect(processPath);
    // Only one object is listed: the assembled binary, compared below with configuration index 1;
    // the two LLVM files are not objects of the process file.
    QCOMPARE(info["objects"].toArray().size(), 1);
    QCOMPARE(info["objects"].toArray()[0].toObject()["configurationIndex"].toInt(), 1);
  }

  // bad.c does not compile, so one of the three runs fails and no process file may be written.
  void buildAllWithABrokenSourceWritesNothing() {
    CreateProject("demo", true);
    m_dialogs->openNames.push_back(QStringList{Write("good.c", "int g;\n"), Write("bad.c", "int b = ;\n")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    m_dialogs->openNames.push_back(QStringList{Write("boot.asm", "ISET DSP\nstart: nop\n")});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->statusBar()->currentMessage().startsWith("Build "), 60000);
    QCOMPARE(m_form->statusBar()->currentMessage(), QString("Build failed: 1 of 3 runs failed; no process file written"));
    QVERIFY(!QFile::exists(m_dir->filePath("demo/demo.process")));
    const QString text = m_form->OutputPane()->Text();
    QVERIFY2(text.contains("  bad.c failed: exit code 1, 1 error\n"), qPrintable(text));
    // The issues row's line column is "1", the only line of bad.c.
    QCOMPARE(m_form->findChild<QTableView*>("IssuesTable")->model()->index(0, 1).data().toString(), QString("1"));
  }

  // A project folder copied elsewhere builds, from a third working folder,
  // the same process file in the window as with vornel make.
  void aCopiedSampleBuildsTheSameInTheWindowAsWithMake() {
    namespace fs = std::filesystem;
    // Two separate copies: a is built by vornel make, b in the window, and the two process files
    // are compared byte for byte.
    const std::string a = m_dir->filePath("a/").toStdString();
    const std::string b = m_dir->filePath("b/").toStdString();
    fs::copy(VORNEL_SAMPLE_DIR, a, fs::copy_options::recursive);
    fs::copy(VORNEL_SAMPLE_DIR, b, fs::copy_options::recursive);
    const QString third = m_dir->filePath("third");
    QVERIFY(QDir().mkpath(third));
    // The current folder is process-wide, so it is saved here and restored once the window build
    // has ended.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(third);

    QProcess make;
    make.setWorkingDirectory(third);
    make.start(VORNEL_CLI, {"make", QString::fromStdString(a + "demo.project"), "--settings",
                            QString::fromStdString(a + "vornel.ini")});
    QVERIFY(make.waitForFinished(120000));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());

    WindowPlacement placement{0, 0, 800, 600, false};
    ReadManagerSettings(b + "vornel.ini", Ws(), placement);
    m_form->ScanConfigurations();
    m_form->OpenRecentProject(b + "demo.project");
    // Every node of the copied project must resolve to an existing file, even though the current
    // folder is neither copy.
    for (int i = 0; i < Ws().Tree().Count(); ++i) QVERIFY2(!Ws().Tree().NodeAt(i)->Missing(), Ws().Tree().NodeAt(i)->Text().c_str());
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    // "Build f" matches both "Build finished" and "Build failed", so the wait ends on either; the
    // next check tells them apart and prints the status.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->statusBar()->currentMessage().startsWith("Build f"), 120000);
    QVERIFY2(m_form->statusBar()->currentMessage().startsWith("Build finished"),
             qPrintable(m_form->statusBar()->currentMessage()));
    QDir::setCurrent(cwd);
    const std::string built = Slurp(b + "demo.process");
    QVERIFY(!built.empty());
    QVERIFY(built == Slurp(a + "demo.process"));
    // The third folder stays empty: neither make nor the window wrote anything into the working
    // folder.
    QVERIFY(QDir(third).isEmpty());
  }

  // The sample's whole chain in the window: made items marked with their
  // source, Clean takes them and their files away, the user's stay.
  void theWindowBuildsTheChainAndCleansWhatItMade() {
    namespace fs = std::filesystem;
    const std::string b = m_dir->filePath("chain/").toStdString();
    fs::copy(VORNEL_SAMPLE_DIR, b, fs::copy_options::recursive);
    WindowPlacement placement{0, 0, 800, 600, false};
    ReadManagerSettings(b + "vornel.ini", Ws(), placement);
    m_form->ScanConfigurations();
    m_form->OpenRecentProject(b + "demo.project");
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->statusBar()->currentMessage().startsWith("Build f"), 120000);
    QVERIFY2(m_form->statusBar()->currentMessage().startsWith("Build finished"),
             qPrintable(m_form->statusBar()->currentMessage()));
    // The sample yields four binaries, of which the third is the one made from hello.c under out/.
    const auto objects = Ws().Tree().NodesOfKind(nkBinary);
    QCOMPARE(objects.size(), std::size_t{4});
    QCOMPARE(objects[2]->Text(), std::string("out/hello.BIN"));
    const QModelIndex index = Model()->IndexOf(objects[2]);
    QVERIFY(Model()->data(index, Qt::ToolTipRole).toString().startsWith("made from hello.c\n"));
    QVERIFY(fs::exists(b + "out/hello.asm"));

    // Clean removes the whole out folder and the nodes it made; boot.BIN and hello.c belong to the
    // user and stay, leaving two binaries.
    QVERIFY(TriggerAction(m_form.get(), "Clean"));
    QVERIFY2(m_form->statusBar()->currentMessage().startsWith("Clean: "),
             qPrintable(m_form->statusBar()->currentMessage()));
    QVERIFY(!fs::exists(b + "out"));
    QVERIFY(fs::exists(b + "boot.BIN") && fs::exists(b + "hello.c"));
    QCOMPARE(Ws().Tree().CountKind(nkBinary), 2);
    QVERIFY(m_form->OutputPane()->Text().contains(QString::fromStdString("deleted " + b + "out/hello.BIN")));
  }

  // The README's first run: a function added to hello.c grows its object,
  // and the image view marks that one and not its neighbour.
  void aFunctionAddedToHelloIsMarkedAsGrownInTheImage() {
    namespace fs = std::filesystem;
    const std::string b = m_dir->filePath("edit/").toStdString();
    fs::copy(VORNEL_SAMPLE_DIR, b, fs::copy_options::recursive);
    WindowPlacement placement{0, 0, 800, 600, false};
    ReadManagerSettings(b + "vornel.ini", Ws(), placement);
    m_form->ScanConfigurations();
    m_form->OpenRecentProject(b + "demo.project");
    // Clears the status first, so a "Build finished" left over from the previous build cannot end
    // the wait; on failure it returns a text that says why.
    const auto buildAll = [this] {
      m_form->statusBar()->clearMessage();
      if (!TriggerAction(m_form.get(), "Buildall")) return QStringLiteral("no Build all action");
      if (!QTest::qWaitFor([this] { return m_form->statusBar()->currentMessage().startsWith("Build f"); }, 120000))
        return QStringLiteral("timed out: ") + m_form->statusBar()->currentMessage();
      return m_form->statusBar()->currentMessage();
    };
    // Past the clock's tick of a write, so the next edit's stamp differs.
    const auto settle = [](const std::string& path) {
      // Waits until the file clock is 20 ms past the file's write time, so an edit made next gets
      // a different stamp.
      const auto written = fs::last_write_time(path);
      while (fs::file_time_type::clock::now() < written + std::chrono::milliseconds(20)) QTest::qWait(5);
    };
    QString status = buildAll();
    QVERIFY2(status.startsWith("Build finished. "), qPrintable(status));
    settle(b + "demo.process");
    {
      // The inner scope closes the stream, so the appended function is on disk before settle reads
      // its write time.
      std::ofstream hello(b + "hello.c", std::ios::app | std::ios::binary);
      hello << "\nint twice(int x) { return x * 2; }\n";
    }
    settle(b + "hello.c");
    status = buildAll();
    QVERIFY2(status.startsWith("Build finished. "), qPrintable(status));

    const ImageView* view = m_form->GetImageView();
    QVERIFY(view->Changes() != nullptr && view->Info() != nullptr);
    int helloRow = -1, utilRow = -1;
    // Every object must be present in the new image; hello must be the grown one and every other
    // object unchanged.
    for (const ObjectChange& c : view->Changes()->objects) {
      QVERIFY(c.newIndex.has_value());
      if (c.name == "hello") helloRow = static_cast<int>(*c.newIndex);
      if (c.name == "util") utilRow = static_cast<int>(*c.newIndex);
      const ObjectChangeKind expected = c.name == "hello" ? ObjectChangeKind::kGrown : ObjectChangeKind::kSame;
      QVERIFY2(c.Kind() == expected, c.name.c_str());
    }
    QVERIFY(helloRow >= 0 && utilRow >= 0);
    const auto* table = m_form->findChild<QTableView*>("ImageObjectTable");
    QVERIFY(table != nullptr);
    const auto cell = [table](int row, int column) {
      return table->model()->data(table->model()->index(row, column)).toString();
    };
    QCOMPARE(cell(helloRow, 1), QStringLiteral("hello"));
    // Column 7 holds the size change: it starts with "+" for hello and is "0" for util.
    QVERIFY2(cell(helloRow, 7).startsWith("+"), qPrintable(cell(helloRow, 7)));
    QCOMPARE(cell(utilRow, 7), QStringLiteral("0"));
    const QString changes = m_form->findChild<QLabel*>("ImageChanges")->text();
    QVERIFY2(changes.contains("grown: hello +") && !changes.contains("util"), qPrintable(changes));

    // The builds added the made items to the project, which the window keeps
    // unsaved; the project file is an input of the process file, so the Build
    // all after saving writes it once more (same bytes) and the next has no work.
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    // Saving clears the modified flag that the made items had set.
    QVERIFY(!Ws().Modified());
    settle(b + "demo.project");
    status = buildAll();
    QVERIFY2(status.startsWith("Build finished"), qPrintable(status));
    settle(b + "demo.process");
    // The pane is cleared so the failure text shows only the last build's output.
    m_form->OutputPane()->Clear();
    status = buildAll();
    QVERIFY2(status == "Build finished: no work to do", qPrintable(status + "\n" + m_form->OutputPane()->Text()));
  }

  void theWholeTypicalBuild() {
    const QString core = Write("core.iset", "ISET CORE1\n");
    const QString dsp = Write("dsp.iset", "ISET DSP\n");
    CollectCores({core, dsp});
    CreateProject("demo", true);
    m_dialogs->openNames.push_back(QStringList{Write("main.c", "int main(void) { return 0; }\n")});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    m_dialogs->openNames.push_back(QStringList{Write("boot.asm", "ISET DSP\nstart: nop\n")});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));

    Click(Category(nkCSources)->Child(0));
    // The C compile and the assembler compile are started back to back, then both are awaited.
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));
    Click(Category(nkAssmSources)->Child(0));
    QVERIFY(TriggerAction(m_form.get(), "Assemblercompileselected"));
    QTRY_COMPARE_WITH_TIMEOUT(Ws().Tree().CountKind(nkLlvmFile), 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(Ws().Tree().CountKind(nkBinary), 1, 60000);
    const TreeNode* object = Category(nkBinaries)->Child(0);
    // The object is stored with its full path beside the source, which lies outside the project
    // folder.
    QCOMPARE(QString::fromStdString(object->Text()), m_dir->filePath("boot.BIN"));
    // The object's tag leads to its slot, whose configuration index is 1.
    QCOMPARE(Ws().Slots().At(object->Tag())->ConfigIndex(), 1);  // DSP, from the object list

    // An export entry picked from the label list.
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    Click(Category(nkExports)->Child(0));
    Pick("ExpObjBox", 0);
    auto* entry = m_form->findChild<QComboBox*>("ExpEntryBox");
    QCOMPARE(entry->count(), 2);
    Pick("ExpEntryBox", 0);
    // A new entry shows the flags it gets when left alone (127); these make 36.
    Pick("EntryPLBox", 0);
    Pick("EntryTypeBox", 1);
    m_form->findChild<QCheckBox*>("IntBox")->click();
    m_form->findChild<QCheckBox*>("MsgBox")->click();
    // The four picks and two clicks above give this export string.
    QCOMPARE(Ws().ExportList()[0], std::string("main:0010:0:36"));
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    // The import is set directly in the list; inspect later reports "alloc" as its entry name.
    Ws().ImportList()[0] = "kernel:alloc";

    Click(Ws().Tree().Root());
    Pick("EntrySelBox", 0);
    QVERIFY(TriggerAction(m_form.get(), "CreateProcFile"));
    const QString processPath = m_dir->filePath("demo/demo.process");
    // The status must start with the written path.
    QVERIFY(m_form->statusBar()->currentMessage().startsWith("Process file written: " + processPath));

    const QJsonObject info = Inspect(processPath);
    const QJsonObject header = info["header"].toObject();
    QCOMPARE(header["processName"].toString(), QString("demo"));
    QCOMPARE(header["entrySelector"].toInt(), 0);
    QCOMPARE(header["maxObjects"].toInt(), 1024);
    const QJsonObject exported = info["exports"].toArray()[0].toObject();
    QCOMPARE(exported["name"].toString(), QString("main"));
    // The entry offset 0x10 matches the "0010" field of the export string.
    QCOMPARE(exported["entryOffset"].toInt(), 0x10);
    QCOMPARE(exported["entryTypeName"].toString(), QString("Procedure"));
    QVERIFY(exported["permissions"].toObject()["processSwitchingEnabled"].toBool());
    QCOMPARE(info["imports"].toArray()[0].toObject()["entryName"].toString(), QString("alloc"));
    const QJsonObject binary = info["objects"].toArray()[0].toObject();
    QCOMPARE(binary["name"].toString(), QString("boot"));
    QCOMPARE(binary["configurationIndex"].toInt(), 1);
    // The stored content length must equal the size of boot.BIN on disk.
    QCOMPARE(binary["contentLength"].toInt(), int(QFileInfo(m_dir->filePath("boot.BIN")).size()));

    // Saved, replaced and opened again: the same project comes back.
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    const QString projectPath = m_dir->filePath("demo/demo.project");
    // Each node as text, kind and tag; binaries get 0 in place of their tag, and their
    // configuration is checked through the slot after reopening instead.
    std::vector<std::tuple<std::string, NodeKind, NodeTag>> before;
    for (int i = 0; i < Ws().Tree().Count(); ++i) {
      const TreeNode* n = Ws().Tree().NodeAt(i);
      before.emplace_back(n->Text(), n->Kind(), n->Kind() == nkBinary ? 0 : n->Tag());
    }
    CreateProject("other", true);
    // Queues a No for a yes/no question the open action may ask, and the saved project's path for
    // its file dialog.
    m_dialogs->yesNo.push_back(false);
    m_dialogs->openName.push_back(projectPath);
    QVERIFY(TriggerAction(m_form.get(), "Openproject"));
    std::vector<std::tuple<std::string, NodeKind, NodeTag>> after;
    for (int i = 0; i < Ws().Tree().Count(); ++i) {
      const TreeNode* n = Ws().Tree().NodeAt(i);
      after.emplace_back(n->Text(), n->Kind(), n->Kind() == nkBinary ? 0 : n->Tag());
    }
    // The reopened tree must match the saved one node for node, in the same order.
    QVERIFY(before == after);
    QCOMPARE(Ws().ExportList()[0], std::string("main:0010:0:36"));
    QCOMPARE(Ws().Settings().entrySelector, 0);
    QCOMPARE(Ws().Slots().At(Category(nkBinaries)->Child(0)->Tag())->ConfigIndex(), 1);
  }
};

QTEST_MAIN(EndToEndTest)
#include "e2e_test.moc"
