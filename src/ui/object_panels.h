#pragma once

#include <QWidget>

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

 private:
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

 private:
  Workspace& m_ws;
  QComboBox* m_config;
};

}  // namespace vornel
