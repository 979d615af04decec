// The page's canvas holds the picture at its size in device pixels, drawn
// as the window's processor path draws it (picture/scaler.h: whole pixels,
// then linearly down), only the rows that changed; the browser shows the
// canvas pixel for pixel and scales nothing itself.
#pragma once

// Draws the machine's picture as it stands into the canvas; `frame` counts
// the presents, for the page.
void DrawCanvas(bool cursorVisible, long frame);
