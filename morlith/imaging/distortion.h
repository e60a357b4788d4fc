// Displacement of the filter source by the grey level of a map image, and the
// push of the warp tools. The exports are thin wrappers over these.
#pragma once

#include <cstdint>

namespace mrl {

// Displaces IPLSrcBuffer32 as it stands (the caller refills and premultiplies
// it) by the bump map of a page-sized RGBA32 map image into IPLDstBuffer32,
// which is un-premultiplied and loaded into the current layer with the apply
// flag set. Nothing happens without both filter buffers, a map image or a
// page, or when a library step fails.
void displace_by_map_image(const uint8_t* map_image, double strength, uint32_t background);

// Renders the effect-script file, tiles it over a page image (from a random
// offset when random_offset's low byte is 1) and displaces by it with the
// strength; nothing changes when the script cannot be rendered.
void displace_by_script(const char* path, double strength, int32_t random_offset,
                        uint32_t background);

// Pushes the content of the (premultiplied) filter source from (x0, y0)
// toward (x1, y1) into the current layer, through the coverage when apply's
// low byte is set; marks the page dirty. Nothing without both buffers.
void warp_point_to_point(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t apply);

}  // namespace mrl
