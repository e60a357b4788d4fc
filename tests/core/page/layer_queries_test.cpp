// Layer queries: data extents, transparency and single-colour tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "morlith.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"

namespace layer_queries_test {

using namespace mrl;

namespace {

// Slot 7 is in range; -1 and 272 serve as refused slot numbers.
constexpr int32_t kW = 40, kH = 30;
constexpr int32_t kSlot = 7;

struct Px {
  int32_t x, y;
  uint16_t r, g, b, a;
};

class LayerQueryTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh 40 by 30 image, so no slot carries pixels over from another
  // test.
  void SetUp() override {
    MRL_DeleteImage();
    MRL_CreateImage(nullptr, kW, kH, 5, 32);
  }
  void TearDown() override { MRL_DeleteImage(); }
  // A slot filled with one colour, then the given pixels put on it.
  static void make(uint16_t r, uint16_t g, uint16_t b, uint16_t a, std::initializer_list<Px> pixels) {
    ASSERT_EQ(MRL_CreateLayer(kSlot, kW, kH), 1);
    LayerRecord& rec = g_layers.slots[kSlot];
    // Each pixel is four 16-bit channels in r, g, b, a order.
    for (uint64_t i = 0; i < pixel_count(kW, kH); ++i) {
      uint16_t* p = rec.pixels + i * 4;
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    for (const Px& q : pixels) {
      // Row-major index y*kW + x, widened to 64 bits before scaling by four channels.
      uint16_t* p = rec.pixels + (int64_t{q.y} * kW + q.x) * 4;
      p[0] = q.r, p[1] = q.g, p[2] = q.b, p[3] = q.a;
    }
  }
  struct Box {
    // The -9 marks let a test see which outputs a query left unwritten.
    int32_t v[4] = {-9, -9, -9, -9};
    bool operator==(const Box& o) const {
      return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
  };
  static Box extents(void (*f)(int32_t, int32_t*, int32_t*, int32_t*, int32_t*), int32_t slot = kSlot) {
    Box b;
    f(slot, &b.v[0], &b.v[1], &b.v[2], &b.v[3]);
    return b;
  }
};

TEST_F(LayerQueryTest, DataExtentsOfTheVisiblePixels) {
  const struct {
    const char* what;
    std::initializer_list<Px> pixels;
    int32_t want[4];
  } cases[] = {
      {"one opaque pixel", {{10, 20, 0, 0, 0, 0xFFFF}}, {10, 20, 10, 20}},
      {"faint pixels", {{3, 4, 0, 0, 0, 1}, {39, 29, 0, 0, 0, 1}}, {3, 4, 39, 29}},
      {"colour without alpha does not count", {{5, 5, 0xFFFF, 0xFFFF, 0xFFFF, 0}}, {kW, kH, 0, 0}},
      {"corners", {{0, 29, 0, 0, 0, 9}, {39, 0, 0, 0, 0, 9}}, {0, 0, 39, 29}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    make(0, 0, 0, 0, c.pixels);
    const Box b = extents(MRL_FindDataExtentsLayer);
    EXPECT_EQ(b.v[0], c.want[0]);
    EXPECT_EQ(b.v[1], c.want[1]);
    EXPECT_EQ(b.v[2], c.want[2]);
    EXPECT_EQ(b.v[3], c.want[3]);
  }
}

TEST_F(LayerQueryTest, ExtendedExtentsCompareWithTheFirstPixel) {
  const uint16_t F = 0xFFFF;
  const struct {
    const char* what;
    uint16_t r, g, b, a;  // the fill
    std::initializer_list<Px> pixels;
    int32_t want[4];
  } cases[] = {
      {"transparent first pixel: visible pixels", 0x1234, 0, 0, 0, {{10, 20, 0, 0, 0, 5}}, {10, 20, 10, 20}},
      {"opaque fill with one other colour", F, 0, 0, F, {{3, 4, F, 1, 0, F}}, {3, 4, 3, 4}},
      {"only alpha differs", F, F, F, F, {{30, 2, F, F, F, 0}, {6, 25, F, F, F, 0}}, {6, 2, 30, 25}},
      {"uniform opaque layer", 5, 6, 7, F, {}, {kW, kH, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    make(c.r, c.g, c.b, c.a, c.pixels);
    const Box b = extents(MRL_FindDataExtentsLayerEX);
    EXPECT_EQ(b.v[0], c.want[0]);
    EXPECT_EQ(b.v[1], c.want[1]);
    EXPECT_EQ(b.v[2], c.want[2]);
    EXPECT_EQ(b.v[3], c.want[3]);
  }
}

TEST_F(LayerQueryTest, ExtentsOfEmptyOrRefusedSlotsAreNotWritten) {
  for (auto f : {MRL_FindDataExtentsLayer, MRL_FindDataExtentsLayerEX})
    for (int32_t slot : {kSlot, -1, 272}) EXPECT_EQ(extents(f, slot), Box{}) << slot;
  make(0, 0, 0, 0xFFFF, {});
  MRL_FindDataExtentsLayer(kSlot, nullptr, nullptr, nullptr, nullptr);  // null outputs are skipped
  int32_t x1 = -9;
  // A uniform opaque layer has nothing that differs, so x1 gets the empty box's third value, 0.
  MRL_FindDataExtentsLayerEX(kSlot, nullptr, nullptr, &x1, nullptr);
  EXPECT_EQ(x1, 0);
}

TEST_F(LayerQueryTest, TransparencyAndSingleColour) {
  const struct {
    const char* what;
    uint16_t a;  // fill alpha
    std::initializer_list<Px> pixels;
    int32_t transparent, single;
  } cases[] = {
      {"all alpha 0xFEFF", 0xFEFF, {}, 1, 1},
      {"all alpha 0xFF00", 0xFF00, {}, 0, 1},
      {"one pixel below 0xFF00", 0xFFFF, {{39, 29, 0, 0, 0, 0xFEFF}}, 1, 0},
      {"one pixel of another colour", 0xFFFF, {{0, 1, 0, 1, 0, 0xFFFF}}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    make(0, 0, 0, c.a, c.pixels);
    EXPECT_EQ(MRL_IsLayerTransparent(kSlot), c.transparent);
    EXPECT_EQ(MRL_IsSingleColor(kSlot), c.single);
  }
  MRL_DeleteLayer(kSlot);
  // A deleted slot counts as transparent but not as one colour, while refused slot numbers report
  // 0 to both queries.
  EXPECT_EQ(MRL_IsLayerTransparent(kSlot), 1);  // an empty slot is transparent
  EXPECT_EQ(MRL_IsSingleColor(kSlot), 0);
  for (int32_t slot : {-1, 272}) {
    EXPECT_EQ(MRL_IsLayerTransparent(slot), 0);
    EXPECT_EQ(MRL_IsSingleColor(slot), 0);
  }
}

}  // namespace

}  // namespace layer_queries_test
