#pragma once
// How long a test waits for something it expects to happen.

namespace testsupport {

// A loaded CI machine can take many times longer than a quiet one; a wait that succeeds
// returns as soon as its condition holds, so only a failing test pays for this length.
constexpr int kPatienceMs = 120000;

} // namespace testsupport
