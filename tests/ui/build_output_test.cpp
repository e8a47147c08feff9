/*
 * Drives the main form's build output pane, Issues table, project tree states, pending list and
 * status bar through a fake launcher whose runs the tests feed and end by hand. Each slot gets a
 * fresh window and launcher in init and closes it in cleanup. A run advances only when the test
 * pushes output or calls End and then either calls PollRuns or waits with a QTRY macro for the
 * form's own ticks. Some slots skip the launcher and drive BuildOutputPane directly with
 * RunStarted, StartIssuesOf, RunOutput and RunFinished.
 */
#include <QApplication>
#include <QTextBlock>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "core/fake_launcher.h"
#include "ui/build_output_pane.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui/run_commands.h"
#include "ui_test_support.h"

using namespace vornel;

// The build output pane, the run states in the tree and the status bar, with
// tools that the tests end.
class BuildOutputTest : public WindowTest {
  Q_OBJECT

 private:
  QString OutputText() { return m_form->OutputPane()->Text(); }
  QTableView* IssuesView() { return Find<QTableView>("IssuesTable"); }
  QAbstractItemModel* Issues() { return IssuesView()->model(); }
  // Reads the display text of one Issues cell; the slots use column 0 for the file name, 1 for the
  // line, 2 for the severity and 3 for the message.
  QString Cell(int row, int column) { return Issues()->index(row, column).data().toString(); }
  // The cast is needed because IndexOf, which maps a tree node to its model index, belongs to
  // ProjectTreeModel and not to QAbstractItemModel.
  QVariant NodeData(const TreeNode* node, int role) {
    auto* model = static_cast<ProjectTreeModel*>(m_form->Tree()->model());
    return model->data(model->IndexOf(node), role);
  }
  // Queues the written file as the next answer of the fake open dialog, then adds it as a C
  // source. qFatal ends the whole program if the action cannot be triggered. The new node is taken
  // as the last child of the C sources category.
  TreeNode* AddC(const QString& name) {
    m_dialogs->openNames.push_back(QStringList{Write(name, "int x;\n")});
    if (!TriggerAction(m_form.get(), "AddCsource")) qFatal("cannot add");
    const TreeNode* category = Category(nkCSources);
    return category->Child(category->ChildCount() - 1);
  }

  // Records each launch in calls and each live run in runs; the slots address runs by index in
  // start order.
  FakeLauncher m_launcher;

 private slots:
  void init() {
    // A fresh launcher per slot, so runs[0] and calls[0] always mean the first launch of the
    // current slot.
    m_launcher = FakeLauncher();
    StartWindowWithTools(m_launcher);
  }
  void cleanup() { FinishWindow(); }

