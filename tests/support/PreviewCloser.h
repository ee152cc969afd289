#pragma once
// Closes every print preview that opens, counting them: a test or benchmark can run a
// preview's modal loop without a person.

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTimer>

namespace testsupport {

class PreviewCloser {
public:
    explicit PreviewCloser(int intervalMs = 20) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                preview->reject();
            }
        });
        timer_.start(intervalMs);
    }
    int shown = 0;

private:
    QTimer timer_;
};

} // namespace testsupport
