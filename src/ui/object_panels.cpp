#include "ui/object_panels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QValidator>

namespace vornel {

namespace {

// Keeps a name within the descriptor's 64-byte field, counted in the bytes
// it is stored as.
class NameBytesValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return input.toLocal8Bit().size() <= static_cast<qsizetype>(ObjectDescriptor::kNameSize) ? Acceptable : Invalid;
  }
};

QComboBox* NewConfigSelector(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setEditable(false);
  return box;
}

}  // namespace

void FillConfigSelector(QComboBox* box, const std::vector<std::string>& names) {
  box->clear();
  for (const auto& name : names) box->addItem(QString::fromLocal8Bit(name));
  box->setCurrentIndex(-1);
}

BinaryPanel::BinaryPanel(Workspace& workspace, QWidget* parent) : QWidget(parent), m_ws(workspace) {
  setObjectName("BinPanel");
  auto* form = new QFormLayout(this);
  m_name = new QLineEdit(this);
  m_name->setObjectName("ObjNameEdit");
  m_name->setValidator(new NameBytesValidator(m_name));
  form->addRow(tr("Object name:"), m_name);
  m_length = new QLineEdit(this);
  m_length->setObjectName("ObjLengthEdit");
  m_length->setReadOnly(true);
  form->addRow(tr("Object length:"), m_length);
  m_config = NewConfigSelector("CodeConfigBox", this);
  form->addRow(tr("Code configuration:"), m_config);

  connect(m_name, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_ws.ObjNameEditChange(text.toLocal8Bit().toStdString()); });
  connect(m_config, &QComboBox::activated, this, [this](int index) { m_ws.CodeConfigBoxChange(index); });
  RefreshConfigurations();
}

void BinaryPanel::RefreshConfigurations() { FillConfigSelector(m_config, m_ws.CodeConfigList()); }

void BinaryPanel::ShowBinaryDetails() {
  const auto details = m_ws.ShowBinaryDetails();
  if (!details) return;
  m_name->setText(QString::fromLocal8Bit(details->name));
  m_length->setText(QString::fromLocal8Bit(details->lengthText));
  m_config->setCurrentIndex(details->configIndex < m_config->count() ? details->configIndex : -1);
}

SourcePanel::SourcePanel(Workspace& workspace, QWidget* parent) : QWidget(parent), m_ws(workspace) {
  setObjectName("SPanel");
  auto* form = new QFormLayout(this);
  m_config = NewConfigSelector("SourceConfigBox", this);
  form->addRow(tr("Code configuration:"), m_config);
  connect(m_config, &QComboBox::activated, this, [this](int index) { m_ws.SourceConfigBoxChange(index); });
  RefreshConfigurations();
}

void SourcePanel::RefreshConfigurations() { FillConfigSelector(m_config, m_ws.CodeConfigList()); }

void SourcePanel::ShowSourceDetails() { m_config->setCurrentIndex(m_ws.ShowSourceDetails()); }

}  // namespace vornel
