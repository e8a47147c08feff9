/*
 * Draws a read process file as a zoomable horizontal strip, plus a gauge of its size against a
 * limit. ImageLayoutBar keeps the file info and asks LayoutProcessImage for blocks at the picture
 * width, which is the bar width times the zoom. Each change of image, zoom, pan or size goes
 * through Relayout, which rebuilds the blocks and clamps the offset, before a repaint. Press, move
 * and release share the press state to tell a click, which reports an object, from a drag, which
 * pans. ImageGauge paints the used share of a limit with its text over it.
 */
#include "ui/image_layout_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <map>

#include "ui/widget_text.h"

namespace vornel {

namespace {

// The size hints add 4 for the 2-pixel top and bottom insets that BarRect takes off.
constexpr int kBarHeight = 36;
const QColor kHeaderColor(0x60, 0x60, 0x60);
const QColor kExportsColor(0xC0, 0x90, 0x30);
const QColor kImportsColor(0x90, 0x60, 0xB0);
const QColor kMergedColor(0x80, 0x80, 0x80);

// Uses the C locale, so the number reads the same whatever the user's locale is.
QString Bytes(std::uint64_t bytes) { return QLocale::c().toString(static_cast<qulonglong>(bytes)) + " bytes"; }

}  // namespace

QColor ConfigurationColor(std::uint8_t configurationIndex) {
  // Hues far apart for the first few, then around the circle again, lighter.
  static constexpr int kHues[] = {210, 30, 120, 0, 270, 180, 60, 330};
  // Every 8 indices start a new round over the same hues. Index 9 is round 1 with hue 30 and
  // saturation 130; from round 4 on, saturation stays at its floor of 80, while value is always
  // 215.
  const int round = configurationIndex / 8;
  return QColor::fromHsv(kHues[configurationIndex % 8], std::max(80, 170 - 40 * round), 215);
}

ImageLayoutBar::ImageLayoutBar(QWidget* parent) : QWidget(parent) {
  setObjectName("ImageLayoutBar");
  // Tracking lets mouseMoveEvent run with no button held, which the hover tooltips need.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ImageLayoutBar::SetImage(std::shared_ptr<const ProcessFileInfo> info) {
  // A null info empties the blocks in Relayout, so the bar paints blank.
  m_info = std::move(info);
  Relayout();
  update();
}

QSize ImageLayoutBar::sizeHint() const { return {600, kBarHeight + 4}; }
QSize ImageLayoutBar::minimumSizeHint() const { return {100, kBarHeight + 4}; }

// Leaves room for the one-pixel frame drawn in paintEvent, with a pixel more above and below.
QRect ImageLayoutBar::BarRect() const { return rect().adjusted(1, 2, -1, -2); }

int ImageLayoutBar::PictureWidth() const {
  // Capped so the width stays well inside int; the cap is reached only when bar width times 4096
  // passes 10,000,000.
  return static_cast<int>(std::min(1e7, BarRect().width() * m_zoom));
}

void ImageLayoutBar::Relayout() {
  m_blocks.clear();
  // BlockAt's binary search relies on the blocks coming in ascending x0.
  if (m_info) m_blocks = LayoutProcessImage(*m_info, PictureWidth());
  // Keeps the visible window inside the picture: offset in [0, picture - bar], so at zoom 1 the
  // offset is always 0. PanBy and drags rely on this to stop at either end.
  m_offset = std::clamp(m_offset, 0, std::max(0, PictureWidth() - BarRect().width()));
}

void ImageLayoutBar::SetZoom(double zoom, int aroundX) {
  // At most a pixel column per 32-byte unit of a file of a few megabytes, and never below the whole file.
  zoom = std::clamp(zoom, 1.0, 4096.0);
  // The mouse's column inside the bar, clamped so a point outside the bar zooms around its nearest
  // edge.
  const int column = std::clamp(aroundX - BarRect().left(), 0, BarRect().width());
  // The picture fraction under the mouse before the zoom; for example offset 0 and column 300 in a
  // 600-pixel picture give 0.5.
  const double at = (m_offset + column) / std::max(1.0, static_cast<double>(PictureWidth()));
  m_zoom = zoom;
  // Keeps that fraction under the mouse: at zoom 2 the picture is 1200 wide, so the offset is 600
  // - 300 = 300, and Relayout then clamps it.
  m_offset = static_cast<int>(at * PictureWidth()) - column;
  Relayout();
  update();
}

void ImageLayoutBar::PanBy(int pixels) {
  // Unbounded here; Relayout brings the offset back into range.
  m_offset += pixels;
  Relayout();
  update();
}

void ImageLayoutBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The picture width follows the bar width, so the blocks are laid out again for the new size.
  Relayout();
}

