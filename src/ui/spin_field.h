#pragma once

#include <QAbstractSpinBox>

#include "project/process_settings.h"

namespace vornel {

// A spin field over a decimal text: typing takes digits, signs and the
// decimal separator; up and down step within the range; leaving the field
// clamps a value out of range. Reading the text is the core's business.
class SpinField : public QAbstractSpinBox {
  Q_OBJECT

 public:
  SpinField(SpinRange range, QWidget* parent = nullptr);

  std::string Text() const;
  // A value put by the program is clamped to the range.
  void SetText(const std::string& text);

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

 signals:
  // The user changed the text: typing, a step or the clamp on leaving.
  void Edited(const std::string& text);

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Replace(const std::string& text);
  SpinRange m_range;
};

}  // namespace vornel
