/*
 * Defines the form's shared state, reset wholesale by ResetFormState at the start of a run and
 * list by list by StartTickList.
 */
#include "form/form_state.h"

uint8_t DoneFlag;
uint8_t Cursor;
uint8_t AbortRequested;
TickItem TickList[kTickListSize + 1];
ShortString FieldAnswers[kFieldCount + 1];
uint8_t OwnBoard;
uint8_t RoleMarks[kRoleCount + 1];

void ResetFormState() {
  Cursor = 1;
  AbortRequested = 0;
  for (TickItem& item : TickList) {
    item.name.Clear();
    item.mark = kUnticked;
  }
  for (ShortString& answer : FieldAnswers) answer.Clear();
  OwnBoard = 'N';
  for (uint8_t& mark : RoleMarks) mark = kUnticked;
}

void StartTickList(const char* const* names, int n) {
  // Clears all eight items, not just 1 to n, so a 2-item list after an 8-item one shows no
  // leftover names.
  for (int i = 1; i <= kTickListSize; ++i) {
    TickList[i].name.Clear();
    if (i <= n) TickList[i].name.Append(names[i - 1]);
    TickList[i].mark = kUnticked;
  }
  Cursor = 1;
}
