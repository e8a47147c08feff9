/*
 * Checks the process-image view against the sample project and checks the layout bar on its own.
 * Before each test, init copies the sample, runs the sample's assembler script, switches the
 * working folder into the copy and opens its project with two code configurations. The view's
 * tables, status text and gauge are compared field by field with the JSON from the command-line
 * tool's inspect mode, so the view and the tool must agree. One test builds a 3,000-object image
 * in memory and drives a standalone bar to check merging, zooming and panning.
 */
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include "project/workspace.h"
#include "ui/build_output_pane.h"
#include "ui/image_layout_bar.h"
#include "ui/image_view.h"
#include "ui/main_form.h"
#include "ui_test_support.h"

using namespace vornel;

// The sample project built in the window, then looked at in the image view.
class ImageViewTest : public WindowTest {
  Q_OBJECT

  QString m_demo;
  QString m_oldCurrent;

  // Finds the table by object name and returns the display data at (row, column) of its model as a
  // string. Every table comparison below goes through this.
  QString Cell(const char* table, int row, int column) {
    const QAbstractItemModel* model = Find<QTableView>(table)->model();
    return model->data(model->index(row, column)).toString();
  }
  int Rows(const char* table) { return Find<QTableView>(table)->model()->rowCount(); }

  // Runs the command-line tool in inspect mode with JSON output and parses its standard output. A
  // timeout after 10 s or a nonzero exit calls qFatal, which ends the whole run and not just one
  // test, since no comparison can be made without this data. Output that is not a JSON object
  // gives an empty object.
  QJsonObject Inspect(const QString& file) {
    QProcess process;
    process.start(QStringLiteral(VORNEL_CLI), {"inspect", "--json", file});
    if (!process.waitForFinished(10000) || process.exitCode() != 0) qFatal("vornel inspect failed");
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
  }

  // A copy of the sample with its objects assembled by the sample's assembler.
  void CopySample() {
    // The copy goes into the test's temporary folder. QDirIterator with QDir::Files takes only the
    // regular files at the top of the sample folder, not its subfolders.
    m_demo = m_dir->filePath("demo");
    QDir().mkpath(m_demo);
    QDirIterator it(QStringLiteral(VORNEL_SOURCE_DIR "/examples/demo"), QDir::Files);
    while (it.hasNext()) {
      const QString from = it.next();
      // QFile::copy does not overwrite, so this fails if the target file already exists.
      QVERIFY(QFile::copy(from, m_demo + "/" + it.fileName()));
    }
    QProcess assembler;
    assembler.setWorkingDirectory(m_demo);
    // The assembler runs inside the copy so that its object files land beside the project that
    // names them.
    assembler.start("sh", {"demo-assembler.sh", "boot.asm"});
    QVERIFY(assembler.waitForFinished(10000));
    QCOMPARE(assembler.exitCode(), 0);
    // vectors.BIN is the second object the tests look for, so its presence shows the assembler
    // produced what the project expects.
    QVERIFY(QFile::exists(m_demo + "/vectors.BIN"));
  }

 private slots:
  // Order matters. The window starts first, and the working folder moves into the copy before the
  // project opens. The configuration list is set and refreshed before opening, so
  // configurationIndex 0 and 1 from inspect map onto CORE_A and CORE_B in the table checks.
  void init() {
    StartWindow();
    CopySample();
    // The window takes the sample's relative object paths from the working folder.
    m_oldCurrent = QDir::currentPath();
    // The old folder is kept in m_oldCurrent so cleanup can put it back.
    QDir::setCurrent(m_demo);
    Ws().CodeConfigList() = {"CORE_A", "CORE_B"};
    m_form->RefreshConfigurations();
    // The queued name answers the Open project dialog raised by the action below.
    m_dialogs->openName.push_back(m_demo + "/demo.project");
    QVERIFY(TriggerAction(m_form.get(), "Openproject"));
    // The window is sized, shown and waited on until exposed, so the widgets have real geometry
    // for the mouse events and pixel positions used in the tests.
    m_form->resize(1000, 800);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
  }
  // The working folder is restored only after the window is finished, so the next test starts from
  // the original folder.
  void cleanup() {
    FinishWindow();
    QDir::setCurrent(m_oldCurrent);
  }

