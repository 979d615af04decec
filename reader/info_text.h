// The info text without the show, for `reader --text`.
#pragma once

// Prints the info lines as UTF-8, colour codes as ANSI colours when
// standard output is a terminal and NO_COLOR is unset.
void PrintInfoText();
