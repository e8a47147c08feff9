/*
 * Packs binary object descriptors as little-endian bytes and keeps them in a table whose slot
 * indices stay fixed. GetFreeBufferIndex finds an index without taking it, so Take must follow
 * before the next search. m_used changes only through Take, Release and ClearObjectSlots.
 */
#include "project/object_slots.h"

#include <algorithm>
#include <cstring>

namespace vornel {

std::string ObjectDescriptor::Name() const {
  const auto* begin = m_bytes.data();
  const auto* end = std::find(begin, begin + kNameSize, std::uint8_t{0});
  return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

void ObjectDescriptor::SetName(std::string_view name) {
  std::fill_n(m_bytes.begin(), kNameSize, std::uint8_t{0});
  // A name of 64 bytes or more fills the field with no zero left, and Name then stops at the
  // field's end.
  std::memcpy(m_bytes.data(), name.data(), std::min(name.size(), kNameSize));
}

std::uint32_t ObjectDescriptor::Read32(std::size_t offset) const {
  return static_cast<std::uint32_t>(m_bytes[offset]) | static_cast<std::uint32_t>(m_bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(m_bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(m_bytes[offset + 3]) << 24;
}

void ObjectDescriptor::Write32(std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t ObjectLengthUnits(std::uint64_t fileSize) {
  // Computed on 32 bits, as the format's length word holds it.
  const auto size = static_cast<std::uint32_t>(fileSize);
  constexpr auto kHeadLast = static_cast<std::uint32_t>(ObjectDescriptor::kSize - 1);
  // Example: 100 bytes give (100 + 71) >> 5 = 5, plus 1, which is 6 units.
  return ((size + kHeadLast) >> kUnitShift) + 1u;
}

void ObjectSlots::ClearObjectSlots() {
  m_slots.clear();
  m_slots.resize(kInitialSlots);
  m_used = 0;
  m_firstMaybeFree = 0;
}

int ObjectSlots::GetFreeBufferIndex() {
  const int count = Capacity();
  for (int i = m_firstMaybeFree; i < count; ++i) {
    if (!m_slots[static_cast<std::size_t>(i)]) {
      // Remembers the empty slot it found, so asking again before Take returns the same index.
      m_firstMaybeFree = i;
      return i;
    }
  }
  m_slots.emplace_back();
  m_firstMaybeFree = count;
  return count;
}

ObjectDescriptor& ObjectSlots::Take(int slot) {
  auto& entry = m_slots.at(static_cast<std::size_t>(slot));
  // Taking an occupied slot replaces its descriptor without counting it twice.
  if (!entry) ++m_used;
  entry = std::make_unique<ObjectDescriptor>();
  return *entry;
}

void ObjectSlots::Release(int slot) {
  if (!At(slot)) return;
  m_slots[static_cast<std::size_t>(slot)].reset();
  --m_used;
  // A freed slot below the search start moves the start back to it.
  m_firstMaybeFree = std::min(m_firstMaybeFree, slot);
}

ObjectDescriptor* ObjectSlots::At(int slot) {
  if (slot < 0 || slot >= Capacity()) return nullptr;
  return m_slots[static_cast<std::size_t>(slot)].get();
}

const ObjectDescriptor* ObjectSlots::At(int slot) const {
  if (slot < 0 || slot >= Capacity()) return nullptr;
  return m_slots[static_cast<std::size_t>(slot)].get();
}

}  // namespace vornel