const LayoutBlock* ImageLayoutBar::BlockAt(int x) const {
  // Converts a widget x into a picture column by adding the pan offset.
  const int column = x - BarRect().left() + m_offset;
  // Finds the first block that starts right of the column. With blocks [0,10) and [10,50), column
  // 10 gives the end, and stepping back lands on [10,50).
  auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), column,
                             [](int c, const LayoutBlock& block) { return c < block.x0; });
  if (it == m_blocks.begin()) return nullptr;
  --it;
  // Columns in a gap between blocks, or past the last one, hit nothing.
  return column < it->x1 ? &*it : nullptr;
}

// Called only with blocks of m_blocks, which exist only while m_info is set.
QString ImageLayoutBar::BlockText(const LayoutBlock& block) const {
  const QString where = tr("offset %1, %2").arg(block.offset).arg(Bytes(block.bytes));
  switch (block.kind) {
    case LayoutBlock::Kind::kHeader: return tr("Header: %1").arg(where);
    case LayoutBlock::Kind::kExports:
      return tr("Export table, %1 entries: %2").arg(m_info->header.exportCount).arg(where);
    case LayoutBlock::Kind::kImports:
      return tr("Import table, %1 entries: %2").arg(m_info->header.importCount).arg(where);
    case LayoutBlock::Kind::kMerged:
      // A merged run is named by its first and last object.
      return tr("%1 objects, each too small to draw (%2 to %3): %4")
          .arg(block.objectCount)
          .arg(Local(m_info->objects[block.firstObject].name))
          .arg(Local(m_info->objects[block.firstObject + block.objectCount - 1].name))
          .arg(where);
    case LayoutBlock::Kind::kObject: break;
  }
  const ProcessObject& object = m_info->objects[block.firstObject];
  QString text = tr("Object %1 \"%2\": %3").arg(block.firstObject).arg(Local(object.name)).arg(where);
  // Padding is reported only when the reader scanned the contents.
  if (m_info->contentsScanned) text += tr(", padding %1").arg(Bytes(object.paddingLength));
  return text;
}

void ImageLayoutBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect bar = BarRect();
  painter.fillRect(bar, palette().base());
  // Without an image the bar stays an empty base-coloured frame.
  if (!m_info) return;
  // Clipping stops blocks that reach past the visible window from drawing over the frame.
  painter.setClipRect(bar);
  for (const LayoutBlock& block : m_blocks) {
    // Skips blocks wholly left or right of the visible window [offset, offset + width).
    if (block.x1 <= m_offset || block.x0 >= m_offset + bar.width()) continue;
    const QRect area(bar.left() + block.x0 - m_offset, bar.top(), block.x1 - block.x0, bar.height());
    switch (block.kind) {
      case LayoutBlock::Kind::kHeader: painter.fillRect(area, kHeaderColor); break;
      case LayoutBlock::Kind::kExports: painter.fillRect(area, kExportsColor); break;
      case LayoutBlock::Kind::kImports: painter.fillRect(area, kImportsColor); break;
      case LayoutBlock::Kind::kMerged: PaintMerged(painter, area, block); break;
      case LayoutBlock::Kind::kObject: {
        const ProcessObject& object = m_info->objects[block.firstObject];
        const QColor color = ConfigurationColor(object.configurationIndex);
        painter.fillRect(area, color);
        // The trailing 0xFF padding, shaded at its share of the object.
        if (m_info->contentsScanned && object.lengthBytes > 0 && object.paddingLength > 0) {
          // The shaded width is the padding's share of the area. For a 200-pixel object of 4096
          // bytes with 1024 of padding this is 50 pixels; the multiply is done in 64 bits so large
          // byte counts do not overflow int.
          const int pad = static_cast<int>(static_cast<std::uint64_t>(area.width()) * object.paddingLength /
                                           object.lengthBytes);
          if (pad > 0) {
            // QRect::right() is left + width - 1, hence the +1 to end exactly at the object's
            // edge.
            const QRect padding(area.right() - pad + 1, area.top(), pad, area.height());
            painter.fillRect(padding, color.lighter(130));
            // A lighter fill with a denser dark pattern over it, so the padding stays in its
            // object's hue.
            painter.fillRect(padding, QBrush(color.darker(140), Qt::Dense6Pattern));
          }
        }
        // Narrower objects get no outline, or they would be all border.
        if (area.width() >= 4) {
          painter.setPen(color.darker(170));
          painter.drawRect(area.adjusted(0, 0, -1, -1));
        }
        const QString name = Local(object.name);
        // The name is drawn only when it fits with 6 pixels to spare; otherwise the tooltip gives
        // it.
        if (painter.fontMetrics().horizontalAdvance(name) + 6 < area.width()) {
          painter.setPen(Qt::black);
          painter.drawText(area, Qt::AlignCenter, name);
        }
        break;
      }
    }
  }
  // The frame is drawn unclipped and last, so it sits over the block edges.
  painter.setClipping(false);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(bar.adjusted(0, 0, -1, -1));
}

