#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "formats/process_file_reader.h"
#include "formats/process_image_layout.h"

namespace vornel {

// The colour of a configuration's objects in the picture and its legend.
QColor ConfigurationColor(std::uint8_t configurationIndex);

// The process file drawn to scale: header, tables, then each object in its
// configuration's colour with its padding shaded; objects too narrow to see
// merge into a hatched run that counts them, banded in its configurations'
// colours by their share of its bytes. Hovering tells what lies under the
// mouse; a click on an object reports it.
class ImageLayoutBar : public QWidget {
  Q_OBJECT

 public:
  explicit ImageLayoutBar(QWidget* parent = nullptr);

  void SetImage(std::shared_ptr<const ProcessFileInfo> info);
  // The blocks as drawn at the current width.
  const std::vector<LayoutBlock>& Blocks() const { return m_blocks; }
  // The block under pixel column x, or null.
  const LayoutBlock* BlockAt(int x) const;
  // The tooltip for a block: what, where, how large.
  QString BlockText(const LayoutBlock& block) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The picture is zoom times as wide as the bar (at least 1); the wheel
  // zooms around the mouse, a drag or Shift+wheel pans, a double click shows
  // all of it again. Offset: the picture's pixel at the bar's left edge.
  double Zoom() const { return m_zoom; }
  int Offset() const { return m_offset; }
  void SetZoom(double zoom, int aroundX);
  void PanBy(int pixels);

 signals:
  // A click on an object (the first of a merged run).
  void ObjectClicked(int objectIndex);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Relayout();
  QRect BarRect() const;
  int PictureWidth() const;
  // A merged run painted as the shares of its configurations' colours.
  void PaintMerged(QPainter& painter, const QRect& area, const LayoutBlock& block) const;

  std::shared_ptr<const ProcessFileInfo> m_info;
  std::vector<LayoutBlock> m_blocks;
  double m_zoom = 1.0;
  int m_offset = 0;
  // A left press: where, and whether it became a drag.
  std::optional<QPoint> m_pressAt;
  int m_pressOffset = 0;
  bool m_dragged = false;
};

// A filled gauge of the file's size against "Max memory"; red above 100%.
class ImageGauge : public QWidget {
  Q_OBJECT

 public:
  explicit ImageGauge(QWidget* parent = nullptr);

  void SetValues(std::uint64_t used, std::uint64_t limit);
  double Fraction() const;
  bool Over() const { return m_used > m_limit; }
  QString Text() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::uint64_t m_used = 0;
  std::uint64_t m_limit = 0;
};

}  // namespace vornel
