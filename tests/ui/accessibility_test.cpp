#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <memory>

#include "ui/help_dialogs.h"
#include "ui/main_form.h"
#include "ui_test_support.h"

using namespace vornel;

namespace {

// A part of another control (a combo box's line edit, a view's header, a tab
// bar's scroll buttons) is named by the control it belongs to.
bool PartOfAControl(const QWidget* widget) {
  for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabBar*>(w) ||
        qobject_cast<const QScrollBar*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QLineEdit*>(w) || qobject_cast<const QMenuBar*>(w))
      return true;
  }
  return false;
}

bool IsControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// Every control under root without a name a screen reader can say: its own
// accessible name, a buddy label's text or its caption. A combo box must be
// named for its purpose, not by the value it shows.
QStringList Unnamed(QWidget* root) {
  QStringList unnamed;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!IsControl(w) || PartOfAControl(w)) continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    const QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
    const auto* combo = qobject_cast<const QComboBox*>(w);
    if (name.isEmpty() || (combo && combo->accessibleName().isEmpty()))
      unnamed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
  }
  return unnamed;
}

}  // namespace

// The window and its dialogs as a screen reader meets them.
class AccessibilityTest : public WindowTest {
  Q_OBJECT

 private slots:
  void everyControlHasAName() {
    CreateProject("demo", true);
    QVERIFY2(Unnamed(m_form.get()).isEmpty(), qPrintable(Unnamed(m_form.get()).join(", ")));
    const std::unique_ptr<QDialog> started(NewGettingStartedDialog(m_form.get()));
    QVERIFY2(Unnamed(started.get()).isEmpty(), qPrintable(Unnamed(started.get()).join(", ")));
  }

  // Qt Creator's keys bring the output pane forward at Issues and at Output.
  void altOneAndAltFourShowIssuesAndOutput() {
    ShowActive(m_form.get());
    auto* dock = m_form->findChild<QDockWidget*>("BuildOutputDock");
    auto* tabs = m_form->findChild<QTabWidget*>("BuildOutputTabs");
    QVERIFY(dock->isHidden());
    QTest::keyClick(m_form.get(), Qt::Key_1, Qt::AltModifier);
    QVERIFY(!dock->isHidden());
    QCOMPARE(tabs->currentIndex(), 1);
    // The designed layout leaves the tree two thirds of the window.
    QTRY_VERIFY2(dock->height() <= m_form->height() / 2, qPrintable(QStringLiteral("%1 of %2").arg(dock->height()).arg(m_form->height())));
    QTest::keyClick(m_form.get(), Qt::Key_4, Qt::AltModifier);
    QCOMPARE(tabs->currentIndex(), 0);
  }

  // Every labelled field and every button of the dialogs has an access letter.
  void everyDialogFieldHasAnAccessLetter() {
    QList<QDialog*> dialogs = m_form->findChildren<QDialog*>();
    const std::unique_ptr<QDialog> started(NewGettingStartedDialog(m_form.get()));
    dialogs << started.get();
    QStringList without;
    for (QDialog* dialog : dialogs) {
      for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->buddy() && !label->text().contains(u'&')) without << dialog->objectName() + ": " + label->text();
      for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (!button->text().isEmpty() && !button->text().contains(u'&'))
          without << dialog->objectName() + ": " + button->text();
    }
    QVERIFY2(without.isEmpty(), qPrintable(without.join("\n")));
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
