#include "form/questionnaire.h"

#include "draw/buffers.h"
#include "draw/text.h"
#include "form/application_file.h"
#include "form/dialogs.h"
#include "form/form_keys.h"
#include "form/form_state.h"
#include "machine/services.h"
#include "settings/home_board.h"

namespace {

constexpr uint8_t kMovePause = 100;

// Field row labels: a name in 15 columns, then ": ".
constexpr const char* kFieldLabels[kFieldCount + 1] = {
    nullptr,
    "HANDLE         : ",
    "REAL NAME      : ",
    "BIRTHDATE [DMY]: ",
    "ADRESS         : ",
    "ZIP CODE       : ",
    "CITY           : ",
    "COUNTRY        : ",
    "VOICE PHONE    : ",
    "DATA PHONE     : ",
    "E-MAIL         : ",
    "COMPUTER(s)    : ",
    "               : ",
    "               : ",
    "FORMER GROUPS  : ",
};

enum Role : uint8_t { kCoder = 1, kComposer, kArtist, kCourier, kDistro, kOther };
constexpr const char* kRoleNames[kRoleCount] = {"Coder", "Composer", "Artist", "Courier", "Distro", "Other"};

constexpr uint8_t kListY = 60;
constexpr uint8_t kModemListY = 92;
constexpr uint8_t kNational = 1;
constexpr uint8_t kFirstModem = 3;
constexpr uint8_t kCourierItems = 7;

struct Question {
  const char* prompt;
  uint8_t y;
  const char* fileLabel;
};

// A role with its own tick list and the questions after it.
struct KindRole {
  const char* title;
  const char* const* items;
  uint8_t count;
  const char* fileLabel;
  const Question* questions;
  int questionCount;
};

constexpr const char* kCoderItems[] = {"Util/Program Coder", "Intro Coder", "Demo Coder", "Door Coder",
                                       "PPE Coder"};
constexpr Question kCoderQuestions[] = {
    {"What programming language(s) do you use?", 108, kLanguagesLabel}};
constexpr KindRole kCoderRole = {"What kind of coder are you?", kCoderItems, 5, kCoderLabel,
                                 kCoderQuestions, 1};

constexpr const char* kModuleItems[] = {"IT", "XM", "S3M", "MTM", "MOD", "HSC", "MIDI", "Other"};
constexpr Question kComposerQuestions[] = {
    {"What Tracker do you use?", 132, kTrackerLabel},
    {"What Soundcard do you own/use?", 148, kSoundcardLabel}};
constexpr KindRole kComposerRole = {"What kind of modules do you compose?", kModuleItems, 8,
                                    kComposerLabel, kComposerQuestions, 2};

constexpr const char* kGraphicsItems[] = {"ANSI/ASCII", "High-resolution"};
constexpr Question kArtistQuestions[] = {
    {"What draw-program(s) do you use?", 92, kDrawProgramLabel}};
constexpr KindRole kArtistRole = {"What kind of graphics do you draw?", kGraphicsItems, 2,
                                  kArtistLabel, kArtistQuestions, 1};

constexpr const char* kCourierItemNames[kCourierItems] = {
    "National", "InterNational", "14k4 Modem", "28k8 Modem", "33k6 Modem", "ISDN", "Other"};
constexpr char kCouriering[] = "What kind of couriering would you like to do?";
constexpr char kModems[] = "What kind of modem do you own/use?";
constexpr char kCountryPrompt[] = "What country would you like to courier in?";
constexpr uint8_t kCountryY = 140;
constexpr char kNationalPrefix[] = "National, country : ";

constexpr char kOtherPrompt[] = "You ticked \"Other\". What do you do?";
constexpr uint8_t kOtherY = 140;

constexpr Question kDistroQuestions[] = {
    {"What is your BBS called?", 55, "        [X] DISTRO    :  BBS NAME        : "},
    {"What is your BBS's phonenumber?", 71, "                         PHONE NUMBA(s)  : "},
    {"How many lines has your BBS got?", 87, "                         NUMBER OF LIENS : "},
    {"How many callers a day have you got?", 103, "                         CALLERS/DAY     : "},
    {"How many harddiscspace have you got?", 119, "                         HARDDISC SPACE  : "},
    {"What kind of modem(s) have you got?", 135, "                         KIND OF MODEM(s): "},
    {"What BBS system are you running?", 151, "                         BBS PROGRAM     : "},
    {"For which groups are you distro/HQ?", 167, "                         OTHER GROUPS    : "},
};

// A list drawn on one screen: one DrawTickList call.
struct ListPart {
  const char* title;
  uint8_t first;
  uint8_t last;
  uint8_t y;
};

void WriteLabelled(const char* label, const ShortString& answer) {
  ShortString line;
  line.Append(label);
  line.Append(answer);
  WriteFileLine(line);
}

// The list loop: redraw, present and poll until Enter. False when an abort
// was confirmed in the list.
bool RunListLoop(const ListPart* parts, int partCount, uint8_t n) {
  do {
    DrawFormBackdrop();
    for (int i = 0; i < partCount; ++i) DrawTickList(parts[i].title, parts[i].first, parts[i].last, parts[i].y);
    PresentFormFrame();
    PollTickList(n);
  } while (!DoneFlag);
  WaitForRelease(kScanEnter);
  DoneFlag = 0;
  return !AbortRequested;
}

// Asks a question over the screen as it stands and writes its line, even
// when the question was aborted: the file then shows what had been typed.
bool AskAndWrite(const Question& question) {
  ShortString answer;
  AskText(question.prompt, question.y, answer);
  WriteLabelled(question.fileLabel, answer);
  return !AbortRequested;
}

void DrawFieldRow(int row, uint8_t labelColour, uint8_t answerColour) {
  ShortString line;
  AddColoured(line, labelColour, kFieldLabels[row]);
  AddColoured(line, answerColour, FieldAnswers[row]);
  DrawColourLine(30, static_cast<int16_t>(50 + 8 * row), line.Data());
}

// False when the user confirmed an abort.
bool RunFieldForm() {
  for (;;) {
    DrawFormBackdrop();
    for (int row = 1; row <= kFieldCount; ++row) DrawFieldRow(row, 3, 7);
    DrawFieldRow(Cursor, 11, 15);
    PresentFormFrame();
    const uint8_t key = ReadKeystroke();
    ShortString& answer = FieldAnswers[Cursor];
    if (key == kCharEscape) {
      if (ConfirmAbort()) return false;
    } else if (key == kCharExtended) {
      const uint8_t scan = PollScanCode();
      if (scan == kScanUp) {
        Cursor = Cursor == 1 ? kFieldCount : static_cast<uint8_t>(Cursor - 1);
        WaitMilliseconds(kMovePause);
      } else if (scan == kScanDown) {
        Cursor = Cursor == kFieldCount ? 1 : static_cast<uint8_t>(Cursor + 1);
        WaitMilliseconds(kMovePause);
      }
    } else if (key == kCharEnter) {
      if (Cursor == kFieldCount) return true;
      ++Cursor;
      WaitMilliseconds(kMovePause);
    } else if (key >= kFirstPrintable && key <= kLastPrintable) {
      if (answer.Length() < kAnswerLimit) answer.Append(key);
    } else if (key == kCharBackspace) {
      answer.RemoveLast();
    }
  }
}

bool RequiredRowsFilled() {
  for (int row = 1; row <= kRequiredFieldCount; ++row) {
    if (FieldAnswers[row].Length() == 0) return false;
  }
  return true;
}

void ShowIncompleteNotice() {
  DrawFormBackdrop();
  ShortString line;
  AddColoured(line, 9, "Fill this out ");
  AddColoured(line, 3, "right");
  AddColoured(line, 9, ", or not at all !!!");
  DrawColourLine(86, 100, line.Data());
  PresentFormFrame();
  ReadKeystroke();
}

// Only Y or N at the port answers; Escape and typed keys do nothing.
void AskOwnBoard() {
  ShortString line;
  AddColoured(line, 9, "Do you have a BBS of your own? (Y/N) ");
  DrawColourLine(56, 172, line.Data());
  PresentFormFrame();
  for (;;) {
    const uint8_t scan = PollScanCode();
    if (scan == kScanY || scan == kScanN) {
      OwnBoard = scan == kScanY ? 'Y' : 'N';
      return;
    }
  }
}

void WriteFieldLines() {
  WriteFileLine(kFileHeader);
  WriteFileLine(kFileBlankLine);
  for (int row = 1; row <= kFieldCount; ++row) WriteLabelled(kFieldLabels[row], FieldAnswers[row]);
}

bool RunRoleList() {
  StartTickList(kRoleNames, kRoleCount);
  const ListPart list = {"", 1, kRoleCount, kListY};
  const bool goOn = RunListLoop(&list, 1, kRoleCount);
  for (int i = 1; i <= kRoleCount; ++i) RoleMarks[i] = TickList[i].mark;
  return goOn;
}

bool RunOther() {
  WriteFileLine(kFileBlankLine);
  const Question question = {kOtherPrompt, kOtherY, kOtherLabel};
  return AskAndWrite(question);
}

bool RunKindRole(const KindRole& role) {
  StartTickList(role.items, role.count);
  const ListPart list = {role.title, 1, role.count, kListY};
  if (!RunListLoop(&list, 1, role.count)) return false;
  WriteTickedItems(role.count, role.fileLabel);
  for (int i = 0; i < role.questionCount; ++i) {
    if (!AskAndWrite(role.questions[i])) return false;
  }
  return true;
}

bool RunCourier() {
  StartTickList(kCourierItemNames, kCourierItems);
  // One cursor runs through both lists of the screen.
  const ListPart lists[2] = {{kCouriering, 1, 2, kListY},
                             {kModems, kFirstModem, kCourierItems, kModemListY}};
  if (!RunListLoop(lists, 2, kCourierItems)) return false;
  if (TickList[kNational].mark == kTicked) {
    ShortString country;
    AskText(kCountryPrompt, kCountryY, country);
    ShortString& name = TickList[kNational].name;
    name.Clear();
    name.Append(kNationalPrefix);
    name.Append(country);
  }
  // Repair: the country has no line of its own, it goes into the role line.
  // An aborted country question still writes the whole courier block with
  // what was typed, as every other aborted question keeps its line.
  WriteTickedItems(2, kCourierLabel);
  // Only the first ticked modem is written; with none the label stands alone.
  ShortString modem;
  for (int i = kFirstModem; i <= kCourierItems; ++i) {
    if (TickList[i].mark == kTicked) {
      modem.Append(TickList[i].name);
      break;
    }
  }
  WriteLabelled(kModemLabel, modem);
  return !AbortRequested;
}

// All eight board questions on one screen, earlier answers staying visible.
bool RunDistro() {
  DrawFormBackdrop();
  WriteFileLine(kFileBlankLine);
  for (const Question& question : kDistroQuestions) {
    if (!AskAndWrite(question)) return false;
  }
  return true;
}

bool RunFollowUps() {
  if (RoleMarks[kOther] == kTicked && !RunOther()) return false;
  if (RoleMarks[kCoder] == kTicked && !RunKindRole(kCoderRole)) return false;
  if (RoleMarks[kComposer] == kTicked && !RunKindRole(kComposerRole)) return false;
  if (RoleMarks[kArtist] == kTicked && !RunKindRole(kArtistRole)) return false;
  if (RoleMarks[kCourier] == kTicked && !RunCourier()) return false;
  if ((RoleMarks[kDistro] == kTicked || OwnBoard == 'Y') && !RunDistro()) return false;
  return true;
}

void FinishApplication() {
  WriteFileLine(kFileBlankLine);
  WriteFileLine(kFileBlankLine);
  ShortString upload;
  upload.Append(kUploadLabel);
  upload.Append(kHomeBoardNumber);
  WriteFileLine(upload);
  CloseApplicationFile();

  DrawFormBackdrop();
  const ShortString& name = ApplicationFileName();
  // No colour code: it takes colour 3, the last colour of the form title.
  ShortString line;
  line.Append("Upload ");
  line.Append(name);
  line.Append(" To NoRtHeRn StAtIoN (");
  line.Append(kHomeBoardNumber);
  line.Append(")");
  DrawColourLine(static_cast<int16_t>(64 - 2 * name.Length()), 98, line.Data());
  PresentFormFrame();
  ReadKeystroke();
}

}  // namespace

void RunApplicationForm() {
  // The keystroke of the A that opened the form, if A is still down.
  // Repair: only a keystroke that is waiting is discarded. When A was held
  // through the intro its keystroke went with the intro's flushes, and
  // waiting here would eat the first letter the user types.
  if (PollScanCode() == kScanA && KeystrokeWaiting()) ReadKeystroke();
  ResetFormState();

  if (!RunFieldForm()) return;
  if (!RequiredRowsFilled()) {
    ShowIncompleteNotice();
    return;
  }
  AskOwnBoard();
  CreateApplicationFile(FieldAnswers[1]);
  WriteFieldLines();
  WaitForRelease(kScanEnter);

  if (RunRoleList()) {
    WriteFileLine(kFileBlankLine);
    WriteFileLine(kRoleSectionLine);
    if (RunFollowUps()) {
      FinishApplication();
      return;
    }
  }
  // The abort path: what was written stays, the file is closed.
  CloseApplicationFile();
}
