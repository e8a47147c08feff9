/*
 * Streams indented JSON. m_hasElements tracks nesting as a stack, and BeforeValue uses its top
 * entry to put a comma before every element but the first and to start each element on its own
 * line. Key sets m_afterKey so that the value stays on the key's line.
 */
#include "cli/json_writer.h"

#include "cli/text_escape.h"

namespace vornel {

void JsonWriter::NewLine() {
  m_out << '\n';
  // The indent depth equals the number of open containers.
  for (std::size_t i = 0; i < m_hasElements.size(); ++i) m_out << "  ";
}

// Places the separator and line break that the next element needs.
void JsonWriter::BeforeValue() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  // A top-level value has nothing before it.
  if (m_hasElements.empty()) return;
  if (m_hasElements.back()) m_out << ',';
  m_hasElements.back() = true;
  NewLine();
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  m_out << bracket;
  m_hasElements.push_back(false);
}

void JsonWriter::Close(char bracket) {
  const bool hadElements = m_hasElements.back();
  m_hasElements.pop_back();
  // An empty container closes on its own line, giving {} or [].
  if (hadElements) NewLine();
  m_out << bracket;
  // Closing the outermost container ends the document with a newline.
  if (m_hasElements.empty()) m_out << '\n';
}

void JsonWriter::BeginObject() { Open('{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('['); }
void JsonWriter::EndArray() { Close(']'); }

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  m_out << JsonQuote(key) << ": ";
  m_afterKey = true;
  return *this;
}

void JsonWriter::String(std::string_view bytes) {
  BeforeValue();
  m_out << JsonQuote(bytes);
}

void JsonWriter::Number(std::uint64_t value) {
  BeforeValue();
  m_out << value;
}

void JsonWriter::NumberText(std::string_view text) {
  BeforeValue();
  m_out << text;
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  m_out << (value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  m_out << "null";
}

}  // namespace vornel
