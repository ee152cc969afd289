#pragma once
// Saving a shown picture to a file and printing it: the decoded picture, never the view's
// zoomed pixmap.

#include <QString>

class QImage;
class QWidget;

// The save dialog with that title, JPEG first; the chosen filter decides the format (its
// extension added to a name without one). False when cancelled; throws when the file
// cannot be written.
bool ZylSaveImageAs(QWidget* parent, const QImage& image, const QString& title);

// The print preview of the picture scaled into the printable area, keeping its aspect;
// the print job is named by the application's title.
void ZylPrintImage(QWidget* parent, const QImage& image);
