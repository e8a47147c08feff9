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

// "Build options": the output folder and the compiler's and the converter's
// options the project carries, one line for all of its sources and one per
// code configuration. Holds nothing between two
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
  QLineEdit* ConverterConfigEdit(const std::string& config) const;

 private:
  struct ConfigRows {
    std::string config;
    QLineEdit* compiler;
    QLineEdit* converter;
  };
  QFormLayout* m_form;
  QLineEdit* m_outputFolder;
  QLineEdit* m_project;
  QLineEdit* m_converter;
  std::vector<ConfigRows> m_configs;
  QComboBox* m_defaultConfig;
  std::vector<std::string> m_defaultNames;  // the names behind the box's items after "(none)"
};

}  // namespace vornel
