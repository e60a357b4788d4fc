// The library-wide transform list: coordinate maps applied by is5_TransformProcess.
#pragma once

namespace isl {

void clear_transforms();

}  // namespace isl
