/*
 * Tests the export and import panels that appear when an entry node is selected. Each entry is a
 * colon-separated string in ExportList or ImportList. Selecting a node fills the panel's boxes and
 * fields from that string without writing anything back. Picking, clicking or typing a complete
 * value rebuilds only the selected entry. Label choices come from a ".LST" file beside an added
 * ".BIN" object; when that file is absent, the failure is reported in the status bar. Each test
 * starts from a fresh window holding an empty project named "demo".
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "project/entries.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui_test_support.h"

using namespace vornel;

class EntryPanelsTest : public WindowTest {
  Q_OBJECT

 private:
  // i is the entry's position in its category, matching its index in the entry list.
  TreeNode* EntryNode(NodeKind categoryKind, int i) { return Category(categoryKind)->Child(i); }
  // Box names are listed in a fixed order, so two results are equal only when the same boxes are
  // checked.
  QStringList Checked() {
    QStringList names;
    for (const char* box : {"IntBox", "PSWBox", "MsgBox", "SenderBox"}) {
      if (Find<QCheckBox>(box)->isChecked()) names << box;
    }
    return names;
  }

 private slots:
  void init() {
    StartWindow();
    CreateProject("demo", false);
  }
  void cleanup() { FinishWindow(); }

  void permissionBoxesAreLabelledWithTheirNames() {
    // "&&" shows an ampersand; a lone '&' would mark a shortcut and vanish.
    const char* const boxes[4][2] = {{"IntBox", "Interrupts enabled"},
                                     {"PSWBox", "Process switching enabled"},
                                     {"MsgBox", "Messages enabled"},
                                     {"SenderBox", "Use senders CPL && TaskID"}};
    for (const auto& [box, label] : boxes) QCOMPARE(Find<QCheckBox>(box)->text(), QString::fromUtf8(label));
  }

  void newEntriesShowAsEmpty() {
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    QCOMPARE(EntryNode(nkExports, 0)->Text(), std::string("Export 0"));
    QCOMPARE(EntryNode(nkExports, 1)->Text(), std::string("Export 1"));
    QCOMPARE(EntryNode(nkImports, 0)->Text(), std::string("Import 0"));
    // Row 0 at the top is the project root; adding entries leaves it expanded.
    QVERIFY(m_form->Tree()->isExpanded(m_form->Tree()->model()->index(0, 0)));

    Click(EntryNode(nkExports, 0));
    QVERIFY(!Find<QWidget>("ExpPanel")->isHidden());
    QCOMPARE(Find<QComboBox>("ExpEntryBox")->currentText(), QString("Empty entry"));
    QCOMPARE(Find<QComboBox>("ExpObjBox")->currentIndex(), -1);
    // An empty flags field shows the flags the process file gets: 127.
    QCOMPARE(Find<QComboBox>("EntryPLBox")->currentText(), QString("3"));
    QCOMPARE(Find<QComboBox>("EntryTypeBox")->currentText(), QString("Regular message"));
    QCOMPARE(Checked(), QStringList({"IntBox", "PSWBox", "MsgBox"}));
    // A new export is four empty fields, ":::", and a new import is two, ":".
    QCOMPARE(Ws().ExportList()[0], std::string(":::"));

    Click(EntryNode(nkImports, 0));
    QVERIFY(!Find<QWidget>("ImportPanel")->isHidden());
    QVERIFY(Find<QWidget>("ExpPanel")->isHidden());
    QCOMPARE(Ws().ImportList()[0], std::string(":"));
  }

  void flagsShowAndBoxesWrite() {
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    // The fields are name, offset, a third field and flags; this entry's flags field is "300".
    Ws().ExportList()[0] = "go:10:0:300";
    Click(EntryNode(nkExports, 0));
    QCOMPARE(Find<QComboBox>("EntryPLBox")->currentIndex(), 0);
    QCOMPARE(Find<QComboBox>("EntryTypeBox")->currentText(), QString("Regular message"));
    // Flags "300" give PL index 0 and only the PSW box checked.
    QCOMPARE(Checked(), QStringList{"PSWBox"});
    // Showing writes nothing, also when the boxes change state.
    QCOMPARE(Ws().ExportList()[0], std::string("go:10:0:300"));
    Click(EntryNode(nkExports, 1));
    QCOMPARE(Checked(), QStringList({"IntBox", "PSWBox", "MsgBox"}));
    QCOMPARE(Ws().ExportList()[1], std::string(":::"));

    // Flags "-1" give PL index 3 and all four boxes checked.
    Ws().ExportList()[1] = "x:::-1";
    Click(EntryNode(nkExports, 0));
    Click(EntryNode(nkExports, 1));
    QCOMPARE(Find<QComboBox>("EntryPLBox")->currentIndex(), 3);
    QCOMPARE(Checked(), QStringList({"IntBox", "PSWBox", "MsgBox", "SenderBox"}));

    Pick("EntryTypeBox", 1);
    Find<QCheckBox>("MsgBox")->click();
    // Changing the type and unticking MsgBox rewrites only the flags field, as the decimal sum
    // 3+4+16+32+128 = 183.
    QCOMPARE(Ws().ExportList()[1], std::string("x:::" + std::to_string(3 + 4 + 16 + 32 + 128)));
  }

  void labelsAreOfferedAndPicked() {
    const QString object = Write("boot.BIN", QByteArray(40, 'x'));
    // A line ending in ':' names a label, and the next line, if it holds a '/', gives the text
    // before the '/' as its address. "note:" is not followed by such a line, so it is not offered.
    Write("boot.LST", "main2:\n0010/ entry two\nmain:\n0020/\nnote: no slash\n\nlast:");
    m_dialogs->openNames.push_back(QStringList{object});
    QVERIFY(TriggerAction(m_form.get(), "AddbinarytoprojectItem"));
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    Ws().ExportList()[0] = "main:20:0:";
    Click(EntryNode(nkExports, 0));
    auto* entry = Find<QComboBox>("ExpEntryBox");
    // The object is offered by its file name without extension.
    QCOMPARE(ComboItems(Find<QComboBox>("ExpObjBox")), QStringList{"boot"});
    QCOMPARE(ComboItems(entry), QStringList({"main2:0010", "main:0020"}));  // "last:" is the last line
    QCOMPARE(entry->currentIndex(), 0);  // the first item that begins with the name
    QCOMPARE(Ws().ExportList()[0], std::string("main:20:0:"));  // showing wrote nothing

    entry->setCurrentIndex(1);
    // setCurrentIndex emits no activated signal, and the entry is only stored on activation, so
    // the test emits it. The label's address text "0020" becomes the offset.
    emit entry->activated(1);
    QCOMPARE(Ws().ExportList()[0], std::string("main:0020:0:"));

    // Typing is no pick: no label that merely begins with the text is stored or filled in.
    // Completion acts only in the focused box of an active window.
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    entry->lineEdit()->setFocus();
    entry->lineEdit()->selectAll();
    QTest::keyClicks(entry->lineEdit(), "m");
    QCOMPARE(entry->lineEdit()->text(), QString("m"));
    QCOMPARE(Ws().ExportList()[0], std::string("main:0020:0:"));
    QTest::keyClicks(entry->lineEdit(), "ain2");
    QCOMPARE(entry->lineEdit()->text(), QString("main2"));
    QCOMPARE(Ws().ExportList()[0], std::string("main:0020:0:"));

    entry->lineEdit()->clear();
    QTest::keyClicks(entry->lineEdit(), "start");
    QCOMPARE(Ws().ExportList()[0], std::string("main:0020:0:"));  // no ':' yet
    QTest::keyClicks(entry->lineEdit(), ":8");
    // Only once the text holds a ':' is it split into name and offset and stored; the other two
    // fields stay as they were.
    QCOMPARE(Ws().ExportList()[0], std::string("start:8:0:"));
  }

  // An object added by hand often has no label list: the panel shows the entry it shows, every control from
  // that entry and none from the one shown before, says why there are no labels, and stores nothing.
  void aMissingLabelListIsReportedWithoutDamage() {
    // No lone.LST is written, so the panel's label list cannot be read.
    m_dialogs->openNames.push_back(QStringList{Write("lone.BIN", "x")});
    QVERIFY(TriggerAction(m_form.get(), "AddbinarytoprojectItem"));
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    QVERIFY(TriggerAction(m_form.get(), "AddExport"));
    Ws().ExportList()[0] = "e:2:0:7D";
    Ws().ExportList()[1] = "f:1:0:05";
    Click(EntryNode(nkExports, 0));
    const QStringList first = Checked();
    Click(EntryNode(nkExports, 1));
    const QString listPath = m_dir->filePath("lone.LST");
    QCOMPARE(m_dialogs->errors, QStringList{});
    // The failure goes to the status bar only; no error dialog is raised.
    QCOMPARE(m_form->statusBar()->currentMessage(),
             "No labels to offer: Cannot open file \"" + listPath + "\". No such file or directory");
    QCOMPARE(Find<QComboBox>("ExpEntryBox")->currentText(), QString("f:1"));
    // The expected controls are derived with DecodeEntryFlags, so this test follows whatever that
    // decoder gives for 0x05.
    const EntryFlags flags = DecodeEntryFlags(0x05);
    QCOMPARE(Find<QComboBox>("EntryPLBox")->currentIndex(), flags.plIndex);
    QCOMPARE(Find<QComboBox>("EntryTypeBox")->currentIndex(), flags.typeIndex);
    QStringList expected;
    const char* names[] = {"IntBox", "PSWBox", "MsgBox", "SenderBox"};
    for (std::size_t i = 0; i < 4; ++i)
      if (flags.boxes[i]) expected << names[i];
    QCOMPARE(Checked(), expected);
    // This shows that the second entry's controls were set from its own flags and not left over
    // from the first entry.
    QVERIFY(Checked() != first);
    QCOMPARE(Ws().ExportList(), (std::vector<std::string>{"e:2:0:7D", "f:1:0:05"}));

    Pick("ExpObjBox", 0);  // picking the object stores it before the refresh fails
    QCOMPARE(m_dialogs->errors, QStringList{});
    QCOMPARE(Ws().ExportList()[1], std::string("f:1:0:05"));
  }

  void importEditsRebuildTheEntry() {
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    Ws().ImportList()[0] = "x:y";
    Click(EntryNode(nkImports, 0));
    auto* process = Find<QLineEdit>("ImpProcEdit");
    auto* entryName = Find<QLineEdit>("ImpEntryEdit");
    QCOMPARE(process->text(), QString("x"));
    QCOMPARE(entryName->text(), QString("y"));
    QCOMPARE(Ws().ImportList()[0], std::string("x:y"));
    process->selectAll();
    // The text is split at its first ':', so after the panel reloads, the process field shows "a"
    // and the entry field shows "b:y".
    process->insert("a:b");  // one change, as a paste makes
    QCOMPARE(Ws().ImportList()[0], std::string("a:b:y"));
    Click(Ws().Tree().Root());
    Click(EntryNode(nkImports, 0));
    QCOMPARE(process->text(), QString("a"));
    QCOMPARE(entryName->text(), QString("b:y"));

    // With another node selected the hidden panel's fields reach nothing.
    Click(Ws().Tree().Root());
    // Typing into the hidden import field must not write to any entry.
    QTest::keyClicks(entryName, "stray");
    QCOMPARE(Ws().ImportList()[0], std::string("a:b:y"));
  }
};

QTEST_MAIN(EntryPanelsTest)
#include "entry_panels_test.moc"
