#pragma once
// Runs the tests of a test program. A layer whose tests need its own application class
// gives its own main, which calls this with that class; the others use the shared main.

#include <QApplication>

#include <functional>
#include <memory>

namespace testsupport {

using ApplicationMaker = std::function<std::unique_ptr<QApplication>(int& argc, char** argv)>;

// Runs every test on the offscreen platform (unless a display was asked for), with
// settings that never touch the user's own, under the application `makeApplication` makes.
int runAllTests(int& argc, char** argv, const ApplicationMaker& makeApplication);

} // namespace testsupport
