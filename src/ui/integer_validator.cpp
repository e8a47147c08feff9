#include "ui/integer_validator.h"

#include <QRegularExpression>

#include "text/integer_text.h"
#include "ui/widget_text.h"

namespace vornel {

QValidator::State IntegerValidator::validate(QString& input, int&) const {
  if (ParseInteger(Bytes(input))) return Acceptable;
  // A prefix of a valid text; too many digits are left to the range check.
  static const QRegularExpression partial(QStringLiteral("^[ \\t]*[+-]?(([$]|0?[xX])[0-9a-fA-F]*|[0-9]*)$"));
  return partial.match(input).hasMatch() ? Intermediate : Invalid;
}

}  // namespace vornel