  void tablesMatchInspectAndABlockClickSelectsItsNode() {
    auto* view = m_form->GetImageView();
    // Before any process file exists, the view opens anyway and its status says the file is not
    // there yet.
    QVERIFY(TriggerAction(m_form.get(), "ProcessImage"));
    QVERIFY(view->isVisible());
    QVERIFY2(view->StatusText().contains("does not exist yet"), qPrintable(view->StatusText()));

    // Creating the file fills the view. Its status starts with the path and the byte length that
    // inspect reports, and the output pane marks the file as new.
    QVERIFY(TriggerAction(m_form.get(), "CreateProcFile"));
    const QString file = m_demo + "/demo.process";
    const QJsonObject json = Inspect(file);
    QVERIFY(view->Info() != nullptr);
    QVERIFY2(view->StatusText().startsWith(file + ": " + QString::number(json["fileLength"].toInteger()) + " bytes"),
             qPrintable(view->StatusText()));
    QVERIFY(m_form->OutputPane()->Text().contains(
        QStringLiteral("demo.process: %1 bytes (new)").arg(json["fileLength"].toInteger())));

    const QJsonArray objects = json["objects"].toArray();
    // The sample holds exactly two objects. On failure the message shows the status bar, where a
    // build problem would be reported.
    QVERIFY2(objects.size() == 2, qPrintable(m_form->statusBar()->currentMessage()));
    QCOMPARE(Rows("ImageObjectTable"), objects.size());
    for (int i = 0; i < objects.size(); ++i) {
      const QJsonObject o = objects[i].toObject();
      QCOMPARE(Cell("ImageObjectTable", i, 1), o["name"].toString());
      // The configuration column shows a name, found by using inspect's configurationIndex as a
      // position in CodeConfigList.
      QCOMPARE(Cell("ImageObjectTable", i, 2),
               Ws().CodeConfigList()[static_cast<std::size_t>(o["configurationIndex"].toInt())].c_str());
      // Columns 3 to 6 are numeric text parsed back with toLongLong. Column 0 is not compared.
      QCOMPARE(Cell("ImageObjectTable", i, 3).toLongLong(), o["fileOffset"].toInteger());
      QCOMPARE(Cell("ImageObjectTable", i, 4).toLongLong(), o["lengthUnits"].toInteger());
      QCOMPARE(Cell("ImageObjectTable", i, 5).toLongLong(), o["lengthBytes"].toInteger());
      QCOMPARE(Cell("ImageObjectTable", i, 6).toLongLong(), o["contentLength"].toInteger());
    }
    const QJsonArray exports = json["exports"].toArray();
    QCOMPARE(Rows("ImageExportTable"), exports.size());
    for (int i = 0; i < exports.size(); ++i) {
      const QJsonObject e = exports[i].toObject();
      QCOMPARE(Cell("ImageExportTable", i, 1), e["name"].toString());
      QCOMPARE(Cell("ImageExportTable", i, 2).toLongLong(), e["objectIndex"].toInteger());
      bool ok = false;
      // The entry offset column is hexadecimal, so it is parsed in base 16. The ok flag is checked
      // because toLongLong returns 0 on a failed parse, which could otherwise match a zero offset.
      QCOMPARE(Cell("ImageExportTable", i, 3).toLongLong(&ok, 16), e["entryOffset"].toInteger());
      QVERIFY(ok);
    }
    const QJsonArray imports = json["imports"].toArray();
    QCOMPARE(Rows("ImageImportTable"), imports.size());
    // Only the first import row is compared.
    QCOMPARE(Cell("ImageImportTable", 0, 1), imports[0].toObject()["processName"].toString());
    QCOMPARE(Cell("ImageImportTable", 0, 2), imports[0].toObject()["entryName"].toString());
    const QJsonObject header = json["header"].toObject();
    // In the header table, row 1 holds the process name and row 8 the max memory. Row 8 is only
    // required to contain the number, so extra text around it is allowed.
    QCOMPARE(Cell("ImageHeaderTable", 1, 1), header["processName"].toString());
    QVERIFY(Cell("ImageHeaderTable", 8, 1).contains(QString::number(header["maxMemoryBytes"].toInteger())));

    // The gauge measures the file against the project's Max memory (1 MiB here).
    QCOMPARE(view->Gauge()->Fraction(), double(json["fileLength"].toInteger()) / 1048576.0);
    // The fraction is file length over 1,048,576; for example a 4,096-byte file gives 0.00390625.
    // QCOMPARE on doubles uses a fuzzy compare, and a fraction below 1 means the gauge is not
    // over.
    QVERIFY(!view->Gauge()->Over());

    // A click in the middle of the second object's block selects its row and node.
    ImageLayoutBar* bar = view->Bar();
    // The block wanted is a single-object block starting at object index 1, the vectors object.
    // Merged blocks are skipped.
    const LayoutBlock* vectors = nullptr;
    for (const LayoutBlock& block : bar->Blocks())
      if (block.kind == LayoutBlock::Kind::kObject && block.firstObject == 1) vectors = &block;
    QVERIFY(vectors != nullptr);
    // Block x0 and x1 are inside the frame, so one pixel is added to reach widget coordinates. For
    // a block spanning 200 to 300 this gives x = 251.
    const int x = (vectors->x0 + vectors->x1) / 2 + 1;  // the bar has a frame of one pixel
    QCOMPARE(bar->BlockAt(x), vectors);
    // Hovering tells the object's name, offset and size.
    const QString hover = bar->BlockText(*vectors);
    // The hover text must quote the name and give inspect's file offset and byte length for object
    // 1.
    QVERIFY2(hover.contains("\"vectors\"") && hover.contains(QStringLiteral("offset %1, %2 bytes")
                                                                .arg(objects[1].toObject()["fileOffset"].toInteger())
                                                                .arg(objects[1].toObject()["lengthBytes"].toInteger())),
             qPrintable(hover));
    // The click lands at the vertical middle of the bar, at the same x that BlockAt resolved
    // above.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
    // Clicking a block selects the matching binary node in the project tree, whose slot is named
    // vectors, and moves the object table's current row to 1.
    const TreeNode* selected = Ws().Tree().Selected();
    QVERIFY(selected != nullptr);
    QCOMPARE(selected->Kind(), nkBinary);
    QCOMPARE(Ws().Slots().At(selected->Tag())->Name(), std::string("vectors"));
    QCOMPARE(Find<QTableView>("ImageObjectTable")->currentIndex().row(), 1);
  }

