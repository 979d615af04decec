// Leaving the reader: the picture dissolves and burns away, then the
// end screen fades in on the text page.
#pragma once

// 129 frames: the text dissolves, the fire burns out, the logo burns away.
void RunOutro();
// The ten end-screen rows, the cursor below them, the 63-step fade-in.
void ShowEndScreen();
