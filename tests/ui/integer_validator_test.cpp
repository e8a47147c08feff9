/*
 * Checks IntegerValidator's states on sample texts, then through the settings panel. Typed letters
 * are refused, a bad value set directly is reported by field name when saving, and a few dialog
 * controls are checked.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "ui/integer_validator.h"
#include "ui_test_support.h"

using namespace vornel;

class IntegerValidatorTest : public WindowTest {
  Q_OBJECT

 private slots:
  void formsValidateAndNameTheField() {
    IntegerValidator validator;
    // Acceptable covers plain, signed, $-prefixed and 0x-prefixed hex numbers, including leading
    // spaces. Intermediate covers texts that could still become a number. Invalid applies once a
    // character rules that out.
    const struct {
      const char* text;
      QValidator::State state;
    } cases[] = {
        {"12", QValidator::Acceptable}, {" -$1F", QValidator::Acceptable}, {"0x10", QValidator::Acceptable},
        {"", QValidator::Intermediate}, {"-", QValidator::Intermediate},   {"0x", QValidator::Intermediate},
        {"12abc", QValidator::Invalid}, {"1 2", QValidator::Invalid},      {"0xG", QValidator::Invalid},
    };
    for (const auto& c : cases) {
      QString text = c.text;
      int pos = 0;
      QVERIFY2(validator.validate(text, pos) == c.state, c.text);
    }

    CreateProject("demo", false);
    Click(Ws().Tree().Root());
    auto* memory = Find<QLineEdit>("MaxMemEdit");
    memory->clear();
    QTest::keyClicks(memory, "12abc");
    QCOMPARE(memory->text(), QString("12"));  // letters are not taken
    // setText bypasses the validator, unlike keyClicks, so the bad text reaches the save check.
    memory->setText("12abc");                 // as a project file may hold it
    QVERIFY(TriggerAction(m_form.get(), "Saveproject"));
    QCOMPARE(m_dialogs->errors, QStringList{"Max allowable memory: '12abc' is not a valid integer value."});

    QVERIFY(Find<QPushButton>("ISetOK")->isDefault());
    QCOMPARE(Find<QPushButton>("CLangBtn")->text(), QString("&Browse..."));
    QVERIFY(!Find<QLineEdit>("CLangEdit")->isReadOnly());
    QVERIFY(Find<QLineEdit>("CLangEdit")->completer());
  }
};

QTEST_MAIN(IntegerValidatorTest)
#include "integer_validator_test.moc"
