// The main of every test program that needs no application class of its own. It is
// alone in its file so that a test program with its own main does not pull it in.
#include "tests/support/TestRunner.h"

int main(int argc, char** argv) {
    return testsupport::runAllTests(argc, argv, [](int& count, char** arguments) {
        return std::make_unique<QApplication>(count, arguments);
    });
}
