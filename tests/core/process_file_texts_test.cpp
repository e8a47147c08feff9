/*
 * Checks the text helpers that turn process-file values into display strings: set flags and
 * permissions are named in bit order and joined with commas, or shown as "none" when no bit is
 * set, and timer counts are shown in microseconds.
 */
#include <gtest/gtest.h>

#include "formats/process_file_reader.h"
#include "formats/process_file_texts.h"

namespace vornel {
namespace {

TEST(ProcessFileTexts, FlagsAndPermissionsInBitOrderElseNone) {
  // Each row sets the same four booleans on the header, the plain array and the export record, so
  // the header overload and the array overload must agree for every index.
  struct Row { const char* name; std::array<bool, 4> on; const char* flags; const char* permissions; };
  const Row rows[] = {
      {"none", {false, false, false, false}, "none", "none"},
      {"first and last", {true, false, false, true}, "Message processing, System error",
       "Interrupts enabled, Use senders CPL & TaskID"},
      {"middle", {false, true, true, false}, "Process switch, Interrupt enable",
       "Process switching enabled, Messages enabled"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProcessFileHeader header;
    header.messageProcessing = row.on[0];
    header.processSwitch = row.on[1];
    header.interruptEnable = row.on[2];
    header.systemError = row.on[3];
    ProcessExportRecord record;
    record.interruptsEnabled = row.on[0];
    record.processSwitchingEnabled = row.on[1];
    record.messagesEnabled = row.on[2];
    record.useSendersCplAndTaskId = row.on[3];
    EXPECT_EQ(ProcessFlagsText(header), row.flags);
    EXPECT_EQ(ProcessFlagsText(row.on), row.flags);
    EXPECT_EQ(PermissionsText(record), row.permissions);
  }
}

TEST(ProcessFileTexts, TimerInMicrosecondsWithOneExactDecimal) {
  struct Row { std::uint32_t units; const char* text; };
  // Each unit is a fifth of a microsecond, so at most one decimal appears: 5004 units is 1000.8,
  // and 4294967295 divides exactly to 858993459.
  for (const Row row : {Row{0, "0"}, {1, "0.2"}, {5, "1"}, {5001, "1000.2"}, {5004, "1000.8"},
                        {4294967295u, "858993459"}}) {
    EXPECT_EQ(TimerMicroseconds(row.units), row.text) << row.units;
  }
}

}  // namespace
}  // namespace vornel
