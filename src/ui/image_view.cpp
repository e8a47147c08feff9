/*
 * Shows one process file of the workspace: a status line, the layout bar, a memory gauge, a
 * legend, per-configuration totals, a change summary and tables of header, exports, imports and
 * objects. Refresh checks for a project, a usable process name, an existing file and a readable
 * file; any failure goes to ShowProblem, which empties every shown part. Otherwise ShowImage fills
 * all parts from one shared ProcessFileInfo. ShowWritten keeps the summary handed in by a write,
 * so later refreshes can diff against it; that summary is dropped once the process path changes.
 * Bar clicks select the object's row and are passed on through ObjectActivated.
 */
#include "ui/image_view.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "formats/process_file_layout.h"
#include "formats/process_file_texts.h"
#include "formats/process_image_layout.h"
#include "formats/project_file.h"
#include "platform/file_stamp.h"
#include "project/workspace.h"
#include "text/error.h"
#include "ui/image_layout_bar.h"
#include "ui/widget_text.h"

namespace vornel {

// Rows of ready texts: the tables are filled once per reading of the file, and
// a model of plain rows shows 5,000 objects at once where one item per cell
// would not.
class ImageTableModel : public QAbstractTableModel {
 public:
  // The header list fixes the column count for every row.
  ImageTableModel(QStringList headers, QObject* parent)
      : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

  struct Row {
    // A row may hold fewer cells than there are columns, as the export table's empty entries do;
    // missing cells show as empty.
    QStringList cells;
    QColor background;  // invalid: none
  };

