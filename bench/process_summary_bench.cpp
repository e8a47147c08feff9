// Reading only the summary of a large process file (header, tables, object
// names and sizes) against reading it whole with the contents scanned, both
// counted in bytes the process read from the kernel (/proc/self/io rchar) and
// timed. The files are sparse, so they cost no disk. Prints the bytes read,
// their share of the file and the full read's bytes as a ratio of the
// summary's.
//
//   process_summary_bench [folder]

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_util.h"
#include "formats/process_file_reader.h"

namespace {

constexpr const char* kProgram = "process_summary_bench";

std::uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  bench::Die(kProgram, "cannot read /proc/self/io");
}

void Put32(char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A process file of `objects` objects of `unitsEach` 32-byte units each, with
// only the header and the descriptors written; the contents are holes.
std::uint64_t WriteSparse(const std::string& path, std::uint32_t objects, std::uint32_t unitsEach) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  char header[128] = {};
  std::string("PROCESS").copy(header, 7);
  std::string("big").copy(header + 8, 3);
  Put32(header + 76, 0xFFu << 24);
  out.write(header, sizeof header);
  const std::uint64_t objectBytes = std::uint64_t{unitsEach} * 32;
  for (std::uint32_t i = 0; i < objects; ++i) {
    char descriptor[72] = {};
    const std::string name = "object" + std::to_string(i);
    name.copy(descriptor, name.size());
    Put32(descriptor + 64, unitsEach);
    out.seekp(static_cast<std::streamoff>(128 + i * objectBytes));
    out.write(descriptor, sizeof descriptor);
  }
  out.close();
  const std::uint64_t size = 128 + objects * objectBytes;
  std::filesystem::resize_file(path, size);
  if (!out) bench::Die(kProgram, "cannot write " + path);
  return size;
}

struct Measure {
  std::uint64_t bytes;
  double seconds;
};

template <typename Read>
Measure Run(Read read) {
  const std::uint64_t before = BytesReadSoFar();
  std::size_t objects = 0;
  const double seconds = bench::Time([&] { objects = read().objects.size(); });
  if (objects == 0) bench::Die(kProgram, "no objects read");
  return {BytesReadSoFar() - before, seconds};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
  const std::string path = folder + "/summary-bench.process";
  struct Shape {
    const char* name;
    std::uint32_t objects;
    std::uint32_t unitsEach;
  };
  // Both about 1 GiB.
  const Shape shapes[] = {
      {"1 GiB, 1 object", 1, 1u << 25},
      {"1 GiB, 1,024 objects of 1 MiB", 1024, 1u << 15},
      {"1 GiB, 16,384 objects of 64 KiB", 16384, 1u << 11},
  };
  std::printf("%-34s %12s %14s %10s %14s %10s %8s\n", "file", "size", "summary read", "share", "full read",
              "ratio", "ms");
  for (const Shape& shape : shapes) {
    const std::uint64_t size = WriteSparse(path, shape.objects, shape.unitsEach);
    const Measure summary = Run([&] { return vornel::ReadProcessFileSummary(path); });
    const Measure full = Run([&] { return vornel::ReadProcessFile(path); });
    std::printf("%-34s %12llu %14llu %9.4f%% %14llu %9.1fx %8.2f\n", shape.name,
                static_cast<unsigned long long>(size), static_cast<unsigned long long>(summary.bytes),
                100.0 * static_cast<double>(summary.bytes) / static_cast<double>(size),
                static_cast<unsigned long long>(full.bytes),
                static_cast<double>(full.bytes) / static_cast<double>(std::max<std::uint64_t>(summary.bytes, 1)),
                summary.seconds * 1000.0);
    // A summary reads each descriptor, so past about 14,500 objects it passes 1 MiB.
    if (summary.bytes >= (1u << 20))
      std::printf("  the summary read 1 MiB or more: %.1f bytes per object\n",
                  static_cast<double>(summary.bytes) / shape.objects);
  }
  std::filesystem::remove(path);
  return 0;
}