  // 3,000 small objects in three configurations: the merged runs show each
  // configuration's colour and their count, and the wheel zooms in on them.
  void thousandsOfObjectsCanBeZoomedAndPanned() {
    // Builds 3,000 contiguous objects of 96 bytes each, starting at offset 512. After the loop,
    // offset is 512 + 3000 × 96 = 288,512, which becomes the file length.
    auto info = std::make_shared<ProcessFileInfo>();
    std::uint64_t offset = 512;
    for (int i = 0; i < 3000; ++i) {
      ProcessObject object;
      object.name = "o" + std::to_string(i);
      object.fileOffset = offset;
      object.lengthBytes = 96;
      // Configurations cycle 0, 1, 2, so every run of neighbouring objects mixes all three.
      object.configurationIndex = static_cast<std::uint8_t>(i % 3);
      info->objects.push_back(object);
      offset += object.lengthBytes;
    }
    info->fileLength = offset;
    info->contentsScanned = false;
    ImageLayoutBar bar;
    // At 600 pixels wide, the 3,000 objects cannot each get a block at zoom 1. The counts below
    // require merged runs and no single-object blocks.
    bar.resize(600, bar.sizeHint().height());
    bar.SetImage(info);
    const auto count = [&bar](LayoutBlock::Kind kind) {
      return std::count_if(bar.Blocks().begin(), bar.Blocks().end(), [kind](const LayoutBlock& b) { return b.kind == kind; });
    };
    QVERIFY(count(LayoutBlock::Kind::kMerged) > 0);
    QCOMPARE(count(LayoutBlock::Kind::kObject), 0);
    const QImage picture = bar.grab().toImage();
    QSet<QRgb> seen;
    // Down one column of a merged run, beside its count.
    const auto run = std::find_if(bar.Blocks().begin(), bar.Blocks().end(),
                                  [](const LayoutBlock& b) { return b.kind == LayoutBlock::Kind::kMerged; });
    // Samples one pixel column two pixels into the first merged run, plus one for the frame, from
    // top to bottom. Every configuration's colour must appear in that column.
    for (int y = 0; y < picture.height(); ++y) seen.insert(picture.pixel(1 + run->x0 + 2, y));
    for (int configuration = 0; configuration < 3; ++configuration)
      QVERIFY2(seen.contains(ConfigurationColor(static_cast<std::uint8_t>(configuration)).rgb()),
               qPrintable(QString::number(configuration)));

    // Zoomed in around a point, the object under it stays there and objects show one by one.
    const int x = 300;
    // Records which object lies under x = 300 before zooming, so the zoom can be checked for
    // keeping that point fixed.
    const std::size_t before = bar.BlockAt(x)->firstObject;
    // An angle delta of 2,400 is 20 wheel notches of 120 each. That must lift the zoom above 50,
    // at which point single-object blocks appear.
    QWheelEvent in(QPointF(x, 10), bar.mapToGlobal(QPointF(x, 10)), {}, {0, 120 * 20}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &in);
    QVERIFY(bar.Zoom() > 50);
    QVERIFY(count(LayoutBlock::Kind::kObject) > 0);
    const LayoutBlock* under = bar.BlockAt(x);
    QVERIFY(under != nullptr);
    // The object under x must stay within 60 indices of the one before. For example, 1,500 before
    // allows anything from 1,441 to 1,559 after.
    QVERIFY2(std::abs(static_cast<long>(under->firstObject) - static_cast<long>(before)) < 60,
             qPrintable(QStringLiteral("%1 then %2").arg(before).arg(under->firstObject)));
    // A drag pans without reporting a click; a double click shows the whole file again.
    QSignalSpy clicked(&bar, &ImageLayoutBar::ObjectClicked);
    // The offset before the drag is kept to measure the pan.
    const int offset0 = bar.Offset();
    // A press, a move 100 pixels left with the left button held, and a release pan the view.
    // Dragging left raises the offset by exactly the distance moved, and because the mouse moved,
    // no ObjectClicked is emitted.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(x, 10));
    QMouseEvent drag(QEvent::MouseMove, QPointF(x - 100, 10), bar.mapToGlobal(QPointF(x - 100, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &drag);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(x - 100, 10));
    QCOMPARE(bar.Offset(), offset0 + 100);
    QCOMPARE(clicked.count(), 0);
    // A double click resets zoom to 1 and offset to 0, showing the whole file again.
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(x, 10));
    QCOMPARE(bar.Zoom(), 1.0);
    QCOMPARE(bar.Offset(), 0);
  }

