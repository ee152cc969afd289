#pragma once
// The run routine: shows the main window and runs the message loop.

#include <QString>

// Returns when the message loop ends (the main window was closed).
void RunApplication(const QString& title);

// The product name, which is also the application title.
QString ZylProductName();
