// The image view's place in the window: a tab of the build output dock, the
// "Process image" command, and the hooks after each write of the process file.
#include <QDockWidget>
#include <QTabWidget>
#include <QTreeView>

#include "formats/process_file.h"
#include "formats/process_image_layout.h"
#include "ui/build_output_pane.h"
#include "ui/image_view.h"
#include "ui/main_form.h"
#include "ui/project_tree_model.h"
#include "ui/widget_text.h"

namespace vornel {

QWidget* MainForm::BuildOutputTabs() {
  m_imageView = new ImageView(m_ws);
  // The image is one more tab beside the pane's own (output, issues, pending);
  // a pane without tabs gets a tab widget around it.
  QWidget* dockWidget = m_outputPane;
  m_outputTabs = m_outputPane->findChild<QTabWidget*>("BuildOutputTabs");
  if (m_outputTabs == nullptr) {
    m_outputTabs = new QTabWidget(m_outputDock);
    m_outputTabs->setObjectName("BuildOutputDockTabs");
    m_outputTabs->addTab(m_outputPane, tr("Output"));
    dockWidget = m_outputTabs;
  }
  m_outputTabs->addTab(m_imageView, tr("Image"));
  // Read when it is looked at: the project may have changed since the last time.
  connect(m_outputTabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (m_outputTabs->widget(index) == m_imageView) m_imageView->Refresh();
  });
  connect(m_imageView, &ImageView::ObjectActivated, this, &MainForm::SelectObjectNode);
  return dockWidget;
}

void MainForm::ProcessImageClick() {
  if (m_outputDock->isHidden()) m_outputDock->show();
  if (m_outputTabs->currentWidget() == m_imageView)
    m_imageView->Refresh();
  else
    m_outputTabs->setCurrentWidget(m_imageView);  // refreshes it
  m_outputDock->raise();
}

void MainForm::ShowProcessWritten(const ProcessFileResult& result) {
  m_outputPane->AppendNote(Local(result.changeLine), false);
  m_imageView->ShowWritten(result);
}

void MainForm::SelectObjectNode(int objectIndex) {
  const ProcessFileInfo* info = m_imageView->Info();
  if (info == nullptr || objectIndex < 0) return;
  const std::vector<TreeNode*> nodes = ObjectNodes(m_ws, *info);
  if (static_cast<std::size_t>(objectIndex) >= nodes.size() || nodes[static_cast<std::size_t>(objectIndex)] == nullptr)
    return;
  TreeNode* node = nodes[static_cast<std::size_t>(objectIndex)];
  m_ws.Tree().Select(node);
  m_tree->scrollTo(m_model->IndexOf(node));
}

}  // namespace vornel
