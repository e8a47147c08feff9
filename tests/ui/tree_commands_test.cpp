/*
 * Tests of the tree editing commands in the main window. They cover removing nodes of each kind,
 * with the knock-on changes to the object and export selectors, and adding files by drag and drop,
 * including names whose bytes are not UTF-8. Each step selects a node with Click and runs a named
 * action through TriggerAction. Questions are answered from the queue in m_dialogs->yesNo, and the
 * results are read back through Texts, combo contents and the workspace lists.
 */
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <fstream>

#include "ui/widget_text.h"
#include "ui_test_support.h"

using namespace vornel;

class TreeCommandsTest : public WindowTest {
  Q_OBJECT

 private:
  // Two objects a and b, the entry point on b, two exports on a and b.
  void ProjectWithObjectsAndExports() {
    CreateProject("demo", false);
    m_dialogs->openNames.push_back(QStringList{Write("a.bin", "1"), Write("b.bin", "2")});
    QVERIFY(TriggerAction(m_form.get(), "AddbinarytoprojectItem"));
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    // After removing object a these become "ea:0::1" and "eb:0:0:2", so the third field is the
    // object's index: the removed one is blanked and later ones shift down by one.
    Ws().ExportList() = {"ea:0:0:1", "eb:0:1:2"};
    Ws().Settings().entrySelector = 1;
  }

 private slots:
  void removingEachKindRenumbersAndAdjustsTheSelectors() {
    ProjectWithObjectsAndExports();
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    // Only the name is stored; no file is written for this source.
    m_dialogs->openNames.push_back(QStringList{"/p/x.asm"});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));

    // The first object: b moves to position 0 in both selectors, a's export loses its object.
    Click(Category(nkBinaries)->Child(0));
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    // The question names every export that would lose its object before the user answers.
    QVERIFY(m_dialogs->questions.last().contains("Export 0 is left without an object."));
    QCOMPARE(ComboItems(Find<QComboBox>("EntrySelBox")), QStringList{"b"});
    QCOMPARE(ComboItems(Find<QComboBox>("ExpObjBox")), QStringList{"b"});
    QCOMPARE(Find<QComboBox>("EntrySelBox")->currentIndex(), 0);
    QCOMPARE(Ws().ExportList(), (std::vector<std::string>{"ea:0::1", "eb:0:0:2"}));
    // Removing an object drops it from the project only; its file stays on disk.
    QVERIFY(QFile::exists(m_dir->filePath("a.bin")));

    // The first export: Export 1 becomes Export 0 and shows its entry.
    Click(Category(nkExports)->Child(0));
    // Export 1 is renamed Export 0, stays selected, and its panel now shows object b.
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QCOMPARE(Texts(nkExports), std::vector<std::string>{"Export 0"});
    QCOMPARE(Ws().Tree().Selected(), Category(nkExports)->Child(0));
    QCOMPARE(Find<QComboBox>("ExpObjBox")->currentText(), QString("b"));

    // Removing Import 1 leaves only Import 0.
    Click(Category(nkImports)->Child(1));
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QCOMPARE(Texts(nkImports), std::vector<std::string>{"Import 0"});

    // Answering No keeps the source; Yes takes it and brings back "empty".
    Click(Category(nkAssmSources)->Child(0));
    m_dialogs->yesNo.push_back(false);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QCOMPARE(Texts(nkAssmSources), std::vector<std::string>{"/p/x.asm"});
    m_dialogs->yesNo.push_back(true);
    QVERIFY(TriggerAction(m_form.get(), "RemoveItem"));
    QCOMPARE(Texts(nkAssmSources), std::vector<std::string>{"empty"});

    // Categories, placeholders and the root cannot be removed.
    for (const TreeNode* node : std::initializer_list<const TreeNode*>{Ws().Tree().Root(), Category(nkAssmSources), Category(nkAssmSources)->Child(0)}) {
      // RemoveItem is disabled for the root, a category and a placeholder.
      Click(node);
      QVERIFY(!ActionEnabled(m_form.get(), "RemoveItem"));
    }
  }

  void droppedFilesJoinByExtensionAndOthersAreNamed() {
    CreateProject("demo", false);
    // The extensions map as follows: .c to C sources, .BIN in capitals to binaries, .s to
    // assembler and .llvm to LLVM files; .txt and no extension are rejected.
    const QStringList files = {Write("main.c", ""), Write("boot.BIN", "12"), Write("notes.txt", ""),
                               Write("lib.s", ""), Write("hello.llvm", ""), Write("README", "")};
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    // A drop only reaches the form after its drag enter is accepted, so both events are sent in
    // order.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);

    // Dropped into the project's folder: stored relative to it.
    QCOMPARE(Texts(nkCSources), std::vector<std::string>{"main.c"});
    QCOMPARE(Texts(nkLlvmFiles), std::vector<std::string>{"hello.llvm"});
    QCOMPARE(Texts(nkAssmSources), std::vector<std::string>{"lib.s"});
    QCOMPARE(Texts(nkBinaries), std::vector<std::string>{"boot.BIN"});
    // The object name is the binary's file name without its extension.
    QCOMPARE(Ws().ObjectNames(), std::vector<std::string>{"boot"});
    QCOMPARE(m_dialogs->errors.size(), 1);
    // Both rejected files are listed in one error box, in drop order.
    QVERIFY(m_dialogs->errors[0].endsWith("Not added:\n" + files[2] + "\n" + files[5]));
    QCOMPARE(Ws().Tree().Selected(), Category(nkBinaries)->Child(0));  // the last one added is shown

    // Without a project nothing is added, and the box says so.
    StartWindow();
    // The new window has no project, so the same drop adds no node and gives a single error.
    QDragEnterEvent enterAgain(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enterAgain);
    QDropEvent again(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &again);
    QCOMPARE(Ws().Tree().Count(), 0);
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY(m_dialogs->errors[0].startsWith("No project is open"));
  }

  // A desktop sends a name that is not UTF-8 percent-encoded byte for byte.
  void aDroppedNameKeepsItsBytes() {
    CreateProject("demo", false);
    // The file name contains the single byte 0xE9, which is not valid UTF-8 on its own.
    const std::string path = m_dir->path().toStdString() + "/caf\xE9.c";
    std::ofstream(path) << "int x;\n";
    QMimeData mime;
    // The URL is built by hand with a %E9 escape, so the file is found only if decoding keeps the
    // raw byte.
    mime.setUrls({QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(m_dir->path(), "/") + "/caf%E9.c")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);
    QCOMPARE(Texts(nkCSources), std::vector<std::string>{"caf\xE9.c"});
    // Converting the byte path to a URL and back with FileUrl and FileUrlPath gives back the same
    // bytes.
    QCOMPARE(FileUrlPath(FileUrl(path)), path);
  }
};

QTEST_MAIN(TreeCommandsTest)
#include "tree_commands_test.moc"
