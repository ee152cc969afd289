#pragma once
// The run routine: shows the main window and runs the message loop.

#include <QString>

#include <memory>

class TFormMain;

// Returns when the message loop ends (the main window was closed). Without a main
// window, one is made here.
void RunApplication(const QString& title, std::unique_ptr<TFormMain> mainWindow = {});

// The product name, which is also the application title.
QString ZylProductName();