  void aFailedRunIsShownEverywhere() {
    auto* dock = Find<QDockWidget>("BuildOutputDock");
    QVERIFY(dock->isHidden());
    TreeNode* source = AddC("hello.c");
    Click(source);
    // The command line shows with "Show commands" only.
    Find<QCheckBox>("ShowCommandsBox")->setChecked(true);
    QVERIFY(Ws().Tools.ShowCommands);
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));
    QVERIFY(!dock->isHidden());  // shown when a run starts
    QCOMPARE(NodeData(source, Qt::ToolTipRole).toString(), QString("Compiling"));
    QVERIFY(OutputText().contains("/usr/bin/clang -c " + m_dir->filePath("hello.c")));

    // An error joins the Issues table once its line is whole, while the run still goes.
    const QString path = m_dir->filePath("hello.c");
    // The line is split at byte 20, so the first chunk holds no newline and must not produce an
    // Issues row yet.
    const std::string error = (path + ":3:7: error: use of undeclared identifier 'y'\n").toStdString();
    m_launcher.runs[0]->output.push_back({OutputStream::Err, error.substr(0, 20)});
    m_form->Runs().PollRuns();
    QCOMPARE(Issues()->rowCount(), 0);
    m_launcher.runs[0]->output.push_back({OutputStream::Err, error.substr(20)});
    m_form->Runs().PollRuns();
    QCOMPARE(Issues()->rowCount(), 1);
    QCOMPARE(Cell(0, 1), QString("3"));
    // Ends run 0 with exit code 1 and a last piece of output. The status counts one error because
    // it counts parsed error lines, not the compiler's "2 errors generated." line.
    m_launcher.End(0, 1, (path + ":1:5: warning: unused\n2 errors generated.\n").toStdString());
    m_form->Runs().PollRuns();

    QCOMPARE(m_form->statusBar()->currentMessage(), QString("hello.c failed: exit code 1, 1 error"));
    QVERIFY2(OutputText().contains("warning: unused\n2 errors generated.\n[1/1] hello.c failed: exit code 1, 1 error (1.5 s)\n"),
             qPrintable(OutputText()));
    // The warning from the final output becomes the second row, after the error that came first.
    QCOMPARE(Issues()->rowCount(), 2);
    QCOMPARE(Cell(0, 0), QString("hello.c"));
    QCOMPARE(Cell(0, 1), QString("3"));
    QCOMPARE(Cell(0, 2), QString("error"));
    QCOMPARE(Cell(0, 3), QString("use of undeclared identifier 'y'"));
    QCOMPARE(Cell(1, 2), QString("warning"));
    // The failed node's tooltip quotes the first error message.
    QCOMPARE(NodeData(source, Qt::ToolTipRole).toString(), QString("Failed: use of undeclared identifier 'y'"));
    QVERIFY(!NodeData(source, Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(Ws().PendingList().empty());
    QCOMPARE(m_form->findChild<QLabel*>("PendingLabel")->text(), QString("Pending tool runs: 0"));

    // Activating an issue opens the file at its line: the editor command, or the desktop's opener.
    QStringList started;
    // Replaces starting the external editor; the lambda records the program and its arguments and
    // reports success.
    m_form->Runs().SetEditorStarter([&](const QString& program, const QStringList& args) {
      started << program << args;
      return true;
    });
    QList<QUrl> opened;
    // Returning false simulates a desktop opener that fails, which produces the "Cannot open"
    // status message checked below.
    m_form->Runs().SetUrlOpener([&](const QUrl& url) {
      opened << url;
      return false;
    });
    // %l and %f become the line and the path, and the command is split into program and arguments:
    // "myedit --line %l %f" with row 0 gives myedit, --line, 3, path.
    Ws().Tools.EditorCommand = "myedit --line %l %f";
    emit IssuesView()->activated(Issues()->index(0, 3));
    QCOMPARE(started, QStringList({"myedit", "--line", "3", path}));
    Ws().Tools.EditorCommand.clear();
    emit IssuesView()->activated(Issues()->index(1, 0));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QVERIFY(m_form->statusBar()->currentMessage().startsWith("Cannot open " + path + " at line 1"));

    // Copy takes the whole text; Clear empties the pane.
    QTest::mouseClick(Find<QPushButton>("CopyOutputButton"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), OutputText());
    QTest::mouseClick(Find<QPushButton>("ClearOutputButton"), Qt::LeftButton);
    QCOMPARE(OutputText(), QString());
    // Clearing the pane empties the Issues model too.
    QCOMPARE(Issues()->rowCount(), 0);
  }

  void aGoodRunIsDoneAndJoinsAtOnce() {
    TreeNode* source = AddC("ok.c");
    Click(source);
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));
    // The output file must exist before the run ends so that the tree can join ok.llvm.
    Write("demo/ok.llvm", "; llvm\n");
    m_launcher.runs[0]->output.push_back({OutputStream::Out, "partial "});
    m_form->Runs().PollRuns();
    QVERIFY(OutputText().endsWith("partial "));  // output shows as it arrives
    m_launcher.End(0, 0);
    m_form->Runs().PollRuns();
    QCOMPARE(m_form->statusBar()->currentMessage(), QString("ok.c compiled"));
    // The unterminated "partial " output gets a newline before the summary line.
    QVERIFY(OutputText().contains("partial \n[1/1] ok.c compiled (1.5 s)\n"));
    QVERIFY(!OutputText().contains("clang"));  // no command without "Show commands"
    QCOMPARE(NodeData(source, Qt::ToolTipRole).toString(), QString("Compiled"));
    // Joined by a tick of its own, well before the next 500 ms tick.
    QTRY_COMPARE_WITH_TIMEOUT(Ws().Tree().CountKind(nkLlvmFile), 1, 300);
  }

  void thousandsOfWarningsKeepTheTabAndTheStatusEqual() {
    BuildOutputPane* pane = m_form->OutputPane();
    auto* tabs = Find<QTabWidget>("BuildOutputTabs");
    auto* label = Find<QLabel>("IssueCountLabel");
    int id = 0;
    // Two rounds of 2,000 runs; in the second every source runs again and
    // each third gains an error in place of its warnings.
    const auto round = [&](bool second) {
      for (int i = 0; i < 2000; ++i) {
        const QString source = QStringLiteral("/p/s%1.c").arg(i);
        std::vector<Diagnostic> found;
        // Every third source in the second round fails: i % 3 == 0 for i from 0 to 1999 holds 667
        // times.
        const bool error = second && i % 3 == 0;
        for (int w = 0; w < (error ? 1 : 5); ++w)
          found.push_back({source.toStdString(), w + 1, 1, error ? Severity::Error : Severity::Warning, "unused"});
        pane->RunStarted(++id, "cc " + source);
        // In the second round the rows of a source are replaced, not added to: the totals below
        // drop from 10,000 instead of growing.
        pane->StartIssuesOf(id, source);
        pane->RunOutput(id, source, "", found);
        pane->RunFinished(id, "finished in 0.0 s", error, found);
        // At i = 0, 500, 1000 and 1500 the views are allowed to update, and the label and the tab
        // title must agree.
        if (i % 500 == 0) {
          QCoreApplication::processEvents();  // views follow in between, and always agree
          // Keeps only the digits of a title such as "Issues (10000)"; a title without a number
          // counts as 0.
          const QString count = tabs->tabText(1).remove(QRegularExpression("[^0-9]"));
          QVERIFY2(label->text().contains(QRegularExpression("^\\d+ errors?, \\d+ warnings?$")), qPrintable(label->text()));
          const QStringList numbers = label->text().split(QRegularExpression("[^0-9]+"), Qt::SkipEmptyParts);
          QCOMPARE(numbers.size(), 2);
          // Errors plus warnings in the label must equal the count in the tab title.
          QCOMPARE(QString::number(numbers[0].toInt() + numbers[1].toInt()), count.isEmpty() ? QString("0") : count);
        }
      }
      QCoreApplication::processEvents();
    };
    round(false);
    // 2,000 sources times 5 warnings gives 10,000.
    QTRY_COMPARE(label->text(), QString("0 errors, 10000 warnings"));
    QCOMPARE(tabs->tabText(1), QString("Issues (10000)"));
    round(true);
    const int errors = 667;
    // (2000 − 667) × 5 = 6,665 warnings remain.
    const int warnings = (2000 - errors) * 5;
    QTRY_COMPARE(label->text(), QStringLiteral("%1 errors, %2 warnings").arg(errors).arg(warnings));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Issues (%1)").arg(errors + warnings));
    QCOMPARE(Issues()->rowCount(), errors + warnings);
    // The last row belongs to the last source, and its file column shows only the file name.
    QCOMPARE(Cell(Issues()->rowCount() - 1, 0), QString("s1999.c"));
  }

  void pendingRunsAreListedAndCanBeForgotten() {
    Click(AddC("a.c"));
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));
    Click(AddC("b.c"));
    QVERIFY(TriggerAction(m_form.get(), "CLangcompileselected"));
    auto* list = Find<QListWidget>("PendingRunsList");
    QCOMPARE(list->count(), 2);
    // An entry names the run's output file in the demo folder, the kind of run and its state.
    QCOMPARE(list->item(0)->text(), m_dir->filePath("demo/a.llvm") + " (compile): running");
    list->setCurrentRow(0);
    QTest::mouseClick(Find<QPushButton>("ForgetPendingButton"), Qt::LeftButton);
    // Forgetting a pending run stops its process and drops it from the list and from the
    // workspace.
    QVERIFY(m_launcher.runs[0]->stopped);
    QCOMPARE(list->count(), 1);
    QCOMPARE(Ws().PendingList().size(), std::size_t{1});
    QCOMPARE(m_form->findChild<QLabel*>("PendingLabel")->text(), QString("Pending tool runs: 1"));
    m_form->Runs().PollRuns();
    // After polling, the stopped run is reported as failed with "stopped" as the reason.
    QVERIFY2(OutputText().contains("a.c failed: stopped (1.5 s)"), qPrintable(OutputText()));
  }

  void assemblerCompileAllAndTheShortcuts() {
    // Both files answer a single open dialog, so one action adds two assembler sources.
    m_dialogs->openNames.push_back(QStringList{Write("one.asm", ""), Write("two.asm", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    Ws().Tools.AssmPath = "/opt/assm";
    // Compile all is triggered with the exports category selected, so it does not depend on the
    // selection.
    Click(Category(nkExports));
    QVERIFY(TriggerAction(m_form.get(), "Assemblercompileall"));
    QCOMPARE(m_launcher.calls.size(), std::size_t{2});
    // The second launch gets exactly one argument, the path of two.asm.
    QCOMPARE(m_launcher.calls[1].args, std::vector<std::string>{m_dir->filePath("two.asm").toStdString()});

    auto* f7 = m_form->findChild<QAction*>("CompileCurrent");
    auto* buildAll = m_form->findChild<QAction*>("Buildall");
    QCOMPARE(f7->shortcut(), QKeySequence(Qt::Key_F7));
    QCOMPARE(buildAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    // After compile all, the selection moves to the last assembler source.
    QCOMPARE(Ws().Tree().Selected(), Category(nkAssmSources)->Child(1));  // as "CLang compile all" does
    Click(Category(nkExports));
    QVERIFY(!f7->isEnabled());  // nothing to compile on the exports category
    Click(Category(nkAssmSources)->Child(0));
    QVERIFY(f7->isEnabled());  // follows the selection without opening the menu
    // F7 compiles the selected one.asm as a third launch.
    f7->trigger();
    QCOMPARE(m_launcher.calls.size(), std::size_t{3});
    QCOMPARE(m_launcher.calls[2].args, std::vector<std::string>{m_dir->filePath("one.asm").toStdString()});
  }

  void buildAllListsItsFailures() {
    Click(AddC("good.c"));
    AddC("bad.c");
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    QCOMPARE(m_launcher.calls.size(), std::size_t{2});
    QVERIFY(!ActionEnabled(m_form.get(), "Buildall"));  // one build at a time
    // Runs can be ended in any order; here the second run, bad.c, ends first with an error.
    m_launcher.End(1, 1, m_dir->filePath("bad.c").toStdString() + ":1:1: error: nope\n");
    // good.llvm is written before good.c's run ends so that its output exists.
    Write("demo/good.llvm", "");
    m_launcher.End(0, 0);
    // No PollRuns here: the wait lets the form's own polling finish the build.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->statusBar()->currentMessage().startsWith("Build failed"), 5000);
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QString("Build failed: 1 of 2 runs failed; no process file written"));
    // The build summary lists each failed run indented by two spaces.
    QVERIFY(OutputText().contains("  bad.c failed: exit code 1, 1 error\n"));
    QVERIFY(!QFile::exists(m_dir->filePath("demo/demo.process")));
    QVERIFY(ActionEnabled(m_form.get(), "Buildall"));
  }

  void failuresWithoutAMessageAreCountedAndEachBuildIsSummed() {
    // With one run at a time, Build all starts bad.c alone and starts good.c only after a poll.
    Ws().Tools.ParallelRuns = 1;
    Click(AddC("bad.c"));
    AddC("good.c");
    // "Keep going" from the Run menu: the failed first run does not end the build.
    QAction* keepGoing = m_form->findChild<QAction*>("KeepGoing");
    QVERIFY(keepGoing->isCheckable());
    keepGoing->setChecked(true);
    QVERIFY(Ws().Tools.KeepGoing);
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    QCOMPARE(m_launcher.calls.size(), std::size_t{1});
    // Exit code 1 with no output, so no diagnostic can be parsed from it.
    m_launcher.End(0, 1);  // no message at all
    m_form->Runs().PollRuns();
    // Keep going started the second run even though the first failed.
    QCOMPARE(m_launcher.calls.size(), std::size_t{2});
    const QString good = m_dir->filePath("good.c");
    Write("demo/good.llvm", "");
    m_launcher.End(1, 0, (good + ":2:5: warning: unused variable 'v'\n").toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->statusBar()->currentMessage().startsWith("Build failed"), 5000);

    QCOMPARE(Issues()->rowCount(), 2);
    QCOMPARE(Cell(0, 0), QString("bad.c"));
    // A failure without a message has no line number, so the line cell is empty.
    QCOMPARE(Cell(0, 1), QString());
    QCOMPARE(Cell(0, 2), QString("error"));
    QCOMPARE(Cell(0, 3), QString("bad.c: the compiler failed with exit code 1 and no error message"));
    QCOMPARE(Find<QLabel>("IssueCountLabel")->text(), QString("1 error, 1 warning"));
    QCOMPARE(Find<QTabWidget>("BuildOutputTabs")->currentIndex(), 1);  // the failed build shows its errors
    const QString text = OutputText();
    QVERIFY2(text.contains("[1/2] bad.c failed: exit code 1 (1.5 s)\n"), qPrintable(text));
    QVERIFY2(text.contains("[2/2] good.c compiled (1.5 s)\n"), qPrintable(text));
    // The build's closing line sums compiled, failed and warnings, with the time given to one
    // decimal.
    QVERIFY2(QRegularExpression("\n1 compiled, 1 failed, 1 warning in \\d+\\.\\d s\n").match(text).hasMatch(),
             qPrintable(text));

    // Double click on a FILE:LINE line of the output opens the editor there.
    QStringList started;
    m_form->Runs().SetEditorStarter([&](const QString& program, const QStringList& args) {
      started << program << args;
      return true;
    });
    Ws().Tools.EditorCommand = "ed +%l %f";
    auto* output = Find<QPlainTextEdit>("BuildOutputText");
    // Finds the output block that holds good.c's warning line.
    const QTextBlock block = output->document()->find(good + ":2:5").block();
    QVERIFY(block.isValid());
    output->ensureCursorVisible();
    QTextCursor cursor(block);
    output->setTextCursor(cursor);
    // The double click lands 4 pixels right of the cursor's center, inside the text of that line.
    QTest::mouseDClick(output->viewport(), Qt::LeftButton, {}, output->cursorRect(cursor).center() + QPoint(4, 0));
    // "ed +%l %f" gives ed, +2 and the path.
    QCOMPARE(started, QStringList({"ed", "+2", good}));
    started.clear();
    // The last block holds no FILE:LINE text, so nothing opens and OpenLineAt returns false.
    QVERIFY(!m_form->OutputPane()->OpenLineAt(output->cursorRect(QTextCursor(output->document()->lastBlock())).center()));

    // A compiler that cannot start is an error row too; build.log keeps every build of the session.
    Ws().Tools.KeepGoing = false;
    // Makes every further launch fail to start with this message.
    m_launcher.failWith = "No such file or directory";
    QVERIFY(TriggerAction(m_form.get(), "Rebuildall"));
    // Waits until the rebuild is over rather than for a status message.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Runs().Building(), 5000);
    // bad.c's earlier row gave way to this one; good.c did not run again and keeps its warning.
    QCOMPARE(Issues()->rowCount(), 2);
    // The new row for bad.c is appended at the end, after good.c's kept warning.
    QCOMPARE(Cell(1, 3), QString("bad.c: the compiler could not start: /usr/bin/clang: No such file or directory"));
    QFile log(m_dir->filePath("demo/build.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    // The multiline option anchors ^ at each line, so this counts the build headers in the log.
    QCOMPARE(logText.count(QRegularExpression("^== .*  Build all of ", QRegularExpression::MultilineOption)), 1);
    QCOMPARE(logText.count(QRegularExpression("^== .*  Rebuild all of ", QRegularExpression::MultilineOption)), 1);
    // The log holds the command lines even though Show commands is off.
    QVERIFY(logText.contains("/usr/bin/clang -c " + good));  // the commands, shown or not
  }

  void thePaneKeepsTheLastLinesAndLinksTheFullLog() {
    auto* pane = Find<BuildOutputPane>("BuildOutputPane");
    pane->RunStarted(1, "header");
    std::string lines;
    // Writes 25,000 lines, all ending in a newline.
    for (int i = 0; i < 25000; ++i) lines += "line " + std::to_string(i) + "\n";
    pane->RunOutput(1, "a.c", lines, {});
    QVERIFY(OutputText().endsWith("line 24999\n"));
    QVERIFY(!OutputText().contains("line 4000\n"));
    auto* label = Find<QLabel>("EarlierLinesLabel");
    // 25,002 lines in all (the header, 25,000 lines and the empty one after the last newline)
    // minus the 20,000 kept gives 5,002 dropped.
    QCOMPARE(pane->DroppedLines(), 25001 + 1 - 20000);  // the header, the lines and the empty last one
    QVERIFY(label->text().startsWith(QString("%1 earlier lines not shown").arg(pane->DroppedLines())));
    QString opened;
    connect(pane, &BuildOutputPane::LogFileActivated, this, [&](const QString& path) { opened = path; });
    pane->SetLogFile("/p/build.log");
    QVERIFY(label->text().contains("/p/build.log"));
    // Activating the label's "log" link emits LogFileActivated with the path set above.
    emit label->linkActivated("log");
    QCOMPARE(opened, QString("/p/build.log"));
    pane->Clear();
    // Clearing the pane also hides the earlier-lines label.
    QVERIFY(label->isHidden());
  }

  // An object the list names that cannot join is said in the output, the
  // Issues table, the tree and the status bar; "Build all" fails on it unless
  // the settings allow missing objects.
  void objectsLeftOutByTheHarvestAreWarnings() {
    Ws().Tools.AssmPath = "as";  // the fake launcher runs nothing; a path must be set
    m_dialogs->openNames.push_back(QStringList{Write("boot.asm", "")});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    const TreeNode* source = Category(nkAssmSources)->Child(0);
    const auto assembled = [&](std::size_t run) {
      // The object list names two objects, boot and ../escape; the second lies outside the list's
      // folder and is left out.
      Write("boot.obj", "0 boot\n\tObject\n-\nConfig=x\n-\n1 ../escape\n\tObject\n-\nConfig=x\n-\n");
      // The output files the harvest reads after the run, written before the run ends.
      Write("boot.BIN", "code");
      Write("boot.log", "");
      m_launcher.End(run, 0);
    };
    const QString warning = "object \"../escape\" left out: outside the object list's folder";

    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    // On failure the message shows the status text and the output.
    QVERIFY2(m_launcher.calls.size() == 1, qPrintable(m_form->statusBar()->currentMessage() + "\n" + OutputText()));
    assembled(0);
    QTRY_VERIFY2_WITH_TIMEOUT(m_form->statusBar()->currentMessage().startsWith("Build failed"), qPrintable(OutputText()), 5000);
    QVERIFY(OutputText().contains("[boot.asm] warning: " + warning + "\n"));
    QVERIFY(OutputText().contains("  boot.asm: objects of its object list were left out\n"));
    QCOMPARE(Issues()->rowCount(), 1);
    QCOMPARE(Cell(0, 2), QString("warning"));
    QCOMPARE(Cell(0, 3), warning);
    // With why it ran: it had never run.
    QCOMPARE(NodeData(source, Qt::ToolTipRole).toString(),
             "Finished with warnings: " + warning + "\nWhy it ran: output missing");
    // The output also says why the run started.
    QVERIFY2(OutputText().contains("boot.asm: output missing\n"), qPrintable(OutputText()));
    QVERIFY(!QFile::exists(m_dir->filePath("demo/demo.process")));
    // Only the object inside the folder joined the tree as a binary.
    QCOMPARE(Ws().Tree().CountKind(nkBinary), 1);  // the object inside the folder joined

    // With missing objects allowed, the same warning no longer fails the build, so the process
    // file is written.
    Ws().Tools.AllowMissingObjects = true;
    QVERIFY(TriggerAction(m_form.get(), "Buildall"));
    QVERIFY2(m_launcher.calls.size() == 2, qPrintable(m_form->statusBar()->currentMessage() + "\n" + OutputText()));
    // This build's run is the second launch, index 1.
    assembled(1);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->statusBar()->currentMessage().startsWith("Build finished"), 5000);
    QVERIFY(QFile::exists(m_dir->filePath("demo/demo.process")));
  }
};

// Creates the QApplication and runs every private slot in turn, each framed by init and cleanup.
QTEST_MAIN(BuildOutputTest)
#include "build_output_test.moc"
