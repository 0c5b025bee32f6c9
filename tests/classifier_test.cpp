// Every classifier this build has, against the byte-at-a-time masks of
// byte_classes.h: random blocks, blocks with each class at each place and
// next to high bytes, and the block operations over runs of blocks. Each
// block lies at the very end of its own allocation, so that the sanitizer
// build catches a read past what a classifier may read.
#include "byte_classes.h"
#include "classify_avx2.h"
#include "classify_neon.h"
#include "classify_scalar.h"
#include "classify_sse2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The bytes that matter to some class, their neighbours with the high bit
// set, and plain text.
constexpr unsigned char alphabet[] = {
    '\n', '\r', 0x1a, 'i',  'm',  'p',  0x8a, 0x8d, 0x9a, 0xe9, 0xed,
    0xf0, 0x80, 0xff, 0x00, 0x01, 0x7f, 0x0b, 0x0c, 0x1b, 'I',  'x',
    ' ',  '0',  'h',  0x2a, 0x09, 0x6a, 0x69, 0x6d, 0x70};

// A block and the bytes a classifier reads around it: at[-1] to
// at[classified_reach - 1], and nothing after.
struct Block {
  std::vector<unsigned char> bytes =
      std::vector<unsigned char>(1 + classified_reach, 'x');
  unsigned char *at() { return bytes.data() + 1; }
  unsigned char &operator[](ptrdiff_t k) { return at()[k]; }
};

std::string describe(Block &block) {
  std::string text;
  for (unsigned char c : block.bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x ", c);
    text += hex;
  }
  return text;
}

template <class Classifier> bool runnable() { return true; }
#if defined(__x86_64__)
template <> bool runnable<Avx2Classifier>() { return have_avx2(); }
#endif

template <class Classifier> class ClassifierTest : public testing::Test {
protected:
  void SetUp() override {
    if (!runnable<Classifier>())
      GTEST_SKIP() << "this processor lacks the instruction set";
  }

  static void expect_masks_of(Block &block) {
    const BlockMasks want =
        classify_bytes(block.at(), block_size, block.at() + classified_reach);
    const BlockMasks got = Classifier::classify(block.at());
    ASSERT_EQ(got.line_feeds, want.line_feeds) << describe(block);
    ASSERT_EQ(got.bare, want.bare) << describe(block);
    ASSERT_EQ(got.end_of_file, want.end_of_file) << describe(block);
    ASSERT_EQ(got.markers, want.markers) << describe(block);
    ASSERT_EQ(Blocks<Classifier>::line_feeds(block.at()), want.line_feeds)
        << describe(block);
    // The block alone through the block operations.
    BlockMasks masks{};
    const unsigned char *lf_block = nullptr;
    const unsigned char *const stop = Blocks<Classifier>::next_events(
        block.at(), block.at(), masks, lf_block);
    ASSERT_EQ(stop == block.at(), !is_quiet(want)) << describe(block);
    if (stop == block.at())
      ASSERT_EQ(masks.markers, want.markers) << describe(block);
    ASSERT_EQ(lf_block != nullptr, is_quiet(want) && want.line_feeds != 0)
        << describe(block);
    const unsigned char *from = block.at();
    const uint64_t ends = want.line_feeds | want.end_of_file;
    ASSERT_EQ(Blocks<Classifier>::find_end(from, block.at()),
              ends != 0 ? block.at() + lowest_bit(ends) : nullptr)
        << describe(block);
  }
};

// The word classifier with 32-bit words (the MS-DOS build's) is tested
// here too.
using Classifiers = testing::Types<ScalarClassifier, WordClassifier<uint32_t>
#if defined(__SSE2__)
                                   ,
                                   Sse2Classifier
#endif
#if defined(__x86_64__)
                                   ,
                                   Avx2Classifier
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
                                   ,
                                   NeonClassifier
#endif
                                   >;

TYPED_TEST_SUITE(ClassifierTest, Classifiers);

TYPED_TEST(ClassifierTest, AgreesOnRandomBlocks) {
  std::mt19937 random(2024);
  Block block;
  for (int round = 0; round < 20000; ++round) {
    // Some blocks of plain text with a few bytes that matter, some dense.
    const unsigned spread = round % 2 == 0 ? 8 : std::size(alphabet);
    for (unsigned char &c : block.bytes)
      c = random() % 4 == 0 ? alphabet[random() % spread] : 'x';
    TestFixture::expect_masks_of(block);
  }
}

