#pragma once

#include <QValidator>

namespace vornel {

// Lets the user type only what can become an integer as the program reads
// one: blanks, a sign, decimal digits or "$", "0x", "x" and hexadecimal
// digits. A text on its way there (a lone sign, a bare prefix, an empty
// field) is intermediate.
class IntegerValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

}  // namespace vornel
