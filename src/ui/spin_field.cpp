#include "ui/spin_field.h"

#include <QLineEdit>

namespace vornel {

SpinField::SpinField(SpinRange range, QWidget* parent) : QAbstractSpinBox(parent), m_range(range) {
  setAccelerated(true);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    emit Edited(text.toLocal8Bit().toStdString());
  });
}

std::string SpinField::Text() const { return lineEdit()->text().toLocal8Bit().toStdString(); }

void SpinField::SetText(const std::string& text) {
  lineEdit()->setText(QString::fromLocal8Bit(SpinFixup(text, m_range)));
}

void SpinField::Replace(const std::string& text) {
  if (text == Text()) return;
  lineEdit()->setText(QString::fromLocal8Bit(text));
  emit Edited(text);
}

void SpinField::stepBy(int steps) { Replace(SpinStep(Text(), m_range, steps)); }

QValidator::State SpinField::validate(QString& input, int&) const {
  for (const QChar c : input) {
    if (!c.isDigit() && c != u'+' && c != u'-' && QString(c) != locale().decimalPoint()) return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

void SpinField::focusOutEvent(QFocusEvent* event) {
  Replace(SpinFixup(Text(), m_range));
  QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace vornel
