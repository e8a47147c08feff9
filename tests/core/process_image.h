/*
 * Assembles a process file in memory from four parts, each kept in its own string until Bytes
 * joins them: a 128-byte header, then the export records, the import records and the objects, in
 * that order. The constructor fills the fixed header fields. AddExport and AddImport append
 * fixed-size records and rewrite the header's count at 112 or 114 after each call, so the counts
 * stay right in any call order. AddObject appends a 72-byte descriptor and its contents padded
 * with 0xFF. Every number is written least significant byte first.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// Builds process files byte by byte from the layout tables, independently of
// the program's own writer, so the reader is checked against the layout itself.
class ProcessImage {
 public:
  ProcessImage() : header(128, '\0') {
    header.replace(0, 8, std::string("PROCESS\0", 8));
    PutName(header, 8, "demo", 64);
    // Task 0x1234, CPL 2, all four flags, entry selector 1.
    Put32(header, 76, 0x1234u | (2u << 18) | (0xFu << 20) | (1u << 24));
    Put32(header, 80, 0x10);
    Put32(header, 84, 1073741824u >> 5);
    Put32(header, 88, 1024);
    Put32(header, 92, 8192);
    Put32(header, 96, 5000);
    Put16(header, 100, 8);
    Put16(header, 102, 16);
    Put16(header, 104, 1024 >> 5);
    Put16(header, 106, 2048 >> 5);
    Put16(header, 108, 4096 >> 5);
    Put16(header, 110, 1048576 >> 5);
  }

  void AddExport(const std::string& name, std::uint8_t object, std::uint8_t flags, std::uint32_t offset) {
    std::string record(64, '\0');
    // An empty name leaves the whole 64-byte record zeroed, including the object, flags and
    // offset.
    if (!name.empty()) {
      PutName(record, 0, name, 58);
      record[58] = static_cast<char>(object);
      record[59] = static_cast<char>(flags);
      Put32(record, 60, offset);
    }
    exports += record;
    Put16(header, 112, static_cast<std::uint16_t>(exports.size() / 64));
  }

  void AddImport(const std::string& process, const std::string& entry) {
    std::string record(128, '\0');
    PutName(record, 0, process, 64);
    PutName(record, 64, entry, 64);
    imports += record;
    Put16(header, 114, static_cast<std::uint16_t>(imports.size() / 128));
  }

  // Descriptor, contents and 0xFF up to whole 32-byte units; returns the units.
  std::uint32_t AddObject(const std::string& name, const std::string& content, std::uint8_t config = 0) {
    // This is the 72-byte descriptor plus contents, rounded up to 32 bytes. For example, 152 bytes
    // gives (223 >> 5) + 1 = 7 units, and empty contents give 3 units: 96 bytes, of which 24 are
    // padding.
    const auto units = static_cast<std::uint32_t>(((content.size() + 71) >> 5) + 1);
    std::string descriptor(72, '\0');
    PutName(descriptor, 0, name, 64);
    Put32(descriptor, 64, units);
    // The config byte lands in the top byte of the little-endian word at 68.
    Put32(descriptor, 68, std::uint32_t{config} << 24);
    std::string area(units * 32 - 72, '\xFF');
    area.replace(0, content.size(), content);
    objects += descriptor + area;
    return units;
  }

  std::string Bytes() const { return header + exports + imports + objects; }

  static void Put16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
  }

  static void Put32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }

  // Zero-padded, cut to the field.
  static void PutName(std::string& bytes, std::size_t offset, const std::string& name, std::size_t size) {
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), size, '\0');
    // A longer name is cut to the field size; a shorter one keeps the zeros written on the line
    // above.
    bytes.replace(offset, std::min(name.size(), size), name.substr(0, size));
  }

  std::string header;
  std::string exports;
  std::string imports;
  std::string objects;
};

// boot of 7 units, vectors of 6, one export: 608 bytes.
inline ProcessImage BaseImage() {
  // The 608 bytes add up as 128 for the header, 64 for the export, 7 × 32 for boot and 6 × 32 for
  // vectors.
  ProcessImage image;
  image.AddExport("main", 0, 0x54, 0x10);
  image.AddObject("boot", std::string(152, 'B'));
  image.AddObject("vectors", std::string(100, 'V'), 1);
  return image;
}
