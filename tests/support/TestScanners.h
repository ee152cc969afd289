#pragma once
// The scanner tests use SANE's test backend as tools/sane configures it: two devices of 8-bit
// grey, 100 dpi, a grid, 200 x 200 mm. useTestScanners comes before the process first talks
// to SANE.

#include "platform/Sane.h"

#include <memory>

namespace testsupport {

void useTestScanners();

// A test device as configured: the backend keeps its settings while the process lives, so
// whatever an earlier test changed is set back.
std::shared_ptr<platform::sane::Device> freshTestScanner(const char* name = "test:0");

} // namespace testsupport
