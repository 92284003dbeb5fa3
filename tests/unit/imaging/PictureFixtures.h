// Small pictures made with ImageMagick (make-fixtures.sh tells what each shows).
#pragma once

#include <cstdint>
#include <vector>

namespace qvtest {
#include "PictureFixtures.inc"
} // namespace qvtest
