// The status bar both the reader and the form show at the bottom.
#pragma once

// The ramp line (50 at the edges, 130 in the middle), the darker ramp
// behind the text rows (0 to 80) and the status line on it.
void DrawStatusBar();
