#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "project/workspace.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vornel {

struct LabelItems;

// The panel of an exported procedure entry (`ExpPanel`). Every user change is
// written straight into the entry string of the selected node.
class ExportPanel : public QWidget {
  Q_OBJECT

 public:
  // showError: how the window reports a label list that cannot be read.
  ExportPanel(Workspace& workspace, std::function<void(const std::string&)> showError, QWidget* parent = nullptr);

  void ShowExportEntry();
  // Keeps the object selector's items equal to the object name list.
  void RefreshObjects();

 private:
  void ApplyLabels(const LabelItems& labels);
  void FlagsChanged();

  Workspace& m_ws;
  std::function<void(const std::string&)> m_showError;
  QComboBox* m_object;
  QComboBox* m_entry;
  QComboBox* m_pl;
  QComboBox* m_type;
  std::array<QCheckBox*, 4> m_boxes{};
};

// The panel of an imported procedure entry (`ImportPanel`).
class ImportPanel : public QWidget {
  Q_OBJECT

 public:
  ImportPanel(Workspace& workspace, QWidget* parent = nullptr);
  void ShowImportEntry();

 private:
  Workspace& m_ws;
  QLineEdit* m_process;
  QLineEdit* m_entryName;
};

}  // namespace vornel
