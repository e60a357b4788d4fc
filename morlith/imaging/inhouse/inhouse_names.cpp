// The in-house filters by name, in dispatch order. A filter family adds its
// rows here; names are matched exactly and case-sensitively.
#include "morlith/imaging/inhouse/inhouse_frame.h"

namespace mrl {

const InHouseFilterRow kInHouseFilters[] = {
    {"Value Blur", FilterValueBlur},
    {"Box Blur", FilterBoxBlur},
};

const int32_t kInHouseFilterCount =
    static_cast<int32_t>(sizeof(kInHouseFilters) / sizeof(kInHouseFilters[0]));

}  // namespace mrl
