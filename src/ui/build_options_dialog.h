#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QFormLayout;
class QLineEdit;

namespace vornel {

class Workspace;

// "Build options": the compiler options the project carries, one line for all
// of its C sources and one per code configuration. Holds nothing between two
// uses: Load fills it, Store hands the texts back on OK.
class BuildOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BuildOptionsDialog(QWidget* parent = nullptr);

  // A row for every configuration of the list and for every configuration
  // the project has options for, listed or not.
  void Load(const Workspace& workspace);
  void Store(Workspace& workspace) const;

  QLineEdit* ProjectEdit() const { return m_project; }
  // "Default configuration": "(none)" first, then the configurations.
  QComboBox* DefaultConfigBox() const { return m_defaultConfig; }
  // The row of a configuration; null when it has none.
  QLineEdit* ConfigEdit(const std::string& config) const;

 private:
  QFormLayout* m_form;
  QLineEdit* m_project;
  QComboBox* m_defaultConfig;
  std::vector<std::string> m_defaultNames;  // the names behind the box's items after "(none)"
  std::vector<std::pair<std::string, QLineEdit*>> m_configs;
};

}  // namespace vornel
