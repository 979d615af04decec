// Small pieces both hosts share.
#pragma once

// Ends the program with status 130 when Ctrl+C was pressed.
void CheckInterrupt();
