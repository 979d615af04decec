// The form's own state. It lives for one run of the form: every run starts
// with `ResetFormState`, so nothing of an earlier application survives.
#pragma once

#include <cstdint>

#include "form/short_string.h"

inline constexpr int kFieldCount = 14;
inline constexpr int kRequiredFieldCount = 8;
inline constexpr int kAnswerLimit = 40;
inline constexpr int kTickListSize = 8;
inline constexpr int kRoleCount = 6;

inline constexpr uint8_t kTicked = 'o';
inline constexpr uint8_t kUnticked = ' ';

struct TickItem {
  ShortString name;
  uint8_t mark;  // kTicked or kUnticked
};

// The current row of the field form or item of a tick list, from 1.
extern uint8_t Cursor;
// Set by Enter in a tick list: the list loop ends.
extern uint8_t DoneFlag;
// Set when the user confirmed an abort inside a text question or a list.
extern uint8_t AbortRequested;
// The list on screen, items 1 to 8 (entry 0 unused).
extern TickItem TickList[kTickListSize + 1];
// The answers of field rows 1 to 14 (entry 0 unused).
extern ShortString FieldAnswers[kFieldCount + 1];
// 'Y' or 'N': whether the user runs a board.
extern uint8_t OwnBoard;
// The marks of the role list, items 1 to 6, kept after the list is left
// because the last follow-up depends on them.
extern uint8_t RoleMarks[kRoleCount + 1];

void ResetFormState();
// Fills items 1 to n with `names`, all unticked, and puts the cursor on 1.
void StartTickList(const char* const* names, int n);
