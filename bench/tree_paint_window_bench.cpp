// Opening a project of N file nodes (default 100,000; also 10,000) in the
// window until its tree is first painted, against a bare Qt tree of the same
// nodes: a QStandardItemModel filled with the same texts, in a QTreeView of
// the same size with the same rows expanded, painted once. Both run
// alternately, offscreen; prints the medians and the window's ratio (goal:
// at most 2x). The window's side reads the project file and looks at every
// file it lists; the bare tree is given its texts in memory.
//
//   tree_paint_window_bench [NODES] [ROUNDS]

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "project/workspace.h"
#include "ui/dialogs.h"
#include "ui/main_form.h"

namespace fs = std::filesystem;

namespace {

const char* const kBench = "tree_paint_window_bench";

// A quarter of the nodes in each file section, in nested folders.
void WriteProject(const fs::path& root, int nodes) {
  std::ofstream project(root / "demo.project");
  project << "[Global Settings]\nName=demo\n";
  static const char* const kSections[] = {"C-sources", "LLVM files", "ASSM files", "Binary"};
  static const char* const kExt[] = {".c", ".ll", ".asm", ".BIN"};
  for (int s = 0; s < 4; ++s) {
    project << "[" << kSections[s] << "]\n";
    for (int i = s, n = 0; i < nodes; i += 4, ++n) {
      const std::string folder = "src/m" + std::to_string(i % 97);
      fs::create_directories(root / folder);
      const std::string path = folder + "/file" + std::to_string(i) + kExt[s];
      std::ofstream(root / path) << "x\n";
      if (s == 3) project << "Object" << n << "=" << path << "|o" << i << "|\n";
      else if (s == 2) project << "File" << n << "=" << path << "\n";
      else project << "File" << n << "=" << path << "|\n";
    }
  }
}

struct Snapshot {
  QStringList texts;          // every node's text, depth first
  std::vector<int> children;  // each node's child count, in the same order
  std::vector<bool> expanded;
};

void Take(const QTreeView& view, const QAbstractItemModel& model, const QModelIndex& parent, Snapshot& s) {
  const int rows = model.rowCount(parent);
  for (int row = 0; row < rows; ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    s.texts.push_back(model.data(index).toString());
    s.children.push_back(model.rowCount(index));
    s.expanded.push_back(view.isExpanded(index));
    Take(view, model, index, s);
  }
}

double BareTree(const Snapshot& s, QSize size) {
  return bench::Time([&] {
    QStandardItemModel model;
    QTreeView view;
    view.setHeaderHidden(true);
    view.resize(size);
    std::size_t next = 0;
    std::vector<QModelIndex> toExpand;
    std::function<void(QStandardItem*, int)> fill = [&](QStandardItem* parent, int count) {
      QList<QStandardItem*> items;
      items.reserve(count);
      for (int i = 0; i < count; ++i) {
        auto* item = new QStandardItem(s.texts[static_cast<qsizetype>(next)]);
        const std::size_t at = next++;
        items.push_back(item);
        fill(item, s.children[at]);
      }
      parent->appendRows(items);
    };
    fill(model.invisibleRootItem(), static_cast<int>(s.children.empty() ? 0 : 1));
    view.setModel(&model);
    // The same rows expanded, found in the same depth-first order.
    std::size_t at = 0;
    std::function<void(const QModelIndex&)> expand = [&](const QModelIndex& parent) {
      for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (s.expanded[at++]) view.expand(index);
        expand(index);
      }
    };
    expand(QModelIndex());
    view.show();
    view.grab();
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int nodes = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const char* tmp = std::getenv("TMPDIR");
  const fs::path root = fs::path(tmp ? tmp : "/tmp") / "vornel-tree-paint-bench";
  fs::remove_all(root);
  fs::create_directories(root);
  WriteProject(root, nodes);
  const fs::path settings = root / "vornel.ini";
  std::ofstream(settings) << "[Pathes]\n";

  std::vector<double> window;
  std::vector<double> bare;
  Snapshot snapshot;
  QSize size;
  for (int round = 0; round < rounds; ++round) {
    vornel::QtDialogs dialogs;
    vornel::MainForm form(dialogs, settings.string());
    form.resize(1200, 800);
    form.show();
    QApplication::processEvents();
    auto* view = form.findChild<QTreeView*>();
    if (!view) bench::Die(kBench, "the window has no tree view");
    window.push_back(bench::Time([&] {
      form.OpenFromCommandLine((root / "demo.project").string());
      form.grab();
    }));
    if (form.GetWorkspace().Tree().CountMissing() != 0) bench::Die(kBench, "the window did not find the files");
    if (snapshot.texts.isEmpty()) {
      Take(*view, *view->model(), QModelIndex(), snapshot);
      size = view->size();
      if (snapshot.texts.size() < nodes) bench::Die(kBench, "the window's tree lacks nodes");
    }
    bare.push_back(BareTree(snapshot, size));
  }
  const double w = bench::Median(window);
  const double b = bench::Median(bare);
  std::printf("%7d nodes, %d rounds: window open to first paint %8.1f ms   bare Qt tree %8.1f ms   ratio %5.2fx (goal <= 2x)\n",
              nodes, rounds, w * 1e3, b * 1e3, w / b);
  fs::remove_all(root);
  return 0;
}
