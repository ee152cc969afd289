#pragma once
// Start-up: loads the drag cursors 201 to 204 of table objects into the screen-cursor
// table (foundation/ZylScreenCursors.h).

void LoadZylCursors();
