/*
 * Builds a modal form for a project's build options: compiler and converter options for the whole
 * project, the output folder, a default configuration box, and a compiler and converter line per
 * code configuration. Load must run before Store. Load rebuilds the per-configuration rows and the
 * names behind the box from the workspace. Store writes the edited texts into a copy of the
 * workspace's options and hands that copy to SetOptions. The ConfigRows vector ties each
 * configuration name to its two edits, and ConfigEdit and ConverterConfigEdit look them up by
 * name.
 */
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
                             "source's configuration, then the options of Settings > Settings. The LLVM to ASSM "
                             "converter gets the options of Settings > Settings, the project's, then those of the "
                             "configuration."),
                          this);
  note->setWordWrap(true);
  layout->addWidget(note);
  // The constructor fills the form with the fixed rows; Load appends the per-configuration rows
  // after them, so they always sit below the default configuration box.
  m_form = new QFormLayout;
  layout->addLayout(m_form);
  m_project = new QLineEdit(this);
  m_project->setObjectName("CompilerOptionsEdit");
  m_project->setMinimumWidth(420);
  m_project->setToolTip(tr("For every C source of the project, such as -Iinclude -DBOARD=2"));
  m_form->addRow(tr("Co&mpiler options:"), m_project);
  m_converter = new QLineEdit(this);
  m_converter->setObjectName("ConverterOptionsEdit");
  m_converter->setToolTip(tr("For every LLVM file the build converts to an ASSM source"));
  m_form->addRow(tr("Con&verter options:"), m_converter);
  m_outputFolder = new QLineEdit(this);
  m_outputFolder->setObjectName("OutputFolderEdit");
  m_outputFolder->setToolTip(tr("Where builds write LLVM files, ASSM sources and objects, relative to the project "
                                "folder, mirroring the sources' folders; empty: the project folder itself"));
  m_form->addRow(tr("O&utput folder:"), m_outputFolder);
  m_defaultConfig = new QComboBox(this);
  m_defaultConfig->setObjectName("DefaultConfigBox");
  m_defaultConfig->setToolTip(tr("The code configuration a source or object added without one gets"));
  m_form->addRow(tr("&Default configuration:"), m_defaultConfig);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("BuildOptionsOk");
  // The standard buttons carry no access letter on every platform.
  buttons->button(QDialogButtonBox::Ok)->setText(tr("&OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void BuildOptionsDialog::Load(const Workspace& workspace) {
  // Rows from an earlier Load go first; removeRow deletes each row's label and edit, which is why
  // m_configs is cleared right after, before its pointers could be used again.
  for (const ConfigRows& rows : m_configs) {
    m_form->removeRow(rows.compiler);
    m_form->removeRow(rows.converter);
  }
  m_configs.clear();
  const ProjectOptions& options = workspace.Options();
  m_project->setText(Local(options.compilerOptions));
  m_converter->setText(Local(options.converterOptions));
  m_outputFolder->setText(Local(options.outputFolder));
  m_defaultConfig->clear();
  // Item 0 stands for no default, and item i+1 shows m_defaultNames[i]; Store relies on this
  // offset of one.
  m_defaultConfig->addItem(tr("(none)"));
  m_defaultNames.clear();
  for (const std::string& name : workspace.CodeConfigList()) {
    // A name the configuration list repeats gets one item: a list {a, b, a} gives the names {a,
    // b}.
    if (std::find(m_defaultNames.begin(), m_defaultNames.end(), name) != m_defaultNames.end()) continue;
    m_defaultNames.push_back(name);
  }
  // A name this machine's instruction sets lack stays as the project has it.
  if (!options.defaultConfig.empty() &&
      std::find(m_defaultNames.begin(), m_defaultNames.end(), options.defaultConfig) == m_defaultNames.end())
    m_defaultNames.push_back(options.defaultConfig);
  for (const std::string& name : m_defaultNames) m_defaultConfig->addItem(Local(name));
  // Because a non-empty default was appended above when missing, the search fails only for an
  // empty default. With names {a, b} and default "b", chosen is at offset 1 and the box shows
  // index 2; an empty default shows index 0.
  const auto chosen = std::find(m_defaultNames.begin(), m_defaultNames.end(), options.defaultConfig);
  m_defaultConfig->setCurrentIndex(options.defaultConfig.empty() || chosen == m_defaultNames.end()
                                       ? 0
                                       : 1 + static_cast<int>(chosen - m_defaultNames.begin()));
  // Rows follow the configuration list's order, then any configuration named only by the project's
  // compiler or converter per-configuration options, in the order those options give.
  std::vector<std::string> names = workspace.CodeConfigList();
  for (const ConfigOptionTexts* texts : {&options.configOptions, &options.converterConfigOptions}) {
    for (const auto& [config, text] : *texts) {
      if (std::find(names.begin(), names.end(), config) == names.end()) names.push_back(config);
    }
  }
  for (const std::string& config : names) {
    // A name listed twice gets one row.
    if (ConfigEdit(config)) continue;
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString("CompilerOptionsEdit_") + Local(config));
    edit->setText(Local(options.ForConfig(config)));
    edit->setToolTip(tr("For the C sources of configuration %1 only, such as -D%1").arg(Local(config)));
    // Inserting at rowCount appends the row at the form's end.
    m_form->insertRow(m_form->rowCount(), tr("Compiler options %1:").arg(Local(config)), edit);
    auto* converter = new QLineEdit(this);
    converter->setObjectName(QString("ConverterOptionsEdit_") + Local(config));
    converter->setText(Local(options.ConverterForConfig(config)));
    converter->setToolTip(tr("For the LLVM files of configuration %1 only").arg(Local(config)));
    m_form->insertRow(m_form->rowCount(), tr("Converter options %1:").arg(Local(config)), converter);
    m_configs.push_back({config, edit, converter});
  }
}

// A linear search of m_configs by name; it yields null before the first Load and for a
// configuration without a row.
QLineEdit* BuildOptionsDialog::ConfigEdit(const std::string& config) const {
  for (const ConfigRows& rows : m_configs) {
    if (rows.config == config) return rows.compiler;
  }
  return nullptr;
}

QLineEdit* BuildOptionsDialog::ConverterConfigEdit(const std::string& config) const {
  for (const ConfigRows& rows : m_configs) {
    if (rows.config == config) return rows.converter;
  }
  return nullptr;
}

void BuildOptionsDialog::Store(Workspace& workspace) const {
  // A copy of the current options, so any field the dialog does not show keeps its value.
  ProjectOptions options = workspace.Options();
  options.compilerOptions = Bytes(m_project->text());
  options.converterOptions = Bytes(m_converter->text());
  options.outputFolder = Bytes(m_outputFolder->text());
  for (const ConfigRows& rows : m_configs) {
    options.SetForConfig(rows.config, Bytes(rows.compiler->text()));
    options.SetConverterForConfig(rows.config, Bytes(rows.converter->text()));
  }
  const int picked = m_defaultConfig->currentIndex();
  // Index 0 "(none)" stores an empty name; with names {a, b}, index 2 stores m_defaultNames[1],
  // which is "b".
  options.defaultConfig = picked > 0 ? m_defaultNames[static_cast<std::size_t>(picked - 1)] : std::string();
  workspace.SetOptions(std::move(options));
}

}  // namespace vornel
