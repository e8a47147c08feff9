#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "project/workspace.h"

class QComboBox;
class QLineEdit;

namespace vornel {

// Fills a pick-only selector with the code configuration names.
void FillConfigSelector(QComboBox* box, const std::vector<std::string>& names);

// The panel of a binary object (`BinPanel`).
class BinaryPanel : public QWidget {
  Q_OBJECT

 public:
  BinaryPanel(Workspace& workspace, QWidget* parent = nullptr);
  // Shows the selected object's descriptor.
  void ShowBinaryDetails();
  void RefreshConfigurations();
  // The nodes a pick of the configuration goes to when several are selected.
  void SetSelection(std::function<std::vector<TreeNode*>()> selection) { m_selection = std::move(selection); }

 private:
  std::function<std::vector<TreeNode*>()> m_selection;
  Workspace& m_ws;
  QLineEdit* m_name;
  QLineEdit* m_length;
  QComboBox* m_config;
};

// The panel of a C source or LLVM file (`SPanel`).
class SourcePanel : public QWidget {
  Q_OBJECT

 public:
  SourcePanel(Workspace& workspace, QWidget* parent = nullptr);
  void ShowSourceDetails();
  void RefreshConfigurations();
  // The nodes a pick of the configuration goes to when several are selected.
  void SetSelection(std::function<std::vector<TreeNode*>()> selection) { m_selection = std::move(selection); }

 private:
  std::function<std::vector<TreeNode*>()> m_selection;
  Workspace& m_ws;
  QComboBox* m_config;
};

}  // namespace vornel
