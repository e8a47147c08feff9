#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vornel {

// Lengths in a process file (of objects, of memory, of stacks) count units of
// this many bytes.
inline constexpr unsigned kUnitShift = 5;
inline constexpr std::uint64_t kUnitSize = std::uint64_t{1} << kUnitShift;

// The 72-byte head of a binary object in the process file: name (64 bytes,
// zero-padded), length in 32-byte units, configuration word. Little-endian.
class ObjectDescriptor {
 public:
  static constexpr std::size_t kSize = 72;
  static constexpr std::size_t kNameSize = 64;
  static constexpr std::size_t kLengthOffset = 64;
  static constexpr std::size_t kConfigOffset = 68;
  static constexpr unsigned kConfigIndexShift = 24;

  using Bytes = std::array<std::uint8_t, kSize>;

  const Bytes& Raw() const { return m_bytes; }

  // The bytes up to the first zero, at most 64.
  std::string Name() const;
  // Zero-fills the field, then copies at most its first 64 bytes.
  void SetName(std::string_view name);

  std::uint32_t Length() const { return Read32(kLengthOffset); }
  void SetLength(std::uint32_t units) { Write32(kLengthOffset, units); }
  std::uint32_t ConfigWord() const { return Read32(kConfigOffset); }
  void SetConfigWord(std::uint32_t word) { Write32(kConfigOffset, word); }
  // The configuration index held in the top 8 bits.
  int ConfigIndex() const { return static_cast<int>(ConfigWord() >> kConfigIndexShift); }
  void SetConfigIndex(int index) { SetConfigWord(static_cast<std::uint32_t>(index) << kConfigIndexShift); }

 private:
  std::uint32_t Read32(std::size_t offset) const;
  void Write32(std::size_t offset, std::uint32_t value);
  Bytes m_bytes{};
};

// Length in 32-byte units of an object of the given size, descriptor included.
std::uint32_t ObjectLengthUnits(std::uint64_t fileSize);

// Descriptor slots, taken as objects are added and given back when an object
// is removed from the project or at the end of the session. The table starts
// at 8192 slots and grows when all are taken.
class ObjectSlots {
 public:
  static constexpr int kInitialSlots = 8192;

  ObjectSlots() { ClearObjectSlots(); }

  void ClearObjectSlots();
  void FreeObjectSlots() { ClearObjectSlots(); }

  // The first empty slot; the table grows by one when none is empty.
  int GetFreeBufferIndex();
  // Puts a zero descriptor into the empty slot and returns it.
  ObjectDescriptor& Take(int slot);
  // Empties a slot whose object left the project; an empty or unknown slot is ignored.
  void Release(int slot);

  // The descriptor in a slot, or null for an empty or unknown slot.
  ObjectDescriptor* At(int slot);
  const ObjectDescriptor* At(int slot) const;
  int Capacity() const { return static_cast<int>(m_slots.size()); }
  int UsedCount() const { return m_used; }

 private:
  std::vector<std::unique_ptr<ObjectDescriptor>> m_slots;
  int m_used = 0;
  // No slot below this one is empty: keeps a long run of additions linear.
  int m_firstMaybeFree = 0;
};

}  // namespace vornel