// Each class at each place of the block and just around it, alone and
// after or before a high byte, in plain text and in CR LF text.
TYPED_TEST(ClassifierTest, FindsEachClassAtEachPlace) {
  const std::string pieces[] = {"\n",     "\r\n",   "\r\x1a", "\x1a",
                                "imp",    "im",     "i\xed",  "\xe9mp",
                                "\x8d\n", "\r\x8a", "\x9a",   "\n\n",
                                "imimp",  "impimp", "\rimp",  "\x80imp"};
  for (const char *text : {"x", "ab\r\n", "\xff"})
    for (const std::string &piece : pieces)
      for (ptrdiff_t place = -1; place < classified_reach; ++place) {
        Block block;
        for (size_t k = 0; k < block.bytes.size(); ++k)
          block.bytes[k] =
              static_cast<unsigned char>(text[k % std::strlen(text)]);
        for (size_t k = 0; k < piece.size(); ++k)
          if (place + static_cast<ptrdiff_t>(k) < classified_reach)
            block[place + static_cast<ptrdiff_t>(k)] =
                static_cast<unsigned char>(piece[k]);
        TestFixture::expect_masks_of(block);
      }
}

// Runs of blocks through the classifier's own block operations and the
// plain ones built on its masks: the same stop, the same masks, the same
// last block with a line feed.
TYPED_TEST(ClassifierTest, PassesRunsOfBlocksAsThePlainOperationsDo) {
  std::mt19937 random(77);
  constexpr int blocks = 6;
  for (int round = 0; round < 4000; ++round) {
    std::vector<unsigned char> bytes(1 + blocks * block_size + marker_length -
                                     1);
    const std::string lines[] = {"mov ax,bx\r\n", "push bp\r\n", "x\r\n",
                                 "jmp 0000h "};
    size_t k = 0;
    while (k < bytes.size()) {
      const std::string &line = lines[random() % std::size(lines)];
      for (char c : line)
        if (k < bytes.size())
          bytes[k++] = static_cast<unsigned char>(c);
    }
    // A few events, or none, anywhere.
    for (int n = static_cast<int>(random() % 3); n > 0; --n)
      bytes[random() % bytes.size()] = alphabet[random() % std::size(alphabet)];
    if (random() % 4 == 0)
      bytes.assign(bytes.size(), 'q'); // no line feeds at all
    const unsigned char *const at = bytes.data() + 1;
    const unsigned char *const last = at + (blocks - 1) * block_size;

    BlockMasks want{}, got{};
    const unsigned char *want_lf = nullptr;
    const unsigned char *got_lf = nullptr;
    const unsigned char *const want_at =
        plain_blocks::next_events<TypeParam>(at, last, want, want_lf);
    const unsigned char *const got_at =
        Blocks<TypeParam>::next_events(at, last, got, got_lf);
    ASSERT_EQ(got_at, want_at) << round;
    ASSERT_EQ(got_lf, want_lf) << round;
    if (want_at <= last) {
      ASSERT_EQ(got.line_feeds, want.line_feeds) << round;
      ASSERT_EQ(got.bare, want.bare) << round;
      ASSERT_EQ(got.end_of_file, want.end_of_file) << round;
      ASSERT_EQ(got.markers, want.markers) << round;
    }

    const unsigned char *want_from = at;
    const unsigned char *got_from = at;
    ASSERT_EQ(Blocks<TypeParam>::find_end(got_from, last),
              plain_blocks::find_end<TypeParam>(want_from, last))
        << round;
    ASSERT_EQ(got_from, want_from) << round;
  }
}

// A copy writes every byte asked for, and nothing past its overrun (a
// copy of nothing may still move one chunk).
TYPED_TEST(ClassifierTest, CopiesEveryByteAndNoMore) {
  constexpr size_t most = 300;
  std::vector<unsigned char> from(most + 64);
  for (size_t k = 0; k < from.size(); ++k)
    from[k] = static_cast<unsigned char>(k * 7 + 1);
  for (size_t size = 0; size <= most; ++size) {
    std::vector<unsigned char> to(most + 64, 0);
    TypeParam::copy(to.data(), from.data(), size);
    ASSERT_EQ(std::memcmp(to.data(), from.data(), size), 0) << size;
    const size_t overrun = static_cast<size_t>(TypeParam::copy_overrun);
    for (size_t k = size + overrun; k < to.size(); ++k)
      ASSERT_EQ(to[k], 0) << size;
  }
}

} // namespace
