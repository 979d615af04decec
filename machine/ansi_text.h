// Code page 437 text in colour on standard output, for the text page left
// when a program ends and for the reader's --text: ANSI colours only on a
// terminal and without NO_COLOR.
#pragma once

#include <cstdint>

struct AnsiText {
  const int* foreground;  // ANSI foreground code of each of the 16 text colours
  bool colour;            // whether escapes are written at all
};

// The printer for standard output with the given colour codes.
AnsiText StartAnsiText(const int (&foreground)[16]);
// Switches to text colour k.
void AnsiColour(const AnsiText& text, int k);
void AnsiCharacter(uint8_t character);
// Ends a line; `coloured` when a colour was switched on in it.
void AnsiLineEnd(const AnsiText& text, bool coloured);

// The text page outlasts the program, as on the PC: its rows from the first
// to the last that is not blank go to standard output, in colour, so that
// they stay above the next prompt.
void PrintTextPage();
