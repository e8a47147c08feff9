#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "formats/process_diff.h"
#include "formats/process_file.h"
#include "formats/process_file_reader.h"

class QLabel;
class QTabWidget;
class QTableView;

namespace vornel {

class ImageGauge;
class ImageLayoutBar;
class ImageTableModel;
class Workspace;

// The project's process file as read back from disk: the header with the
// meaning of each field, the export and import tables and the objects, a
// picture of the layout, the size against "Max memory", and what changed
// since the file that the last write replaced.
class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(const Workspace& workspace, QWidget* parent = nullptr);
  ~ImageView() override;

  // Reads the project's process file again.
  void Refresh();
  // After a write: keeps the summary of the replaced file to mark what changed.
  void ShowWritten(const ProcessFileResult& result);
  // Shows a file already read: the picture, the gauge, the tables and the
  // changes against the kept summary.
  void ShowImage(std::shared_ptr<const ProcessFileInfo> info);
  // Selects the object's row.
  void SelectObject(int objectIndex);

  // What is shown, for the window and its tests.
  const ProcessFileInfo* Info() const { return m_info.get(); }
  const ProcessDiff* Changes() const { return m_diff ? &*m_diff : nullptr; }
  QString StatusText() const;
  ImageLayoutBar* Bar() const { return m_bar; }
  ImageGauge* Gauge() const { return m_gauge; }

 signals:
  // A click on an object in the picture: the window selects its tree node.
  void ObjectActivated(int objectIndex);

 private:
  void FillHeader();
  void FillExports();
  void FillImports();
  void FillObjects();
  void ShowLegend();
  void ShowChanges();
  void ShowProblem(const QString& text);
  QString ConfigurationName(std::uint8_t index) const;

  const Workspace& m_ws;
  std::shared_ptr<const ProcessFileInfo> m_info;
  std::shared_ptr<const ProcessFileInfo> m_previous;
  std::string m_previousPath;
  std::optional<ProcessDiff> m_diff;
  QLabel* m_status;
  ImageLayoutBar* m_bar;
  ImageGauge* m_gauge;
  QLabel* m_legend;
  QLabel* m_totals;
  QLabel* m_changes;
  QTabWidget* m_tabs;
  QTableView* m_headerTable;
  QTableView* m_exportTable;
  QTableView* m_importTable;
  QTableView* m_objectTable;
  ImageTableModel* m_headerModel;
  ImageTableModel* m_exportModel;
  ImageTableModel* m_importModel;
  ImageTableModel* m_objectModel;
};

}  // namespace vornel
