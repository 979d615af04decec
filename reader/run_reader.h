// The reader from start to exit.
#pragma once

// Takes the three work areas: -1 when they are there, 203 (with the
// run-time's one-line report) when the heap cannot give them.
int TakeReaderWorkAreas();
// The logo picture in LogoBuffer (rows 0 to 49): the lettering at rows 10
// to 42 after one fire pass; FireBuffer is left cleared.
void PrepareLogo();
// Start-up, intro, main loop, outro, end screen. Returns the exit status.
int RunReader();
// The reader's state for the trace after each frame.
int WriteReaderTrace(char* out, int capacity);
