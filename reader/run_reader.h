// The reader from start to exit.
#pragma once

// Start-up, intro, main loop, outro, end screen. Returns the exit status.
int RunReader();
// The reader's state for the trace after each frame.
int WriteReaderTrace(char* out, int capacity);
