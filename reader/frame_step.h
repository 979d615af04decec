// One iteration of the reader's main loop.
#pragma once

// Pulses the logo, composes and presents the frame, reads the keyboard
// port once and moves the text.
void FrameStep();
