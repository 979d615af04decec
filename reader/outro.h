// Leaving the reader: the picture dissolves and burns away, then the
// end screen fades in on the text page.
#pragma once

// One of the 32 dissolve frames, k from 31 down to 0: glyph byte k goes,
// the status bar darkens to k/32.
void DissolveFrame(int k);
// 129 frames: the text dissolves, the fire burns out, the logo burns away.
void RunOutro();
// The ten end-screen rows, the cursor below them, the 63-step fade-in.
void ShowEndScreen();
