// The main window's title, its place on the screen and the Help menu.
#include <QAction>
#include <QDataStream>
#include <QIODevice>
#include <QDialog>
#include <QMoveEvent>
#include <QStyle>
#include <QSplitter>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "ui/build_output_pane.h"
#include "ui/dialogs.h"
#include "ui/help_dialogs.h"
#include "ui/main_form.h"
#include "ui/screen_bounds.h"
#include "ui/widget_text.h"

namespace vornel {

void MainForm::UpdateTitle() {
  const TreeNode* root = m_ws.Tree().Root();
  const QString app = QString::fromUtf8(kAppTitle);
  if (!root) {
    setWindowTitle(app);
    return;
  }
  setWindowTitle(Local(root->Text()) + (m_ws.Modified() ? "*" : "") + " - " + app);
}

QMargins MainForm::FrameMargins() const {
  const QRect client = geometry();
  const QRect frame = frameGeometry();
  const QMargins told(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                      frame.bottom() - client.bottom());
  if (!told.isNull()) return told;
  return {0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 0, 0};
}

void MainForm::ClampToScreen() {
  // The frame counts: clamping the client area alone put the title bar above the screen.
  if (isMaximized() || isFullScreen()) return;
  const QRect client = geometry();
  const QRect clamped = BoundsOnScreen(client, FrameMargins());
  if (clamped != client) setGeometry(clamped);
}

void MainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (m_clampedShown) return;
  m_clampedShown = true;
  m_shownAt.start();
  QTimer::singleShot(0, this, &MainForm::ClampToScreen);
}

void MainForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // The window manager tells the frame a moment after the window is mapped
  // (at any scale): the first move that shows it clamps again, once.
  if (m_clampedWithFrame || !m_shownAt.isValid() || m_shownAt.elapsed() > 5000) return;
  if (frameGeometry() == geometry()) return;
  m_clampedWithFrame = true;
  QTimer::singleShot(0, this, &MainForm::ClampToScreen);
}

namespace {
constexpr quint32 kLayoutVersion = 1;
}  // namespace

std::string MainForm::SavedLayout() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << kLayoutVersion << saveState(static_cast<int>(kLayoutVersion)) << m_splitter->saveState()
      << qint32(m_outputPane->CurrentTab());
  return bytes.toBase64().toStdString();
}

void MainForm::RestoreLayout() {
  if (m_ws.WindowLayout.empty()) return;
  QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(m_ws.WindowLayout));
  QDataStream in(&bytes, QIODevice::ReadOnly);
  quint32 version = 0;
  QByteArray window, splitter;
  qint32 tab = 0;
  in >> version >> window >> splitter >> tab;
  // A layout of another version or a damaged one leaves the designed layout.
  if (in.status() != QDataStream::Ok || version != kLayoutVersion) return;
  restoreState(window, static_cast<int>(kLayoutVersion));
  m_splitter->restoreState(splitter);
  m_outputPane->SetCurrentTab(tab);
}

void MainForm::GettingStartedClick() {
  std::unique_ptr<QDialog> dialog(NewGettingStartedDialog(this));
  m_dialogs.RunModal(*dialog);
}

void MainForm::AboutClick() {
  std::unique_ptr<QDialog> dialog(NewAboutDialog(this));
  m_dialogs.RunModal(*dialog);
}

}  // namespace vornel