  void aRebuildMarksWhatGrewAndAnUnreadableFileIsSaidSo() {
    // The first build gives the baseline. Appending 40 bytes to boot.BIN and building again makes
    // the view compare the new image with the previous one.
    QVERIFY(TriggerAction(m_form.get(), "CreateProcFile"));
    QFile boot(m_demo + "/boot.BIN");
    QVERIFY(boot.open(QIODevice::Append));
    boot.write(QByteArray(40, 'x'));
    boot.close();
    QVERIFY(TriggerAction(m_form.get(), "CreateProcFile"));
    auto* view = m_form->GetImageView();
    QVERIFY(view->Changes() != nullptr);
    // Column 7 holds each object's change from the last build. Here boot shows +32 although 40
    // bytes were appended, and vectors shows 0. The output pane and the ImageChanges label repeat
    // the same figures.
    QCOMPARE(Cell("ImageObjectTable", 0, 7), QStringLiteral("+32"));
    QCOMPARE(Cell("ImageObjectTable", 1, 7), QStringLiteral("0"));
    QVERIFY(m_form->OutputPane()->Text().contains(" (+32: boot +32, vectors 0)"));
    QVERIFY(Find<QLabel>("ImageChanges")->text().contains("grown: boot +32"));

    // The process file is overwritten with plain text. Reopening the view must report that the
    // file cannot be read, give the wrong-magic reason and empty the object table, so no rows from
    // the earlier build remain.
    QFile junk(m_demo + "/demo.process");
    QVERIFY(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("not a process file");
    junk.close();
    QVERIFY(TriggerAction(m_form.get(), "ProcessImage"));
    QVERIFY2(view->StatusText().contains("cannot be read") && view->StatusText().contains("wrong magic"),
             qPrintable(view->StatusText()));
    QCOMPARE(Rows("ImageObjectTable"), 0);
  }
};

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(ImageViewTest)
#include "image_view_test.moc"