  void SetRows(std::vector<Row> rows) {
    // A reset makes attached views drop the old rows at once, and the model's row count changes
    // with the new rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
  }
  // The row must lie in [0, rowCount()).
  const Row& RowAt(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
  // The longest text of a column (numbers: the widest), so a column sized from
  // a sample of rows can still be made wide enough for all of them.
  QString LongestIn(int column) const {
    QString longest;
    for (const Row& row : m_rows)
      if (column < row.cells.size() && row.cells[column].size() > longest.size()) longest = row.cells[column];
    return longest;
  }
  // Columns whose text is a number, aligned right.
  void SetNumberColumns(std::vector<int> columns) { m_numberColumns = std::move(columns); }

  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const Row& row = RowAt(index.row());
    switch (role) {
      case Qt::DisplayRole:
      // The tooltip repeats the cell, so text cut off by a narrow column can still be read.
      case Qt::ToolTipRole: return index.column() < row.cells.size() ? row.cells[index.column()] : QString();
      case Qt::BackgroundRole: return row.background.isValid() ? QVariant(row.background) : QVariant();
      case Qt::TextAlignmentRole:
        // A linear search, cheap for the few number columns set.
        if (std::find(m_numberColumns.begin(), m_numberColumns.end(), index.column()) != m_numberColumns.end())
          return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Only the horizontal display labels come from here; other roles fall back to the default.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
      return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
  }

 private:
  QStringList m_headers;
  std::vector<Row> m_rows;
  std::vector<int> m_numberColumns;
};

namespace {

// Row backgrounds for grown, shrunk and added objects in FillObjects; other changes get no colour.
const QColor kGrownColor(0xF6, 0xD0, 0xD0);
const QColor kShrunkColor(0xD0, 0xF0, 0xD0);
const QColor kAddedColor(0xD0, 0xE0, 0xF8);

QString Dec(std::uint64_t value) { return QString::number(static_cast<qulonglong>(value)); }

QString Hex(std::uint64_t value, int digits) {
  // Zero-padded to the given digits with upper-case hex digits; toUpper also turns the prefix into
  // "0X", which the replace undoes. Hex(0xabcd, 8) gives "0x0000ABCD".
  return QStringLiteral("0x%1").arg(static_cast<qulonglong>(value), digits, 16, QLatin1Char('0')).toUpper().replace(
      QStringLiteral("0X"), QStringLiteral("0x"));
}

QString Units(std::uint64_t units, std::uint64_t bytes) {
  return QStringLiteral("%1 units (%2 bytes)").arg(Dec(units), Dec(bytes));
}

QString Timer(std::uint32_t units) {
  return QStringLiteral("%1 units (%2 µs)").arg(Dec(units), QString::fromStdString(TimerMicroseconds(units)));
}

// Read-only tables with single whole-row selection, no row numbers, no word wrap, and rows just
// taller than the font.
QTableView* MakeTable(const char* name, ImageTableModel* model, QWidget* parent) {
  auto* table = new QTableView(parent);
  table->setObjectName(QString::fromUtf8(name));
  table->setModel(model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setWordWrap(false);
  return table;
}

}  // namespace

ImageView::ImageView(const Workspace& workspace, QWidget* parent) : QWidget(parent), m_ws(workspace) {
  setObjectName("ImageView");
  m_status = new QLabel(this);
  m_status->setObjectName("ImageStatus");
  m_status->setWordWrap(true);
  m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* reload = new QToolButton(this);
  reload->setObjectName("ImageReload");
  reload->setText(tr("Reload"));
  reload->setToolTip(tr("Read the process file again"));
  connect(reload, &QToolButton::clicked, this, &ImageView::Refresh);

  m_bar = new ImageLayoutBar(this);
  // The row is selected before the signal goes out, so listeners see the table already on that
  // object.
  connect(m_bar, &ImageLayoutBar::ObjectClicked, this, [this](int objectIndex) {
    SelectObject(objectIndex);
    emit ObjectActivated(objectIndex);
  });
  m_gauge = new ImageGauge(this);
  m_legend = new QLabel(this);
  m_legend->setObjectName("ImageLegend");
  m_totals = new QLabel(this);
  m_totals->setObjectName("ImageTotals");
  m_totals->setWordWrap(true);
  m_changes = new QLabel(this);
  m_changes->setObjectName("ImageChanges");
  m_changes->setWordWrap(true);
  m_changes->setTextInteractionFlags(Qt::TextSelectableByMouse);

  m_headerModel = new ImageTableModel({tr("Field"), tr("Value"), tr("Meaning")}, this);
  // Only #, Object and PL are right-aligned; Offset and Flags are hex text.
  m_exportModel = new ImageTableModel({"#", tr("Name"), tr("Object"), tr("Offset"), tr("Flags"), tr("PL"), tr("Type")}, this);
  m_exportModel->SetNumberColumns({0, 2, 5});
  m_importModel = new ImageTableModel({"#", tr("Process"), tr("Entry")}, this);
  m_importModel->SetNumberColumns({0});
  m_objectModel = new ImageTableModel(
      {"#", tr("Name"), tr("Configuration"), tr("Offset"), tr("Units"), tr("Bytes"), tr("Content bytes"), tr("Change")},
      this);
  m_objectModel->SetNumberColumns({0, 3, 4, 5, 6, 7});

  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName("ImageTables");
  m_headerTable = MakeTable("ImageHeaderTable", m_headerModel, m_tabs);
  m_exportTable = MakeTable("ImageExportTable", m_exportModel, m_tabs);
  m_importTable = MakeTable("ImageImportTable", m_importModel, m_tabs);
  m_objectTable = MakeTable("ImageObjectTable", m_objectModel, m_tabs);
  // Compact columns: the change of an object stays beside its size.
  m_objectTable->horizontalHeader()->setStretchLastSection(false);
  m_tabs->addTab(m_headerTable, tr("Header"));
  m_tabs->addTab(m_exportTable, tr("Exports"));
  m_tabs->addTab(m_importTable, tr("Imports"));
  m_tabs->addTab(m_objectTable, tr("Objects"));
  // The Objects tab is the one shown at first.
  m_tabs->setCurrentWidget(m_objectTable);
  m_headerTable->setAccessibleName(tr("Header"));
  m_exportTable->setAccessibleName(tr("Exports"));
  m_importTable->setAccessibleName(tr("Imports"));
  m_objectTable->setAccessibleName(tr("Objects"));

  auto* top = new QHBoxLayout;
  top->addWidget(m_status, 1);
  top->addWidget(reload);
  auto* middle = new QHBoxLayout;
  middle->addWidget(m_gauge);
  middle->addWidget(m_legend, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(top);
  layout->addWidget(m_bar);
  layout->addLayout(middle);
  layout->addWidget(m_totals);
  layout->addWidget(m_changes);
  layout->addWidget(m_tabs, 1);
  // The view starts empty, with the gauge hidden, until the first Refresh.
  ShowProblem(tr("No project is open."));
}

ImageView::~ImageView() = default;

QString ImageView::StatusText() const { return m_status->text(); }

void ImageView::ShowProblem(const QString& text) {
  // m_previous is kept, so a later successful read can still show changes against it.
  m_info.reset();
  m_diff.reset();
  m_status->setText(text);
  m_bar->SetImage(nullptr);
  m_gauge->SetValues(0, 0);
  m_gauge->setVisible(false);
  m_legend->clear();
  m_totals->clear();
  m_changes->clear();
  for (ImageTableModel* model : {m_headerModel, m_exportModel, m_importModel, m_objectModel}) model->SetRows({});
}

void ImageView::ShowWritten(const ProcessFileResult& result) {
  // The summary of the file as it was before the write, tied to the path it was read from.
  m_previous = result.previous;
  m_previousPath = result.path;
  Refresh();
}

void ImageView::Refresh() {
  if (m_ws.ProjectDir().empty()) {
    ShowProblem(tr("No project is open."));
    return;
  }
  if (const std::optional<std::string> refusal = ProcessNameRefusal(m_ws)) {
    ShowProblem(Local(*refusal));
    return;
  }
  const std::string path = ProcessFilePath(m_ws);
  // Compared on every refresh, so a renamed process or another project never diffs against a
  // foreign file.
  if (path != m_previousPath) {
    // Another project or process name: the kept summary is not this file's.
    m_previous.reset();
    m_previousPath.clear();
  }
  const FileStamp stamp = StampOf(path);
  if (!stamp.exists) {
    ShowProblem(tr("The process file \"%1\" does not exist yet: \"Create process file\" or \"Build all\" writes it.")
                    .arg(Local(path)));
    return;
  }
  std::shared_ptr<const ProcessFileInfo> info;
  // Only VornelError becomes a status message; any other exception passes on to the caller.
  try {
    info = std::make_shared<const ProcessFileInfo>(ReadProcessFile(path));
  } catch (const VornelError& error) {
    ShowProblem(tr("The process file cannot be read: %1").arg(Local(error.what())));
    return;
  }
  // The stamp is in nanoseconds, QDateTime wants milliseconds.
  const QDateTime written = QDateTime::fromMSecsSinceEpoch(stamp.modifiedNs / 1000000);
  QString status = tr("%1: %2 bytes, written %3")
                       .arg(Local(path), Dec(info->fileLength), written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  const FileStamp project = StampOf(BuiltProjectFile(m_ws));
  // Only one note is added: a process file older than the project file takes precedence over
  // unsaved edits.
  if (project.exists && project.modifiedNs > stamp.modifiedNs)
    status += tr(". It is older than the project file: build again to bring it up to date.");
  else if (m_ws.Modified())
    status += tr(". The project has unsaved changes that it may not hold yet.");
  // %n picks the plural form; only the first warning is quoted.
  if (!info->warnings.empty())
    status += tr(" %n warning(s), the first: ", nullptr, static_cast<int>(info->warnings.size())) +
              Local(info->warnings.front());
  m_status->setText(status);
  ShowImage(std::move(info));
}

void ImageView::ShowImage(std::shared_ptr<const ProcessFileInfo> info) {
  if (!info) {
    // A null info shows the empty state with a blank status.
    ShowProblem(QString());
    return;
  }
  m_info = std::move(info);
  m_diff.reset();
  // The diff is rebuilt on every show from the same kept summary, so refreshes keep comparing
  // against the file as it was before the last write.
  if (m_previous) m_diff = DiffProcessFiles(*m_previous, *m_info);
  m_bar->SetImage(m_info);
  m_gauge->setVisible(true);
  const std::int32_t maxMemory = m_ws.Settings().MaxMemoryOr();
  // The workspace's Max memory setting is the gauge's limit.
  m_gauge->SetValues(m_info->fileLength, static_cast<std::uint32_t>(maxMemory));
  FillHeader();
  FillExports();
  FillImports();
  FillObjects();
  ShowLegend();
  ShowChanges();
}

QString ImageView::ConfigurationName(std::uint8_t index) const {
  const auto& names = m_ws.CodeConfigList();
  // An index outside the configuration list is shown by number.
  if (index < names.size()) return Local(names[index]);
  return tr("configuration %1").arg(index);
}

void ImageView::FillHeader() {
  const ProcessFileHeader& h = m_info->header;
  std::vector<ImageTableModel::Row> rows;
  const auto add = [&rows](const QString& field, const QString& value, const QString& meaning) {
    rows.push_back({{field, value, meaning}, {}});
  };
  add(tr("Magic"), Local(h.magic), tr("Marks the file as a process image"));
  add(tr("Process name"), Local(h.processName), tr("The process's name, at most %1 bytes").arg(process_layout::kNameSize));
  add(tr("Process word"), Hex(h.processWord, 8), tr("Task ID, privilege level, flags and entry selector packed"));
  add(tr("Task ID"), QStringLiteral("%1 (%2)").arg(Hex(h.taskId, 4), Dec(h.taskId)), tr("Bits 0-15: the task identifier"));
  add(tr("Privilege level"), Dec(h.privilegeLevel), tr("Bits 18-19: the CPL the process runs at"));
  add(tr("Flags"), QString::fromStdString(ProcessFlagsText(h)), tr("Bits 20-23: what the process may do"));
  QString selector = tr("none");
  // The entry selector may be absent; the object's name is added only when the index lies within
  // the object list.
  if (h.entrySelector) {
    selector = tr("object %1").arg(*h.entrySelector);
    if (*h.entrySelector < m_info->objects.size())
      selector += QStringLiteral(" (\"%1\")").arg(Local(m_info->objects[*h.entrySelector].name));
  }
  add(tr("Entry selector"), selector, tr("Bits 24-31: the object that holds the entry point; 255 for none"));
  add(tr("Entry offset"), QStringLiteral("%1 (%2)").arg(Hex(h.entryOffset, 8), Dec(h.entryOffset)),
      tr("Where the entry point lies in that object"));
  add(tr("Max memory"), Units(h.maxMemoryUnits, h.maxMemoryBytes), tr("The most memory the process may take"));
  add(tr("Max objects"), Dec(h.maxObjects), tr("The most objects the process may hold"));
  add(tr("System stack"), tr("%1 bytes").arg(Dec(h.systemStackBytes)), tr("Length of the system stack"));
  add(tr("Process timer"), Timer(h.timerUnits), tr("The process's time slice, in units of 0.2 µs"));
  add(tr("System queue"), Dec(h.systemQueueLength), tr("Length of the system message queue"));
  add(tr("Regular queue"), Dec(h.regularQueueLength), tr("Length of the regular message queue"));
  // One row per privilege level, CPL0 to CPL3.
  for (std::size_t level = 0; level < 4; ++level)
    add(tr("CPL%1 stack").arg(level), Units(h.stackUnits[level], h.stackBytes[level]),
        tr("Stack size at privilege level %1").arg(level));
  add(tr("Export count"), Dec(h.exportCount),
      tr("Records of %1 bytes after the header").arg(process_layout::kExportRecordSize));
  add(tr("Import count"), Dec(h.importCount),
      tr("Records of %1 bytes after the export table").arg(process_layout::kImportRecordSize));
  m_headerModel->SetRows(std::move(rows));
  m_headerTable->resizeColumnsToContents();
}

void ImageView::FillExports() {
  std::vector<ImageTableModel::Row> rows;
  rows.reserve(m_info->exports.size());
  for (std::size_t i = 0; i < m_info->exports.size(); ++i) {
    const ProcessExportRecord& r = m_info->exports[i];
    // An entry without a name shows only its index and a placeholder; its other cells stay empty.
    if (r.name.empty()) {
      rows.push_back({{Dec(i), tr("(empty entry)")}, {}});
      continue;
    }
    rows.push_back({{Dec(i), Local(r.name), Dec(r.objectIndex), Hex(r.entryOffset, 8), Hex(r.flags, 2),
                     Dec(r.privilegeLevel), QString::fromUtf8(EntryTypeName(r.entryType))},
                    {}});
  }
  m_exportModel->SetRows(std::move(rows));
  m_exportTable->resizeColumnsToContents();
}

void ImageView::FillImports() {
  std::vector<ImageTableModel::Row> rows;
  rows.reserve(m_info->imports.size());
  for (std::size_t i = 0; i < m_info->imports.size(); ++i)
    rows.push_back({{Dec(i), Local(m_info->imports[i].processName), Local(m_info->imports[i].entryName)}, {}});
  m_importModel->SetRows(std::move(rows));
  m_importTable->resizeColumnsToContents();
}

void ImageView::FillObjects() {
  // The change of each object of this file, when an earlier one is known.
  std::vector<const ObjectChange*> changes(m_info->objects.size(), nullptr);
  // Changes are placed by their index in this file; removed objects have none and so get no row
  // here.
  if (m_diff)
    for (const ObjectChange& change : m_diff->objects)
      if (change.newIndex) changes[*change.newIndex] = &change;
  std::vector<ImageTableModel::Row> rows;
  rows.reserve(m_info->objects.size());
  for (std::size_t i = 0; i < m_info->objects.size(); ++i) {
    const ProcessObject& o = m_info->objects[i];
    QString change;
    QColor background;
    // Objects with no change record keep an empty Change cell and no colour. A configuration
    // change gets text but no colour, and every other kind shows "0".
    if (const ObjectChange* c = changes[i]) {
      switch (c->Kind()) {
        case ObjectChangeKind::kAdded: change = tr("added"); background = kAddedColor; break;
        case ObjectChangeKind::kGrown: change = Local(SignedText(c->Delta())); background = kGrownColor; break;
        case ObjectChangeKind::kShrunk: change = Local(SignedText(c->Delta())); background = kShrunkColor; break;
        case ObjectChangeKind::kConfiguration: change = tr("configuration"); break;
        default: change = QStringLiteral("0"); break;
      }
    }
    rows.push_back({{Dec(i), Local(o.name), ConfigurationName(o.configurationIndex), Dec(o.fileOffset),
                     Dec(o.lengthUnits), Dec(o.lengthBytes), Dec(o.contentLength), change},
                    background});
  }
  m_objectModel->SetRows(std::move(rows));
  // Sized from the header and the first rows only: measuring 5,000 rows costs more than showing them.
  m_objectTable->horizontalHeader()->setResizeContentsPrecision(50);
  m_objectTable->resizeColumnsToContents();
  // The sample misses the last, widest numbers ("#" and "Offset" of 3,000 objects).
  const QFontMetrics metrics = m_objectTable->fontMetrics();
  // The number columns are widened to their longest text plus 16 pixels. A sample of the first 50
  // rows sees "#" only up to "49", while row 2999 needs four digits.
  for (int column : {0, 3, 4, 5, 6, 7}) {
    const int wanted = metrics.horizontalAdvance(m_objectModel->LongestIn(column)) + 16;
    if (m_objectTable->columnWidth(column) < wanted) m_objectTable->setColumnWidth(column, wanted);
  }
}

void ImageView::ShowLegend() {
  QStringList parts;
  const auto swatch = [](const QColor& color, const QString& name, const char* pattern = nullptr) {
    QString style = QStringLiteral("background-color:%1;").arg(color.name());
    Q_UNUSED(pattern);
    return QStringLiteral("<span style=\"%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>&nbsp;%2").arg(style, name.toHtmlEscaped());
  };
  // The same totals drive the legend and the totals line, so both list configurations in the same
  // order.
  const auto totals = ConfigurationTotals(*m_info);
  // Swatches use ConfigurationColor, so the legend matches the bar's colours.
  for (const auto& [index, total] : totals) parts << swatch(ConfigurationColor(index), ConfigurationName(index));
  parts << swatch(QColor(0x60, 0x60, 0x60), tr("header"));
  // Table swatches appear only when the header counts some entries.
  if (m_info->header.exportCount > 0) parts << swatch(QColor(0xC0, 0x90, 0x30), tr("exports"));
  if (m_info->header.importCount > 0) parts << swatch(QColor(0x90, 0x60, 0xB0), tr("imports"));
  parts << tr("light shade: 0xFF padding") << tr("hatched: objects too small to draw, with their count");
  m_legend->setText(parts.join(QStringLiteral("&nbsp;&nbsp; ")));

  QStringList lines;
  for (const auto& [index, total] : totals)
    lines << tr("%1: %n object(s), %2 bytes", nullptr, static_cast<int>(total.objects))
                 .arg(ConfigurationName(index), Dec(total.bytes));
  // With no objects there are no configuration totals, hence the fallback text.
  m_totals->setText(lines.isEmpty() ? tr("No objects.") : lines.join(QStringLiteral(";  ")));
}

void ImageView::ShowChanges() {
  // Without a summary from an earlier write there is nothing to compare.
  if (!m_diff) {
    m_changes->setText(tr("Changes show here after the next write of the file."));
    return;
  }
  QStringList grown, shrunk, added, removed;
  for (const ObjectChange& c : m_diff->objects) {
    const QString name = Local(c.name);
    const QString delta = Local(SignedText(c.Delta()));
    switch (c.Kind()) {
      case ObjectChangeKind::kGrown: grown << QStringLiteral("%1 %2").arg(name, delta); break;
      case ObjectChangeKind::kShrunk: shrunk << QStringLiteral("%1 %2").arg(name, delta); break;
      // Added objects are listed by name only; the other kinds carry their signed byte change.
      // Kinds not listed here, such as configuration changes, are left out.
      case ObjectChangeKind::kAdded: added << name; break;
      case ObjectChangeKind::kRemoved: removed << QStringLiteral("%1 %2").arg(name, delta); break;
      default: break;
    }
  }
  const auto list = [](const QStringList& items) {
    // At most 8 names per kind: 11 grown objects show 8 names and ", 3 more".
    constexpr int kShown = 8;
    QString text = items.mid(0, kShown).join(QStringLiteral(", "));
    if (items.size() > kShown) text += QObject::tr(", %1 more").arg(items.size() - kShown);
    return text;
  };
  QStringList parts;
  // The total byte change always comes first.
  parts << tr("Since the last build: %1 bytes").arg(Local(SignedText(m_diff->TotalDelta())));
  if (!grown.isEmpty()) parts << tr("grown: %1").arg(list(grown));
  if (!shrunk.isEmpty()) parts << tr("shrunk: %1").arg(list(shrunk));
  if (!added.isEmpty()) parts << tr("added: %1").arg(list(added));
  if (!removed.isEmpty()) parts << tr("removed: %1").arg(list(removed));
  if (m_diff->Equal()) parts << tr("no change");
  m_changes->setText(parts.join(QStringLiteral("; ")));
}

void ImageView::SelectObject(int objectIndex) {
  // Out-of-range indices are ignored, including every index while the tables are empty after a
  // problem.
  if (objectIndex < 0 || objectIndex >= m_objectModel->rowCount()) return;
  // The Objects tab is brought to the front first, so the selected row can be seen.
  m_tabs->setCurrentWidget(m_objectTable);
  const QModelIndex index = m_objectModel->index(objectIndex, 0);
  m_objectTable->selectionModel()->setCurrentIndex(index,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  m_objectTable->scrollTo(index);
}

}  // namespace vornel
