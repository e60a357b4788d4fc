// The dab's kernel tables, the plain one (dab_rows.cpp) and that of each lane
// set (lane_kernels_<set>.cpp), are compiled in parts, each the kernels of a
// range of mix codes, so that the parts compile in parallel and none of them
// takes long. Part k holds the codes from kKernelPartFirstCodes[k] up to the
// next part's first code; part 0 also holds the kernels of codes without an
// entry. The table's own file holds part 0 and puts the table together from
// the parts, <file>_<k>.cpp holds part k.
#pragma once

#include <cstdint>
#include <iterator>

#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/brush/mix_codes.h"

namespace mrl {

inline constexpr int32_t kKernelPartFirstCodes[] = {32, 34, 252};
inline constexpr int32_t kKernelParts = static_cast<int32_t>(std::size(kKernelPartFirstCodes));

constexpr int32_t kernel_part_first_code(int32_t part) { return kKernelPartFirstCodes[part]; }
constexpr int32_t kernel_part_end_code(int32_t part) {
  return part + 1 < kKernelParts ? kKernelPartFirstCodes[part + 1] : INT32_MAX;
}

// The plain kernels: the eight of each mix code's family, indexed by full x 4
// + grain x 2 + cover, in the order of kMixCodes, and those of codes without
// an entry.
struct DabKernelSet {
  DabRowFn fn[8];
};
struct DabKernelTable {
  DabKernelSet codes[kMixCodeCount];
  DabKernelSet low;   // a code up to 33 without an entry (weighted)
  DabKernelSet high;  // a code above 33 without an entry (the brush colour)
};

// Each fills its part's rows of a table.
template <class Table>
using KernelPartFn = void (*)(Table& t);
void dab_part_0(DabKernelTable& t);
void dab_part_1(DabKernelTable& t);
void dab_part_2(DabKernelTable& t);
void lane_part_sse41_0(LaneKernelTable& t);
void lane_part_sse41_1(LaneKernelTable& t);
void lane_part_sse41_2(LaneKernelTable& t);
void lane_part_avx2_0(LaneKernelTable& t);
void lane_part_avx2_1(LaneKernelTable& t);
void lane_part_avx2_2(LaneKernelTable& t);
inline constexpr KernelPartFn<DabKernelTable> kDabParts[] = {dab_part_0, dab_part_1, dab_part_2};
inline constexpr KernelPartFn<LaneKernelTable> kLanePartsSse41[] = {lane_part_sse41_0, lane_part_sse41_1,
                                                                    lane_part_sse41_2};
inline constexpr KernelPartFn<LaneKernelTable> kLanePartsAvx2[] = {lane_part_avx2_0, lane_part_avx2_1,
                                                                   lane_part_avx2_2};
static_assert(std::size(kDabParts) == kKernelParts && std::size(kLanePartsSse41) == kKernelParts &&
              std::size(kLanePartsAvx2) == kKernelParts);

// The table the parts fill.
template <class Table>
Table table_of_parts(const KernelPartFn<Table>* parts) {
  Table t{};
  for (int32_t k = 0; k < kKernelParts; ++k) parts[k](t);
  return t;
}

}  // namespace mrl
