#include "foundation/ZYL_SessionMonitor.h"

// No monitor listens yet, so there is nothing to record; the services already report
// at every point where the register must be kept current.

void MonitorSession(platform::Session*) {}

void RefreshMonitoredSession(platform::Session*) {}
