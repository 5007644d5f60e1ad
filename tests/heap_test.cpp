// The bounded heap: granules counted against the capacity, the peak, release, and error 203.
#include "runtime/heap.h"

#include <string>

#include <gtest/gtest.h>

#include "machine/program_exit.h"
#include "runtime/bios.h"
#include "tests/testing.h"

namespace {

TEST(Heap, BlocksAreCountedInGranulesOfEightBytesAndThePeakIsKept) {
  TestPc t;
  const size_t base = t.pc.heap.used;  // the graphics kit's hidden page
  struct Case {
    size_t size;
    size_t counted;
  };
  const Case cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {1084, 1088}};
  size_t total = 0;
  std::vector<std::pair<void*, size_t>> blocks;
  for (const Case& c : cases) {
    blocks.push_back({GetMem(c.size), c.size});
    total += c.counted;
    EXPECT_EQ(t.pc.heap.used, base + total) << c.size << " bytes";
  }
  for (const auto& [block, size] : blocks) FreeMem(block, size);
  EXPECT_EQ(t.pc.heap.used, base);
  EXPECT_EQ(t.pc.heap.peak, base + total);
  EXPECT_TRUE(t.pc.heap.blocks.size() == 1);  // only the hidden page is left
}

TEST(Heap, AllocationBeyondTheHeapEndsWithError203) {
  TestPc t(100000);
  void* a = GetMem(20000);  // the hidden page took 64000
  try {
    GetMem(20000);
    FAIL() << "no error";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 203);
  }
  FreeMem(a, 20000);
  EXPECT_NE(GetMem(20000), nullptr);
}

TEST(Heap, TryGetMemReportsFailureAndLeavesTheHeapAsItWas) {
  TestPc t(100000);
  const size_t used = t.pc.heap.used;
  EXPECT_EQ(TryGetMem(100000), nullptr);
  EXPECT_EQ(TryGetMem(size_t(-1)), nullptr);  // no wrap-around in the granule rounding
  EXPECT_EQ(t.pc.heap.used, used);
  // What is left fits exactly, and not a granule more.
  void* rest = TryGetMem(100000 - used);
  EXPECT_NE(rest, nullptr);
  EXPECT_EQ(TryGetMem(1), nullptr);
  FreeMem(rest, 100000 - used);
}

TEST(Heap, ReleasingWhatIsNotTheHeapsChangesNothing) {
  TestPc t;
  const size_t used = t.pc.heap.used;
  int local = 0;
  FreeMem(nullptr, 16);
  FreeMem(&local, sizeof local);
  void* block = GetMem(64);
  FreeMem(block, 64);
  FreeMem(block, 64);  // released already
  EXPECT_EQ(t.pc.heap.used, used);
}

// The report is written on the text screen; in a graphics mode it is only kept, for the
// program's final screen.
TEST(Heap, TheRunTimeErrorIsReportedOnTheTextScreenOnly) {
  for (const uint8_t mode : {uint8_t(3), uint8_t(0x13)}) {
    TestPc t(70000);
    BiosSetVideoMode(mode);
    EXPECT_THROW(GetMem(10000), ProgramExit);
    EXPECT_EQ(t.pc.runtimeErrorText, "Runtime error 203");
    const bool onScreen = TextScreen::Of(t.pc).Line(1) == "Runtime error 203";
    EXPECT_EQ(onScreen, mode == 3) << "mode " << int(mode);
  }
}

}  // namespace
