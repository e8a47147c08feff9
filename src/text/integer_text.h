#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornel {

// Reads the program's integer text: optional leading blanks, an optional sign,
// then decimal digits within the signed 32-bit range, or "$", "0x" or "x"
// followed by at most eight hexadecimal digits. Nothing may follow the digits.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Strict reading: throws VornelError "'%s' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
// The same naming the field: "FIELD: '%s' is not a valid integer value".
std::int32_t StrToInt(std::string_view text, std::string_view fieldName);

// Lenient reading: the fallback when the text is not an integer.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// Every character counts as a hexadecimal digit by its low bits; never fails.
std::uint64_t HexToInt64(std::string_view text);

}  // namespace vornel
