// Checks an application file against its format: the characters, the line
// ends and the order of its lines. A file cut short at a line end (an abort,
// or a run that ended in the middle of the form) is accepted as long as
// what it holds is the start of a well-formed file.
#pragma once

#include <string>

struct AplCheck {
  std::string problem;    // empty when the file is well-formed
  bool complete = false;  // it ends with the upload line
  int roleBlocks = 0;     // role blocks after "I Wanna Be A :"
};

AplCheck CheckApplicationFile(const std::string& bytes);
