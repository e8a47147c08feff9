#include "ui/build_options_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "project/workspace.h"
#include "ui/widget_text.h"

namespace vornel {

BuildOptionsDialog::BuildOptionsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("BuildOptionsDlg");
  setWindowTitle(tr("Build options"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(tr("Kept in the project file. A compile gets the project's options, then those of the "
                             "source's configuration, then the options of Settings > Settings."),
                          this);
  note->setWordWrap(true);
  layout->addWidget(note);
  m_form = new QFormLayout;
  layout->addLayout(m_form);
  m_project = new QLineEdit(this);
  m_project->setObjectName("CompilerOptionsEdit");
  m_project->setMinimumWidth(420);
  m_project->setToolTip(tr("For every C source of the project, such as -Iinclude -DBOARD=2"));
  m_form->addRow(tr("Compiler options:"), m_project);
  m_defaultConfig = new QComboBox(this);
  m_defaultConfig->setObjectName("DefaultConfigBox");
  m_defaultConfig->setToolTip(tr("The code configuration a source or object added without one gets"));
  m_form->addRow(tr("Default configuration:"), m_defaultConfig);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("BuildOptionsOk");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void BuildOptionsDialog::Load(const Workspace& workspace) {
  for (auto& [config, edit] : m_configs) m_form->removeRow(edit);
  m_configs.clear();
  const ProjectOptions& options = workspace.Options();
  m_project->setText(Local(options.compilerOptions));
  m_defaultConfig->clear();
  m_defaultConfig->addItem(tr("(none)"));
  m_defaultNames.clear();
  for (const std::string& name : workspace.CodeConfigList()) {
    if (std::find(m_defaultNames.begin(), m_defaultNames.end(), name) != m_defaultNames.end()) continue;
    m_defaultNames.push_back(name);
  }
  // A name this machine's instruction sets lack stays as the project has it.
  if (!options.defaultConfig.empty() &&
      std::find(m_defaultNames.begin(), m_defaultNames.end(), options.defaultConfig) == m_defaultNames.end())
    m_defaultNames.push_back(options.defaultConfig);
  for (const std::string& name : m_defaultNames) m_defaultConfig->addItem(Local(name));
  const auto chosen = std::find(m_defaultNames.begin(), m_defaultNames.end(), options.defaultConfig);
  m_defaultConfig->setCurrentIndex(options.defaultConfig.empty() || chosen == m_defaultNames.end()
                                       ? 0
                                       : 1 + static_cast<int>(chosen - m_defaultNames.begin()));
  std::vector<std::string> names = workspace.CodeConfigList();
  for (const auto& [config, text] : options.configOptions) {
    if (std::find(names.begin(), names.end(), config) == names.end()) names.push_back(config);
  }
  for (const std::string& config : names) {
    // A name listed twice gets one row.
    if (ConfigEdit(config)) continue;
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString("CompilerOptionsEdit_") + Local(config));
    edit->setText(Local(options.ForConfig(config)));
    edit->setToolTip(tr("For the C sources of configuration %1 only, such as -D%1").arg(Local(config)));
    m_form->insertRow(m_form->rowCount(), tr("Compiler options %1:").arg(Local(config)), edit);
    m_configs.emplace_back(config, edit);
  }
}

QLineEdit* BuildOptionsDialog::ConfigEdit(const std::string& config) const {
  for (const auto& [name, edit] : m_configs) {
    if (name == config) return edit;
  }
  return nullptr;
}

void BuildOptionsDialog::Store(Workspace& workspace) const {
  ProjectOptions options = workspace.Options();
  options.compilerOptions = Bytes(m_project->text());
  for (const auto& [config, edit] : m_configs) options.SetForConfig(config, Bytes(edit->text()));
  const int picked = m_defaultConfig->currentIndex();
  options.defaultConfig = picked > 0 ? m_defaultNames[static_cast<std::size_t>(picked - 1)] : std::string();
  workspace.SetOptions(std::move(options));
}

}  // namespace vornel
