#include "ui/image_layout_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "ui/widget_text.h"

namespace vornel {

namespace {

constexpr int kBarHeight = 36;
const QColor kHeaderColor(0x60, 0x60, 0x60);
const QColor kExportsColor(0xC0, 0x90, 0x30);
const QColor kImportsColor(0x90, 0x60, 0xB0);
const QColor kMergedColor(0x80, 0x80, 0x80);

QString Bytes(std::uint64_t bytes) { return QLocale::c().toString(static_cast<qulonglong>(bytes)) + " bytes"; }

}  // namespace

QColor ConfigurationColor(std::uint8_t configurationIndex) {
  // Hues far apart for the first few, then around the circle again, lighter.
  static constexpr int kHues[] = {210, 30, 120, 0, 270, 180, 60, 330};
  const int round = configurationIndex / 8;
  return QColor::fromHsv(kHues[configurationIndex % 8], std::max(80, 170 - 40 * round), 215);
}

ImageLayoutBar::ImageLayoutBar(QWidget* parent) : QWidget(parent) {
  setObjectName("ImageLayoutBar");
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ImageLayoutBar::SetImage(std::shared_ptr<const ProcessFileInfo> info) {
  m_info = std::move(info);
  Relayout();
  update();
}

QSize ImageLayoutBar::sizeHint() const { return {600, kBarHeight + 4}; }
QSize ImageLayoutBar::minimumSizeHint() const { return {100, kBarHeight + 4}; }

QRect ImageLayoutBar::BarRect() const { return rect().adjusted(1, 2, -1, -2); }

void ImageLayoutBar::Relayout() {
  m_blocks.clear();
  if (m_info) m_blocks = LayoutProcessImage(*m_info, BarRect().width());
}

void ImageLayoutBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

const LayoutBlock* ImageLayoutBar::BlockAt(int x) const {
  const int column = x - BarRect().left();
  auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), column,
                             [](int c, const LayoutBlock& block) { return c < block.x0; });
  if (it == m_blocks.begin()) return nullptr;
  --it;
  return column < it->x1 ? &*it : nullptr;
}

QString ImageLayoutBar::BlockText(const LayoutBlock& block) const {
  const QString where = tr("offset %1, %2").arg(block.offset).arg(Bytes(block.bytes));
  switch (block.kind) {
    case LayoutBlock::Kind::kHeader: return tr("Header: %1").arg(where);
    case LayoutBlock::Kind::kExports:
      return tr("Export table, %1 entries: %2").arg(m_info->header.exportCount).arg(where);
    case LayoutBlock::Kind::kImports:
      return tr("Import table, %1 entries: %2").arg(m_info->header.importCount).arg(where);
    case LayoutBlock::Kind::kMerged:
      return tr("%1 objects, each too small to draw (%2 to %3): %4")
          .arg(block.objectCount)
          .arg(Local(m_info->objects[block.firstObject].name))
          .arg(Local(m_info->objects[block.firstObject + block.objectCount - 1].name))
          .arg(where);
    case LayoutBlock::Kind::kObject: break;
  }
  const ProcessObject& object = m_info->objects[block.firstObject];
  QString text = tr("Object %1 \"%2\": %3").arg(block.firstObject).arg(Local(object.name)).arg(where);
  if (m_info->contentsScanned) text += tr(", padding %1").arg(Bytes(object.paddingLength));
  return text;
}

void ImageLayoutBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect bar = BarRect();
  painter.fillRect(bar, palette().base());
  if (!m_info) return;
  for (const LayoutBlock& block : m_blocks) {
    const QRect area(bar.left() + block.x0, bar.top(), block.x1 - block.x0, bar.height());
    switch (block.kind) {
      case LayoutBlock::Kind::kHeader: painter.fillRect(area, kHeaderColor); break;
      case LayoutBlock::Kind::kExports: painter.fillRect(area, kExportsColor); break;
      case LayoutBlock::Kind::kImports: painter.fillRect(area, kImportsColor); break;
      case LayoutBlock::Kind::kMerged: {
        painter.fillRect(area, kMergedColor.lighter(150));
        painter.fillRect(area, QBrush(kMergedColor.darker(150), Qt::BDiagPattern));
        const QString count = QString::number(block.objectCount);
        if (painter.fontMetrics().horizontalAdvance(count) + 4 < area.width()) {
          painter.setPen(palette().color(QPalette::Text));
          painter.drawText(area, Qt::AlignCenter, count);
        }
        break;
      }
      case LayoutBlock::Kind::kObject: {
        const ProcessObject& object = m_info->objects[block.firstObject];
        const QColor color = ConfigurationColor(object.configurationIndex);
        painter.fillRect(area, color);
        // The trailing 0xFF padding, shaded at its share of the object.
        if (m_info->contentsScanned && object.lengthBytes > 0 && object.paddingLength > 0) {
          const int pad = static_cast<int>(static_cast<std::uint64_t>(area.width()) * object.paddingLength /
                                           object.lengthBytes);
          if (pad > 0) {
            const QRect padding(area.right() - pad + 1, area.top(), pad, area.height());
            painter.fillRect(padding, color.lighter(130));
            painter.fillRect(padding, QBrush(color.darker(140), Qt::Dense6Pattern));
          }
        }
        if (area.width() >= 4) {
          painter.setPen(color.darker(170));
          painter.drawRect(area.adjusted(0, 0, -1, -1));
        }
        const QString name = Local(object.name);
        if (painter.fontMetrics().horizontalAdvance(name) + 6 < area.width()) {
          painter.setPen(Qt::black);
          painter.drawText(area, Qt::AlignCenter, name);
        }
        break;
      }
    }
  }
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(bar.adjusted(0, 0, -1, -1));
}

void ImageLayoutBar::mouseMoveEvent(QMouseEvent* event) {
  const LayoutBlock* block = BlockAt(event->position().toPoint().x());
  if (block == nullptr) {
    QToolTip::hideText();
    return;
  }
  QToolTip::showText(event->globalPosition().toPoint(), BlockText(*block), this);
}

void ImageLayoutBar::mousePressEvent(QMouseEvent* event) {
  const LayoutBlock* block = BlockAt(event->position().toPoint().x());
  if (event->button() != Qt::LeftButton || block == nullptr) return;
  if (block->kind == LayoutBlock::Kind::kObject || block->kind == LayoutBlock::Kind::kMerged)
    emit ObjectClicked(static_cast<int>(block->firstObject));
}

ImageGauge::ImageGauge(QWidget* parent) : QWidget(parent) {
  setObjectName("ImageGauge");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ImageGauge::SetValues(std::uint64_t used, std::uint64_t limit) {
  m_used = used;
  m_limit = limit;
  setToolTip(Text());
  // The text always fits: the gauge is as wide as it.
  setMinimumWidth(sizeHint().width());
  updateGeometry();
  update();
}

double ImageGauge::Fraction() const {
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
  return {std::max(200, fontMetrics().horizontalAdvance(Text()) + 16), fontMetrics().height() + 10};
}

void ImageGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(area, palette().base());
  const double shown = std::clamp(Fraction(), 0.0, 1.0);
  const QRect filled(area.left(), area.top(), static_cast<int>(area.width() * shown + 0.5), area.height());
  painter.fillRect(filled, Over() ? QColor(0xD0, 0x30, 0x30) : QColor(0x40, 0xA0, 0x50));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(area);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(area, Qt::AlignCenter, Text());
}

}  // namespace vornel
