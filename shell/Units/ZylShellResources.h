#pragma once
// The shell's pictures (splash, drag cursors) live in a static library, whose
// resources are linked in only when someone asks for them.

void ZylInitShellResources();
