#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace vornel {

// Writes one JSON document, indented by two spaces. Begin and End calls pair
// up, and inside an object each value follows its Key.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : m_out(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  JsonWriter& Key(std::string_view key);
  void String(std::string_view bytes);
  void Number(std::uint64_t value);
  // A number already in JSON form, such as "1000.2".
  void NumberText(std::string_view text);
  void Bool(bool value);
  void Null();

 private:
  void BeforeValue();
  void NewLine();
  void Open(char bracket);
  void Close(char bracket);

  std::ostream& m_out;
  // One entry per open object or array: whether it holds an element yet.
  std::vector<bool> m_hasElements;
  bool m_afterKey = false;
};

}  // namespace vornel
