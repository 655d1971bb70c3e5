// What the figures share beyond their drawing: the formats' names and the
// caches of the drawing libraries.
#include "plot/figures.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace tervix {

std::string_view formatExtension(ImageFormat format) {
  switch (format) {
    case ImageFormat::SVG:
      return "svg";
    case ImageFormat::PDF:
      return "pdf";
    case ImageFormat::PNG:
      return "png";
  }
  return "svg";
}

void releaseDrawingCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace tervix
