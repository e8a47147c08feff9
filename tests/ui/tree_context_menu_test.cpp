/*
 * Tests of the project tree's context menu and its path commands. NodeMenu builds a menu for a
 * node, and the test compares the object names of its non-separator actions for sources,
 * categories, an import, the root and a placeholder. It then checks that CopyPath puts the stored
 * path on the clipboard. OpenFolder is checked by handing the folder to QDesktopServices, where
 * FolderOpener takes the place of the desktop's file opener.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "ui_test_support.h"

using namespace vornel;

// Stands in for the desktop's opener of local files.
class FolderOpener : public QObject {
  Q_OBJECT

 public slots:
  // Called by QDesktopServices for file URLs while registered; it records the local path.
  void Open(const QUrl& url) { opened << url.toLocalFile(); }

 public:
  QStringList opened;
};

class TreeContextMenuTest : public WindowTest {
  Q_OBJECT

 private slots:
  void theContextMenuOffersWhatActsOnTheNode() {
    CreateProject("demo", false);
    m_dialogs->openNames.push_back(QStringList{"/p/a.c"});
    QVERIFY(TriggerAction(m_form.get(), "AddCsource"));
    m_dialogs->openNames.push_back(QStringList{"/p/b.asm"});
    QVERIFY(TriggerAction(m_form.get(), "AddASMsource1"));
    QVERIFY(TriggerAction(m_form.get(), "AddImport"));
    const auto names = [this](const TreeNode* node) {
      Click(node);
      // The caller owns the returned menu, so it is deleted after each check.
      std::unique_ptr<QMenu> menu(m_form->NodeMenu(node));
      QStringList shown;
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) shown << action->objectName();
      }
      return shown;
    };
    QCOMPARE(names(Category(nkCSources)->Child(0)),
             QStringList({"CLangcompileselected", "ExcludeFromBuildItem", "RemoveItem", "RenameItem", "OpenInEditor",
                          "CopyPath", "OpenFolder"}));
    QCOMPARE(names(Category(nkAssmSources)->Child(0)),
             QStringList({"Assemblercompileselected", "ExcludeFromBuildItem", "RemoveItem", "RenameItem",
                          "OpenInEditor", "CopyPath", "OpenFolder"}));
    QCOMPARE(names(Category(nkCSources)), QStringList({"AddCsource", "AddFolderItem", "RenameItem"}));
    QCOMPARE(names(Category(nkImports)->Child(0)), QStringList({"RemoveItem", "RenameItem"}));
    QCOMPARE(names(Category(nkExports)), QStringList({"AddExport", "RenameItem"}));
    QCOMPARE(names(Ws().Tree().Root()), QStringList({"Saveproject", "RenameItem"}));
    // A placeholder row offers no commands at all.
    QCOMPARE(names(Category(nkLlvmFiles)->Child(0)), QStringList{});

    Click(Category(nkCSources)->Child(0));
    QVERIFY(TriggerAction(m_form.get(), "CopyPath"));
    QCOMPARE(QApplication::clipboard()->text(), QString("/p/a.c"));

    // The folder goes to the desktop's opener; a relative path is taken from the project folder.
    FolderOpener opener;
    // The handler is found by slot name, so Open must stay a slot; it is unregistered before the
    // check so later tests get the default opener.
    QDesktopServices::setUrlHandler("file", &opener, "Open");
    QVERIFY(TriggerAction(m_form.get(), "OpenFolder"));
    Ws().Tree().SetText(Category(nkCSources)->Child(0), "src/b.c");
    QVERIFY(TriggerAction(m_form.get(), "OpenFolder"));
    QDesktopServices::unsetUrlHandler("file");
    // "/p/a.c" gives "/p"; the relative "src/b.c" is joined to ProjectDir, which ends with "/",
    // giving the project's "src" folder.
    QCOMPARE(opener.opened,
             QStringList({"/p", QString::fromStdString(Ws().ProjectDir()) + "src"}));
  }
};

QTEST_MAIN(TreeContextMenuTest)
#include "tree_context_menu_test.moc"
