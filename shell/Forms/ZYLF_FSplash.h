#pragma once
// The splash window shown from the first moment of start-up (logon and upgrade dialogs
// appear over it) until the main window is ready.

#include <QWidget>

class QLabel;

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit TSplashScreen(QWidget* parent = nullptr);

    QLabel* Image;
    QLabel* LblApplicationName;
    QLabel* LblVersion;
};

// The splash window while it exists, else null.
extern TSplashScreen* SplashScreen;

// Start-up: creates the splash window, shows it and paints it at once.
void ShowSplashScreen();
// Hides and frees the splash window (nothing when there is none) and clears the global.
void FreeSplashScreen();
// The program's version as a.b.c.d.
QString ZylProgramVersion();
