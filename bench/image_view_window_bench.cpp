// The image view opening a process file of 5,000 objects (and 500 and
// 50,000): the file is read first (the baseline, timed alone), then the view
// is filled and painted once, offscreen. Prints milliseconds and the view's
// time as a ratio of the read.
//
//   image_view_window_bench [folder]

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_util.h"
#include "formats/process_file_reader.h"
#include "project/workspace.h"
#include "ui/image_view.h"

namespace {

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// count objects of 40 to 1,000 bytes in three configurations.
std::string WriteFile(const std::string& path, int count) {
  std::string bytes(128, '\0');
  bytes.replace(0, 8, std::string("PROCESS\0", 8));
  Put32(bytes, 84, 1073741824u >> 5);
  for (int i = 0; i < count; ++i) {
    const std::size_t size = 40 + static_cast<std::size_t>(i * 37 % 960);
    const auto units = static_cast<std::uint32_t>(((size + 71) >> 5) + 1);
    std::string object(units * 32, '\xFF');
    std::fill_n(object.begin(), 72, '\0');
    const std::string name = "object" + std::to_string(i);
    object.replace(0, name.size(), name);
    Put32(object, 64, units);
    Put32(object, 68, static_cast<std::uint32_t>(i % 3) << 24);
    std::fill_n(object.begin() + 72, size, 'c');
    bytes += object;
  }
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
  vornel::Workspace workspace;
  workspace.CodeConfigList() = {"CORE_A", "CORE_B", "DSP"};
  vornel::ImageView view(workspace);
  view.resize(1200, 700);
  view.show();
  QApplication::processEvents();

  std::printf("%8s %10s %10s %10s %8s\n", "objects", "read ms", "view ms", "view/read", "goal");
  for (const int count : {500, 5000, 50000}) {
    const std::string path = WriteFile(folder + "/view-bench.process", count);
    std::vector<double> reads;
    std::vector<double> views;
    for (int round = 0; round < 5; ++round) {
      std::shared_ptr<const vornel::ProcessFileInfo> info;
      reads.push_back(bench::Time([&] { info = std::make_shared<const vornel::ProcessFileInfo>(vornel::ReadProcessFile(path)); }));
      views.push_back(bench::Time([&] {
        view.ShowImage(info);
        view.grab();  // layout and one paint of everything shown
      }));
      view.ShowImage(nullptr);
    }
    const double read = bench::Median(reads) * 1000.0;
    const double shown = bench::Median(views) * 1000.0;
    std::printf("%8d %10.2f %10.2f %10.2f %8s\n", count, read, shown, shown / read,
                count == 5000 ? (shown < 100.0 ? "<100 ms" : "MISSED") : "");
    std::filesystem::remove(path);
  }
  return 0;
}
