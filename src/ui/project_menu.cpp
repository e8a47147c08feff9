/*
 * Builds the Project menu on the menu bar from node commands, each given through Add with an
 * object name, a label, the main form's handler and an optional shortcut, with named separators
 * between groups. Two checkable actions set the workspace's tree arrangement flags and have the
 * form rearrange the tree. Remove and rename are also added to the tree view, and the form's
 * ProjectItemClick runs each time before the menu opens.
 */
#include "ui/project_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

#include "ui/main_form.h"

namespace vornel {

ProjectMenu::ProjectMenu(MainForm& form, QMenuBar* bar, QTreeView* tree)
    : CommandMenu(form, bar->addMenu(MainForm::tr("&Project"))) {
  // Object names on the menu and its actions give each a fixed name that stays the same when the
  // labels are translated.
  m_menu->setObjectName("ProjectItem");
  Add(NodeCommand::AddCSource, "AddCsource", "Add &C-source...", &MainForm::AddCsourceClick);
  Add(NodeCommand::AddAssmSource, "AddASMsource1", "Add &ASSM-source...", &MainForm::AddASMsource1Click);
  Add(NodeCommand::AddExport, "AddExport", "Add &exported procedure entry", &MainForm::AddExportClick);
  Add(NodeCommand::AddImport, "AddImport", "Add &imported procedure entry", &MainForm::AddImportClick);
  Add(NodeCommand::AddBinary, "AddbinarytoprojectItem", "Add &binary to project...",
      &MainForm::AddbinarytoprojectItemClick);
  Add(NodeCommand::AddFolder, "AddFolderItem", "Add &folder...", &MainForm::AddFolderClick);
  m_menu->addSeparator()->setObjectName("N1");
  Add(NodeCommand::CreateProcessFile, "CreateProcFile", "Create &process file", &MainForm::CreateProcFileClick);
  m_menu->addSeparator()->setObjectName("N3");
  Add(NodeCommand::BuildOptions, "BuildOptionsItem", "Build &options...", &MainForm::BuildOptionsClick);
  Add(NodeCommand::MakePathsRelative, "MakePathsRelative", "&Make paths relative", &MainForm::MakePathsRelativeClick);
  m_menu->addSeparator()->setObjectName("N5");
  // Delete and F2 act on the tree only: in a text field they keep their meaning.
  QAction* remove = Add(NodeCommand::Remove, "RemoveItem", "&Remove from project", &MainForm::RemoveItemClick,
                        QKeySequence::Delete);
  QAction* rename = Add(NodeCommand::Rename, "RenameItem", "Re&name", &MainForm::RenameItemClick,
                        QKeySequence(Qt::Key_F2));
  Add(NodeCommand::ExcludeFromBuild, "ExcludeFromBuildItem", "E&xclude from build", &MainForm::ExcludeFromBuildClick);
  Add(NodeCommand::IncludeInBuild, "IncludeInBuildItem", "Include in b&uild", &MainForm::IncludeInBuildClick);
  m_menu->addSeparator()->setObjectName("N6");
  // A view of the tree, kept in the settings file; the project keeps its order.
  QAction* group = m_menu->addAction(MainForm::tr("&Group by folder"));
  group->setObjectName("GroupByFolderItem");
  group->setCheckable(true);
  // Each toggle writes the workspace flag first and then rearranges, so ArrangeTree reads the new
  // value.
  connect(group, &QAction::toggled, &form, [&form](bool on) {
    form.GetWorkspace().TreeGroupByFolder = on;
    form.ArrangeTree();
  });
  QAction* byName = m_menu->addAction(MainForm::tr("&Sort by name"));
  byName->setObjectName("SortByNameItem");
  byName->setCheckable(true);
  // Same pattern as grouping: the sort flag is written before the tree is arranged again.
  connect(byName, &QAction::toggled, &form, [&form](bool on) {
    form.GetWorkspace().TreeSortByName = on;
    form.ArrangeTree();
  });
  // With a widget-with-children context and the actions added to the tree, Delete and F2 fire only
  // while the focus is in the tree or one of its children.
  for (QAction* action : {remove, rename}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tree->addAction(action);
  }
  // Connected last, once every action exists.
  connect(m_menu, &QMenu::aboutToShow, &form, &MainForm::ProjectItemClick);
}

}  // namespace vornel
