/*
 * Keeps a spin box's text as bytes for the core: SetText clamps a program-set value with SpinFixup
 * and emits nothing, while typing, stepping through SpinStep and the clamp on focus loss all
 * report through Edited.
 */
#include "ui/spin_field.h"

#include <QLineEdit>

#include "ui/widget_text.h"

namespace vornel {

SpinField::SpinField(SpinRange range, QWidget* parent) : QAbstractSpinBox(parent), m_range(range) {
  setAccelerated(true);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    emit Edited(Bytes(text));
  });
}

std::string SpinField::Text() const { return Bytes(lineEdit()->text()); }

void SpinField::SetText(const std::string& text) {
  lineEdit()->setText(Local(SpinFixup(text, m_range)));
}

void SpinField::Replace(const std::string& text) {
  // An unchanged text emits nothing, so leaving a field that is already in range sends no Edited.
  if (text == Text()) return;
  lineEdit()->setText(Local(text));
  emit Edited(text);
}

void SpinField::stepBy(int steps) { Replace(SpinStep(Text(), m_range, steps)); }

QValidator::State SpinField::validate(QString& input, int&) const {
  for (const QChar c : input) {
    if (!c.isDigit() && c != u'+' && c != u'-' && QString(c) != locale().decimalPoint()) return QValidator::Invalid;
  }
  // Only the characters are checked; a form such as "+-" is left for SpinFixup when the field
  // loses focus.
  return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

void SpinField::focusOutEvent(QFocusEvent* event) {
  Replace(SpinFixup(Text(), m_range));
  QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace vornel