void ImageLayoutBar::PaintMerged(QPainter& painter, const QRect& area, const LayoutBlock& block) const {
  // Each configuration's bytes in the run, as bands in its colour from the top.
  std::map<std::uint8_t, std::uint64_t> shares;
  std::uint64_t total = 0;
  // Also stops at the end of the object list, whatever the run's count says.
  for (std::size_t i = block.firstObject; i < block.firstObject + block.objectCount && i < m_info->objects.size(); ++i) {
    const ProcessObject& object = m_info->objects[i];
    // Every object counts at least one byte, so zero-length objects still weigh in the bands.
    shares[object.configurationIndex] += std::max<std::uint64_t>(1, object.lengthBytes);
    total += std::max<std::uint64_t>(1, object.lengthBytes);
  }
  int top = area.top();
  std::uint64_t done = 0;
  // The map orders bands by ascending configuration index, top to bottom.
  for (const auto& [configuration, bytes] : shares) {
    done += bytes;
    // Each band's bottom comes from the running total, so rounding does not add up and the last
    // band ends exactly at the bottom. For example, 300 and 100 bytes in 32 pixels give bands of
    // 24 and 8.
    const int bottom = area.top() + static_cast<int>(static_cast<std::uint64_t>(area.height()) * done / std::max<std::uint64_t>(1, total));
    if (bottom > top) painter.fillRect(QRect(area.left(), top, area.width(), bottom - top), ConfigurationColor(configuration));
    top = bottom;
  }
  // Hatched lightly: a run of objects too small to draw one by one.
  painter.fillRect(area, QBrush(kMergedColor.darker(170), Qt::BDiagPattern));
  const QString count = QString::number(block.objectCount);
  if (painter.fontMetrics().horizontalAdvance(count) + 4 < area.width()) {
    // A box 2 pixels wider than the text on each side, centred and filled with the base colour, so
    // the count reads over the hatching.
    const QRect label = painter.fontMetrics().boundingRect(count).adjusted(-2, 0, 2, 0);
    QRect box(0, 0, label.width(), label.height());
    box.moveCenter(area.center());
    painter.fillRect(box, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(box, Qt::AlignCenter, count);
  }
}

void ImageLayoutBar::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // A horizontal wheel pans; so does a vertical one with Shift held.
  const bool pan = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
  if (pan) {
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    // Angle deltas come in eighths of a degree, 120 per notch, so one notch moves width * 120 /
    // 1200, a tenth of the bar; scrolling up or left moves toward the file's start.
    PanBy(-steps * BarRect().width() / 1200);  // a notch moves a tenth of the bar
  } else if (delta.y() != 0) {
    // Each notch multiplies the zoom by 1.25; two notches give 1.5625, and a notch back divides by
    // 1.25.
    SetZoom(m_zoom * std::pow(1.25, delta.y() / 120.0), static_cast<int>(event->position().x()));
  }
  // Accepted so the wheel does not also scroll a parent.
  event->accept();
}

void ImageLayoutBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Shows the whole file again.
  m_zoom = 1.0;
  m_offset = 0;
  Relayout();
  update();
}

void ImageLayoutBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_pressAt) return;
  const bool dragged = m_dragged;
  const QPoint at = *m_pressAt;
  // The press state is cleared before anything returns, so the next press starts fresh.
  m_pressAt.reset();
  m_dragged = false;
  if (dragged) return;
  // The hit test uses the press position, not the release position.
  const LayoutBlock* block = BlockAt(at.x());
  if (block && (block->kind == LayoutBlock::Kind::kObject || block->kind == LayoutBlock::Kind::kMerged))
    emit ObjectClicked(static_cast<int>(block->firstObject));
}

void ImageLayoutBar::mouseMoveEvent(QMouseEvent* event) {
  if (m_pressAt && (event->buttons() & Qt::LeftButton)) {
    const int moved = event->position().toPoint().x() - m_pressAt->x();
    // Movement over 3 pixels makes the press a drag, so hand jitter during a click still counts as
    // a click. Once set, it stays set until release.
    if (std::abs(moved) > 3) m_dragged = true;
    if (m_dragged) {
      // Measured from the press, not from the last move. Pressed at offset 100 and moved 40 pixels
      // right, the offset becomes 60.
      m_offset = m_pressOffset - moved;
      Relayout();
      update();
      return;
    }
  }
  const LayoutBlock* block = BlockAt(event->position().toPoint().x());
  if (block == nullptr) {
    QToolTip::hideText();
    return;
  }
  // While hovering, the tooltip follows whatever block lies under the mouse.
  QToolTip::showText(event->globalPosition().toPoint(), BlockText(*block), this);
}

void ImageLayoutBar::mousePressEvent(QMouseEvent* event) {
  // A click reports the object on release, unless the press became a drag that panned.
  if (event->button() != Qt::LeftButton) return;
  // Press position and offset are kept for mouseMoveEvent and mouseReleaseEvent.
  m_pressAt = event->position().toPoint();
  m_pressOffset = m_offset;
  m_dragged = false;
}

ImageGauge::ImageGauge(QWidget* parent) : QWidget(parent) {
  setObjectName("ImageGauge");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ImageGauge::SetValues(std::uint64_t used, std::uint64_t limit) {
  m_used = used;
  m_limit = limit;
  // The values are stored first, because Text and sizeHint both read them.
  setToolTip(Text());
  // The text always fits: the gauge is as wide as it.
  setMinimumWidth(sizeHint().width());
  // Tells the layout the minimum width may have changed.
  updateGeometry();
  update();
}

double ImageGauge::Fraction() const {
  // A zero limit gives 0 when nothing is used and a huge fraction otherwise, so the gauge then
  // fills and shows red. Used 3000 of 4000 gives 0.75.
  return m_limit == 0 ? (m_used > 0 ? 1e9 : 0.0) : static_cast<double>(m_used) / static_cast<double>(m_limit);
}

QString ImageGauge::Text() const {
  if (m_limit == 0) return tr("%1 of Max memory 0").arg(Bytes(m_used));
  return tr("%1 of Max memory %2 (%3%)")
      .arg(Bytes(m_used))
      .arg(Bytes(m_limit))
      .arg(Fraction() * 100.0, 0, 'f', Fraction() < 0.1 ? 2 : 1);
}

QSize ImageGauge::sizeHint() const {
  // At least 200 pixels, or the text plus 16 pixels of margin.
  return {std::max(200, fontMetrics().horizontalAdvance(Text()) + 16), fontMetrics().height() + 10};
}

void ImageGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(area, palette().base());
  // Over 100% the fill stops at the full width; the red colour shows the excess. Used equal to
  // limit is not over and stays green.
  const double shown = std::clamp(Fraction(), 0.0, 1.0);
  // The +0.5 rounds the fill to the nearest pixel.
  const QRect filled(area.left(), area.top(), static_cast<int>(area.width() * shown + 0.5), area.height());
  painter.fillRect(filled, Over() ? QColor(0xD0, 0x30, 0x30) : QColor(0x40, 0xA0, 0x50));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(area);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(area, Qt::AlignCenter, Text());
}

}  // namespace vornel
