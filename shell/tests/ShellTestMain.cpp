// The shell's tests run under the program's own application object, so that what it
// does with exceptions escaping event handlers is what they see.
#include "shell/Units/ZylApplication.h"
#include "tests/support/TestRunner.h"

int main(int argc, char** argv) {
    return testsupport::runAllTests(argc, argv, [](int& count, char** arguments) -> std::unique_ptr<QApplication> {
        return std::make_unique<ZylApplication>(count, arguments);
    });
}
