/*
 * Converts between the core's byte strings and QString without losing a byte: Local decodes
 * well-formed UTF-8 and maps each other byte b to the single unit U+DC00+b, and Bytes encodes back
 * to UTF-8 while turning those units into their bytes again. FileUrl and FileUrlPath carry raw
 * path bytes through percent-encoding, and NameControlsByTheirLabels copies label text onto the
 * labelled controls.
 */
#include "ui/widget_text.h"

#include <QLabel>

namespace vornel {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;
// U+FFFD in UTF-8, for a lone surrogate that no decoding made.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of bytes, 0 when
// there is none (overlong forms, encoded surrogates and values past U+10FFFF
// are not well formed).
std::size_t SequenceLength(std::string_view bytes, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  // The second byte's range rejects overlong, surrogate and too-large forms: after 0xE0 it must be
  // at least 0xA0, after 0xED at most 0x9F, after 0xF0 at least 0x90, and after 0xF4 at most 0x8F.
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
  // For length 2 the mask is 0xFF >> 3 = 0x1F, which keeps the lead's five payload bits.
  char32_t value = lead & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    // Byte 1 was already checked against its narrower range; the later bytes need only the
    // 10xxxxxx pattern.
    if (i > 1 && (byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  codePoint = value;
  return length;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

QString Local(const std::string& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  std::string_view rest = text;
  while (!rest.empty()) {
    char32_t codePoint = 0;
    const std::size_t length = SequenceLength(rest, codePoint);
    if (length == 0) {
      // Bytes below 0x80 always decode, so only 0x80 to 0xFF become the units U+DC80 to U+DCFF,
      // which Bytes maps back.
      out += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(rest.front())));
      rest.remove_prefix(1);
      continue;
    }
    if (codePoint < 0x10000) {
      out += QChar(static_cast<char16_t>(codePoint));
    } else {
      out += QChar(QChar::highSurrogate(codePoint));
      out += QChar(QChar::lowSurrogate(codePoint));
    }
    rest.remove_prefix(length);
  }
  return out;
}

std::string Bytes(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    // A valid surrogate pair becomes one four-byte sequence, and both units are consumed.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      AppendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      out += static_cast<char>(unit - kEscapeBase);
    } else if (QChar::isSurrogate(unit)) {
      // Any other lone surrogate, including U+DC00 to U+DC7F, has no byte of its own and becomes
      // U+FFFD.
      out += kReplacement;
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

QUrl FileUrl(const std::string& path) {
  // Every byte except '/' is percent-encoded, so path bytes that are not UTF-8 survive in the URL.
  return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

std::string FileUrlPath(const QUrl& url) {
  // The fully encoded path is decoded byte by byte, with no UTF-8 step.
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

void NameControlsByTheirLabels(QWidget* root) {
  for (QLabel* label : root->findChildren<QLabel*>()) {
    QWidget* buddy = label->buddy();
    if (!buddy || !buddy->accessibleName().isEmpty()) continue;
    QString text = label->text();
    text.remove(u'&');
    text = text.trimmed();
    if (text.endsWith(u':')) text.chop(1);
    // A label that is empty once stripped leaves the control unnamed.
    if (!text.isEmpty()) buddy->setAccessibleName(text);
  }
}

}  // namespace vornel
