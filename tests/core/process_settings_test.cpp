/*
 * Checks the process settings a workspace holds: the values a fresh ProcessSettings starts with,
 * the values a new project fills in while keeping the level, stack and queue texts already typed,
 * and the spin helpers that read, clamp and step a bounded number kept as text. The decimal and
 * hexadecimal readers are lenient: an empty or malformed text gives a fallback or zero rather than
 * an error.
 */
#include <gtest/gtest.h>

#include "project/workspace.h"

namespace vornel {
namespace {

TEST(ProcessSettings, ProgramStartValues) {
  const ProcessSettings s;
  EXPECT_EQ(s.processName, "0");
  EXPECT_EQ(s.CplValue(), 0);
  EXPECT_EQ(s.taskId, "");
  EXPECT_EQ(s.flags, (std::array<bool, 4>{false, false, false, false}));
  EXPECT_EQ(s.entrySelector, -1);
  for (const auto* text : {&s.entryOffset, &s.maxMemory, &s.maxObjects, &s.systemStack, &s.timer}) EXPECT_EQ(*text, "");
  // Both queues read 8 from an empty text because a spin field with no number reads as the lower
  // bound of its range.
  EXPECT_EQ(s.SystemQueueValue(), 8);
  EXPECT_EQ(s.RegularQueueValue(), 8);
  for (int level = 0; level < 4; ++level) EXPECT_EQ(s.StackValue(level), 1024);
  // Empty decimal fields read leniently give their fallbacks.
  EXPECT_EQ(s.MaxMemoryOr(), 1073741824);
  EXPECT_EQ(s.MaxObjectsOr(), 1024);
  EXPECT_EQ(s.SystemStackOr(), 8192);
  EXPECT_EQ(s.TimerOr(), 1000);
}

TEST(ProcessSettings, NewProjectValuesKeepLevelsQueuesAndStacks) {
  Workspace ws;
  // These three fields are set before CreateProject so that the checks below can show the new
  // project keeps them while it overwrites the name, task id, offset and limits.
  ws.Settings().cpl = "2";
  ws.Settings().stacks[1] = "4096";
  ws.Settings().systemQueue = "100";
  ws.CreateProject("/p/demo", false);
  const ProcessSettings& s = ws.Settings();
  EXPECT_EQ(s.processName, "demo");
  EXPECT_EQ(s.taskId, "0");
  EXPECT_EQ(s.entryOffset, "0");
  EXPECT_EQ(s.maxMemory, "1073741824");
  EXPECT_EQ(s.maxObjects, "1024");
  EXPECT_EQ(s.systemStack, "8192");
  EXPECT_EQ(s.timer, "1000");
  // A new project turns all four flags on, although a bare ProcessSettings starts with all four
  // off.
  EXPECT_EQ(s.flags, (std::array<bool, 4>{true, true, true, true}));
  EXPECT_EQ(s.CplValue(), 2);
  EXPECT_EQ(s.StackValue(1), 4096);
  EXPECT_EQ(s.SystemQueueValue(), 100);
}

TEST(SpinField, ReadsTypedValuesAndClampsOnlyWhenAsked) {
  EXPECT_EQ(SpinValue("7", kCplRange), 7);  // typed, focus not yet left
  // SpinFixup is the correction applied when the field is left: 7 is clamped to the top of the
  // level range (3) and -4 to the bottom (0). Text that is not an integer is returned unchanged.
  EXPECT_EQ(SpinFixup("7", kCplRange), "3");
  EXPECT_EQ(SpinFixup("-4", kCplRange), "0");
  EXPECT_EQ(SpinFixup("abc", kCplRange), "abc");
  // SpinValue reads without clamping above, yet an empty or non-numeric text gives the range
  // minimum: 1024 for stacks and 8 for queues.
  EXPECT_EQ(SpinValue("", kStackRange), 1024);  // cleared: the minimum
  EXPECT_EQ(SpinValue("x", kQueueRange), 8);
  // SpinText clamps a number into range before formatting it, so 5000000 becomes the stack maximum
  // 1048576 and 2 becomes the queue minimum 8.
  EXPECT_EQ(SpinText(5000000, kStackRange), "1048576");
  EXPECT_EQ(SpinText(2, kQueueRange), "8");
  // Stepping stops at the bounds. A step up from 1048560 lands on the maximum, a step up from the
  // maximum stays there, and a step down from the minimum stays at 1024.
  EXPECT_EQ(SpinStep("1048560", kStackRange, 1), "1048576");
  EXPECT_EQ(SpinStep("1048576", kStackRange, 1), "1048576");
  EXPECT_EQ(SpinStep("1024", kStackRange, -1), "1024");
  EXPECT_EQ(SpinStep("2", kCplRange, 1), "3");
  // An empty queue text starts from the minimum 8, so one step up gives 9.
  EXPECT_EQ(SpinStep("", kQueueRange, 1), "9");
}

TEST(ProcessSettings, HexadecimalFieldsNeverFail) {
  ProcessSettings s;
  s.taskId = "1f";
  // The task id is always read as hexadecimal, so "1f" gives 31.
  EXPECT_EQ(s.TaskIdValue(), 31u);
  s.taskId = "0x10";
  // "0x10" is not read as a C hexadecimal literal, which would give 16. The field's own reader
  // gives 272.
  EXPECT_EQ(s.TaskIdValue(), 272u);
  s.taskId = "G";
  // A text with no hex digit gives 0 instead of throwing.
  EXPECT_EQ(s.TaskIdValue(), 0u);
  s.entryOffset = "FFFFFFFF";
  // Eight hex digits fill the whole unsigned 32-bit range.
  EXPECT_EQ(s.EntryOffsetValue(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace vornel
