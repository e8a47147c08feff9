#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "project/entries.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui/widget_text.h"
#include "ui_test_support.h"

using namespace vornel;

// Paths, names and entry strings are bytes; every panel, dialog and the tree's
// in-place edit must give them back byte for byte unless the user changed them,
// and then the user's typing lands as UTF-8 beside the bytes that were there.
class ByteTextsTest : public WindowTest {
  Q_OBJECT

  // "é" as the user types it, and as it is stored.
  static inline const QString kTyped = QString::fromUtf8("\xC3\xA9");
  static inline const std::string kTypedBytes = "\xC3\xA9";

  struct Fixture {
    TreeNode* source = nullptr;
    TreeNode* binary = nullptr;
    TreeNode* exportNode = nullptr;
    TreeNode* importNode = nullptr;
  };

  static std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }

  // A project whose every text holds the row's bytes.
  Fixture Build(const std::string& b) {
    Fixture f;
    ProjectTree& tree = Ws().Tree();
    tree.RemoveEmptyEntry(nkCSources);
    f.source = tree.AddChild(Category(nkCSources), "/p/" + b + ".c");
    f.source->SetKind(nkCSource);
    f.binary = Ws().AddBinaryObject(Category(nkBinaries), "/p/" + b + ".bin", 0);
    Ws().Slots().At(f.binary->Tag())->SetName(b);
    AddExportClick(Ws());
    AddImportClick(Ws());
    f.exportNode = Category(nkExports)->Child(0);
    f.importNode = Category(nkImports)->Child(0);
    Ws().ExportList()[0] = b + ":" + b + "::";
    Ws().ImportList()[0] = b + ":" + b;
    Ws().Settings().processName = b;
    return f;
  }

  // Every text of the fixture, in one list, to compare before and after.
  std::vector<std::string> Texts(const Fixture& f) {
    return {f.source->Text(), f.binary->Text(), Ws().Slots().At(f.binary->Tag())->Name(), Ws().ExportList()[0],
            Ws().ImportList()[0], Ws().Settings().processName};
  }

  static void AddRows() {
    QTest::addColumn<QByteArray>("bytes");
    for (int b = 1; b <= 0xFF; ++b) QTest::addRow("byte %02X", b) << (QByteArray("a") + char(b) + "z");
    QByteArray all;
    for (int b = 1; b <= 0xFF; ++b) all += char(b);
    // Within the 64 bytes of an object name, each part of the whole range.
    QTest::addRow("bytes 01-3F") << all.mid(0, 63);
    QTest::addRow("bytes 40-7E") << all.mid(63, 63);
    QTest::addRow("bytes 7F-BD") << all.mid(126, 63);
    QTest::addRow("bytes BE-FF") << all.mid(189, 66).left(64);
    QTest::addRow("latin-1 word") << QByteArray("caf\xE9");
    QTest::addRow("utf-8 word") << QByteArray("caf\xC3\xA9");
    QTest::addRow("entry of bytes") << QByteArray("\xE9t\xE9\xFF");
  }

  // Opens the in-place editor of node, lets edit act on it, and commits.
  void EditInPlace(const TreeNode* node, const std::function<void(QLineEdit*)>& edit) {
    auto* model = static_cast<ProjectTreeModel*>(m_form->Tree()->model());
    m_form->Tree()->expandAll();
    m_form->Tree()->edit(model->IndexOf(node));
    auto* editor = m_form->Tree()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    edit(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes through a queued call.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_form->Tree()->viewport()->findChild<QLineEdit*>());
  }

  // A keystroke that types "é" (QTest's key clicks take ASCII only).
  static void TypeAtEnd(QLineEdit* lineEdit) {
    lineEdit->end(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, kTyped);
    QApplication::sendEvent(lineEdit, &press);
  }
  void TypeAtEnd(const char* name) { TypeAtEnd(Find<QLineEdit>(name)); }

 private slots:
  void init() {
    StartWindow();
    CreateProject("demo", false);
    m_form->show();
  }
  void cleanup() { FinishWindow(); }

  void codecKeepsEveryByteString() {
    // Each byte alone, each pair, and the forms a strict decoder must refuse.
    for (int a = 1; a <= 0xFF; ++a) {
      for (int b = 0; b <= 0xFF; ++b) {
        std::string s(1, static_cast<char>(a));
        if (b) s += static_cast<char>(b);
        if (Bytes(Local(s)) != s) QFAIL(qPrintable(QString("%1 %2").arg(a).arg(b)));
      }
    }
    for (const char* s : {"\xE0\x80\xAF", "\xED\xA0\x80", "\xED\xB2\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98\x80\xE9",
                          "\xC3", "\xE2\x82", "\xC0\xAF"}) {
      QCOMPARE(Bytes(Local(s)), std::string(s));
    }
    QCOMPARE(Local("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
    // A byte that does not decode shows as its stand-in, not as text of its own.
    QCOMPARE(Local("caf\xE9"), QString("caf") + QChar(0xDCE9));
    QCOMPARE(Local("\xED\xB2\x80").size(), 3);
    QCOMPARE(Bytes(QString::fromUtf8("\xF0\x9F\x98\x80")), std::string("\xF0\x9F\x98\x80"));
    QCOMPARE(Bytes(QString(QChar(0xD800))), std::string("\xEF\xBF\xBD"));
  }

  void shownTextsStayUntouched_data() { AddRows(); }
  void shownTextsStayUntouched() {
    QFETCH(QByteArray, bytes);
    const Fixture f = Build(Text(bytes));
    const auto before = Texts(f);
    for (const TreeNode* node : {Ws().Tree().Root(), f.source, f.binary, f.exportNode, f.importNode, f.binary,
                                 f.exportNode, Ws().Tree().Root()}) {
      Click(node);
    }
    // The in-place edit closed without a change.
    EditInPlace(f.source, [](QLineEdit*) {});
    EditInPlace(f.binary, [](QLineEdit*) {});
    QCOMPARE(Texts(f), before);
  }

  void editsLandAsUtf8_data() { AddRows(); }
  void editsLandAsUtf8() {
    QFETCH(QByteArray, bytes);
    const std::string b = Text(bytes);
    const Fixture f = Build(b);
    auto expected = Texts(f);

    Click(f.binary);
    TypeAtEnd("ObjNameEdit");
    if (b.size() + 2 <= ObjectDescriptor::kNameSize) expected[2] = b + kTypedBytes;
    QCOMPARE(Texts(f), expected);

    Click(f.importNode);
    TypeAtEnd("ImpEntryEdit");
    expected[4] = b + ":" + b + kTypedBytes;
    QCOMPARE(Texts(f), expected);

    Click(f.exportNode);
    auto* entryBox = Find<QComboBox>("ExpEntryBox");
    TypeAtEnd(entryBox->lineEdit());
    // The box shows name:offset; a ':' among the bytes moves where the fields split.
    const ExportEntryFields fields = SplitExportEntry(expected[3]);
    expected[3] = ExportWithEntryText(expected[3], fields.name + ":" + fields.offset + kTypedBytes);
    QCOMPARE(Texts(f), expected);

    Click(Ws().Tree().Root());
    TypeAtEnd("PNameEdit");
    expected[5] = b + kTypedBytes;
    QCOMPARE(Texts(f), expected);

    EditInPlace(f.source, [](QLineEdit* editor) { TypeAtEnd(editor); });
    expected[0] = "/p/" + b + ".c" + kTypedBytes;
    QCOMPARE(Texts(f), expected);
  }

  void dialogsKeepWhatTheUserLeftAlone_data() { AddRows(); }
  void dialogsKeepWhatTheUserLeftAlone() {
    QFETCH(QByteArray, bytes);
    const std::string b = Text(bytes);
    const std::vector<std::string> paths = {"/nowhere/" + b + ".iset", "/nowhere/x" + b};
    Ws().ISetList() = paths;
    Ws().Tools.CLangPath = "/bin/" + b;
    Ws().Tools.CLangParams = b;
    Ws().Tools.Llvm2AsmPath = b;
    Ws().Tools.AssmPath = "/usr/" + b;

    m_dialogs->modal.push_back([](QDialog&) { return true; });
    m_dialogs->modal.push_back([](QDialog&) { return true; });
    QVERIFY(TriggerAction(m_form.get(), "Corescollection"));
    QVERIFY(TriggerAction(m_form.get(), "SettingsItem"));
    QCOMPARE(Ws().ISetList(), paths);
    QCOMPARE(Ws().Tools.CLangPath, "/bin/" + b);
    QCOMPARE(Ws().Tools.CLangParams, b);
    QCOMPARE(Ws().Tools.Llvm2AsmPath, b);
    QCOMPARE(Ws().Tools.AssmPath, "/usr/" + b);

    // Edited: the new line and the typed options land as UTF-8; the rest keep their bytes.
    m_dialogs->modal.push_back([this](QDialog& dialog) {
      m_dialogs->openName.push_back("/p/" + kTyped);
      dialog.findChild<QPushButton*>("ISetAdd")->click();
      auto* list = dialog.findChild<QListWidget*>("IList");
      list->setCurrentRow(2);
      dialog.findChild<QPushButton*>("ISetUp")->click();
      return true;
    });
    m_dialogs->modal.push_back([](QDialog& dialog) {
      TypeAtEnd(dialog.findChild<QLineEdit*>("CLangParamsEdit"));
      return true;
    });
    QVERIFY(TriggerAction(m_form.get(), "Corescollection"));
    QVERIFY(TriggerAction(m_form.get(), "SettingsItem"));
    QCOMPARE(Ws().ISetList(), (std::vector<std::string>{paths[0], "/p/" + kTypedBytes, paths[1]}));
    QCOMPARE(Ws().Tools.CLangParams, b + kTypedBytes);
    QCOMPARE(Ws().Tools.CLangPath, "/bin/" + b);
    QCOMPARE(Ws().Tools.Llvm2AsmPath, b);
  }
};

QTEST_MAIN(ByteTextsTest)
#include "byte_texts_test.moc"
