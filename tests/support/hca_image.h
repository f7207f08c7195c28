// The adapter image builder lives beside the example image generator, which
// shares it; tests keep including it from here.
#pragma once

#include "tests/support/hca_image_builder.h"
