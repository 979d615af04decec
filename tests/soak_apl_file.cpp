/*
 * Decides whether an application file's bytes follow the form's layout, and accepts a file cut at
 * any line end. SplitLines first turns the bytes into CR LF lines. CheckApplicationFile then walks
 * them with a LineWalk in a fixed order: the header, a blank line, fourteen labelled fields, the
 * "I Wanna Be A :" section with optional role blocks in a fixed order, and the closing upload
 * line. The first mismatch records a problem, and every later step returns false without looking;
 * simply running out of lines records nothing.
 */
#include "tests/soak_apl_file.h"

#include <string_view>
#include <vector>

#include "settings/home_board.h"

namespace {

// Answers are measured after the label: a 17-character label on a 58-character line leaves 41,
// which is rejected.
constexpr size_t kMaxAnswer = 40;
// Continuation lines start in column 25, the width of each role label such as "        [X] CODER
// :  " (8 + 4 + 10 + 3).
const std::string kIndent(25, ' ');

// Checked in this order, each as a label plus an answer of its own; the two labels made of spaces
// take answers like the others.
const char* const kFieldLabels[14] = {
    "HANDLE         : ", "REAL NAME      : ", "BIRTHDATE [DMY]: ", "ADRESS         : ",
    "ZIP CODE       : ", "CITY           : ", "COUNTRY        : ", "VOICE PHONE    : ",
    "DATA PHONE     : ", "E-MAIL         : ", "COMPUTER(s)    : ", "               : ",
    "               : ", "FORMER GROUPS  : "};

// Ticked accepts the items of these lists only in list order, each at most once.
const std::vector<std::string> kCoderItems = {"Util/Program Coder", "Intro Coder", "Demo Coder",
                                              "Door Coder", "PPE Coder"};
const std::vector<std::string> kModuleItems = {"IT", "XM", "S3M", "MTM", "MOD", "HSC", "MIDI", "Other"};
const std::vector<std::string> kGraphicsItems = {"ANSI/ASCII", "High-resolution"};
const std::vector<std::string> kModemItems = {"14k4 Modem", "28k8 Modem", "33k6 Modem", "ISDN", "Other"};
// Each is one answer line; the first also carries the role prefix that the block loop looks for.
const char* const kDistroLabels[8] = {
    "        [X] DISTRO    :  BBS NAME        : ", "                         PHONE NUMBA(s)  : ",
    "                         NUMBER OF LIENS : ", "                         CALLERS/DAY     : ",
    "                         HARDDISC SPACE  : ", "                         KIND OF MODEM(s): ",
    "                         BBS PROGRAM     : ", "                         OTHER GROUPS    : "};

// substr clamps at the end, so a string shorter than the prefix never matches.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The file's lines, walked front to back. Running out of lines is a cut,
// which is allowed; a line that does not fit is a problem.
class LineWalk {
 public:
  explicit LineWalk(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  bool Ended() const { return at_ >= lines_.size(); }
  // Past the end it returns an empty string, so callers can compare without checking Ended first;
  // that reads the same as a real empty line.
  const std::string& Peek(size_t ahead = 0) const {
    static const std::string none;
    return at_ + ahead < lines_.size() ? lines_[at_ + ahead] : none;
  }
  bool Failed() const { return !problem.empty(); }

  // One line: exactly `text`.
  bool Exact(const std::string& text) {
    // Once the walk has ended or failed, every step returns false and leaves problem as it is, so
    // the first mismatch is the one reported.
    if (Ended() || Failed()) return false;
    if (lines_[at_] != text) return Fail("expected \"" + text + "\"");
    ++at_;
    return true;
  }
  // One line: `label` and an answer of at most 40 characters.
  bool Answer(const std::string& label) {
    if (Ended() || Failed()) return false;
    const std::string& line = lines_[at_];
    if (!StartsWith(line, label)) return Fail("expected a line starting \"" + label + "\"");
    // The subtraction cannot wrap: the line starts with the label, so it is at least as long.
    if (line.size() - label.size() > kMaxAnswer) return Fail("answer longer than 40 characters");
    ++at_;
    return true;
  }
  // A role line and its continuation lines: `label`, then "[X] " and the
  // first ticked item, further ticked items one per line, in list order.
  // `itemAnswer` names an item that is followed by an answer.
  bool Ticked(const std::string& label, const std::vector<std::string>& items,
              const std::string& itemAnswer = {}) {
    if (Ended() || Failed()) return false;
    std::string rest = lines_[at_];
    if (!StartsWith(rest, label)) return Fail("expected a role line starting \"" + label + "\"");
    rest = rest.substr(label.size());
    ++at_;
    // A role line with nothing after its label has no continuation lines to read.
    if (rest.empty()) return true;  // nothing ticked
    size_t next = 0;
    for (;;) {
      if (!StartsWith(rest, "[X] ")) return Fail("ticked item without \"[X] \"");
      const std::string name = rest.substr(4);
      size_t found = items.size();
      // The search starts after the last match, so items must keep list order: after Door Coder
      // (index 3), Intro Coder (index 1) is not found and the walk fails.
      for (size_t i = next; i < items.size() && found == items.size(); ++i) {
        if (name == items[i]) found = i;
        // An item that takes an answer matches by prefix: "National, country : Nowhere" is the
        // item plus 7 characters, within the 40 allowed.
        if (!itemAnswer.empty() && items[i] == itemAnswer && StartsWith(name, itemAnswer) &&
            name.size() - itemAnswer.size() <= kMaxAnswer)
          found = i;
      }
      if (found == items.size()) return Fail("\"" + name + "\" is not a later item of the list");
      next = found + 1;
      // A line without the indent and tick is left for the caller's next step, such as the
      // LANGUAGES line.
      if (Ended() || !StartsWith(Peek(), kIndent + "[X] ")) return true;
      rest = Peek().substr(kIndent.size());
      ++at_;
    }
  }

  std::string problem;
  size_t Line() const { return at_ + 1; }

 private:
  bool Fail(const std::string& what) {
    // The message names the line at the walk's position, counted from 1.
    problem = "line " + std::to_string(at_ + 1) + ": " + what + ", found \"" + lines_[at_] + "\"";
    return false;
  }

  std::vector<std::string> lines_;
  size_t at_ = 0;
};

// Splits at CR LF; every other byte must be printable.
bool SplitLines(const std::string& bytes, std::vector<std::string>& lines, std::string& problem) {
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // A CR counts only with the LF after it; a lone CR or LF falls to the printable check below
    // and fails as byte 13 or 10.
    if (c == 13 && i + 1 < bytes.size() && bytes[i + 1] == 10) {
      lines.push_back(line);
      line.clear();
      ++i;
    } else if (c < 32 || c > 126) {
      problem = "byte " + std::to_string(c) + " at offset " + std::to_string(i);
      return false;
    } else {
      line += static_cast<char>(c);
    }
  }
  // Bytes after the last CR LF mean a cut inside a line, which is refused; empty input gives no
  // lines and passes here.
  if (!line.empty()) {
    problem = "the last line has no CR LF";
    return false;
  }
  return true;
}

// A role block, "  " then its lines; false when the walk ended or failed.
using Block = bool (*)(LineWalk&);

bool OtherBlock(LineWalk& w) { return w.Answer("        [X] OTHER     :  "); }
bool CoderBlock(LineWalk& w) {
  return w.Ticked("        [X] CODER     :  ", kCoderItems) && w.Answer(kIndent + "LANGUAGES : ");
}
bool ComposerBlock(LineWalk& w) {
  return w.Ticked("        [X] COMPOSER  :  ", kModuleItems) && w.Answer(kIndent + "TRACKER(S)    : ") &&
         w.Answer(kIndent + "YAR SOUNDCARD : ");
}
bool ArtistBlock(LineWalk& w) {
  return w.Ticked("        [X] ARTIST    :  ", kGraphicsItems) && w.Answer(kIndent + "DRAW PROGRAM(S) : ");
}
bool CourierBlock(LineWalk& w) {
  if (!w.Ticked("        [X] COURIER   :  ", {"National, country : ", "InterNational"}, "National, country : "))
    return false;
  const std::string label = kIndent + "KIND OF MODEM : ";
  if (w.Ended() || w.Failed()) return false;
  // Without the label the modem becomes "?", which is neither empty nor listed, so the line goes
  // to Exact and is reported there.
  const std::string modem = w.Peek().substr(0, label.size()) == label ? w.Peek().substr(label.size()) : "?";
  // An empty modem answer is accepted, as is any listed item.
  bool known = modem.empty();
  for (const std::string& item : kModemItems) known = known || modem == item;
  if (!known) return w.Exact(label + "<one modem of the list>");
  return w.Answer(label);
}
bool DistroBlock(LineWalk& w) {
  for (const char* label : kDistroLabels)
    if (!w.Answer(label)) return false;
  return true;
}

}  // namespace

AplCheck CheckApplicationFile(const std::string& bytes) {
  AplCheck check;
  std::vector<std::string> lines;
  if (!SplitLines(bytes, lines, check.problem)) return check;
  // The header and the fourteen fields are written together when the file
  // is created; nothing can end the run between them.
  if (lines.size() < 16) {
    // Fewer than 16 lines (header, blank line, fourteen fields) is refused even with no bad line,
    // unlike cuts made later.
    check.problem = "only " + std::to_string(lines.size()) + " lines: the fields are incomplete";
    return check;
  }
  LineWalk w(std::move(lines));
  // Return values are ignored here: after a failure or the end, each later call returns false at
  // once.
  w.Exact("YEZZZ, I Wanna Be A Member Of Valdoriel");
  w.Exact("  ");
  for (const char* label : kFieldLabels) w.Answer(label);
  // If the file ends right after the fields, neither Exact matches, the section is skipped, and
  // the file counts as cut.
  if (w.Exact("  ") && w.Exact("I Wanna Be A :")) {
    // The blocks come in this order, each only when its role was asked about.
    const Block blocks[] = {OtherBlock, CoderBlock, ComposerBlock, ArtistBlock, CourierBlock, DistroBlock};
    const char* const roleLines[] = {"        [X] OTHER ", "        [X] CODER ", "        [X] COMPOSER ",
                                     "        [X] ARTIST ", "        [X] COURIER ", "        [X] DISTRO "};
    bool going = true;
    for (int b = 0; b < 6 && going && !w.Ended(); ++b) {
      // A role whose blank line and role line are not next is skipped. Since b only grows, a block
      // that comes after a later role never matches, and the closing Exact then fails on it.
      if (w.Peek() != "  " || !StartsWith(w.Peek(1), roleLines[b])) continue;
      w.Exact("  ");
      // Counted before the block runs, so a block that is cut short still counts.
      ++check.roleBlocks;
      going = blocks[b](w);
    }
    // Only a walk that neither ended nor failed inside the blocks reaches the closing lines.
    if (going && !w.Ended() && w.Exact("  ") && w.Exact("  ") &&
        w.Exact(std::string("                 Upload To NoRtHeRn StAtIoN ") + kHomeBoardNumber)) {
      // Any line after the upload line goes to Exact against "<the end of the file>", so the
      // message names that as expected.
      if (w.Ended()) check.complete = true;
      else w.Exact("<the end of the file>");
    }
  }
  // Copies the walk's first problem, which stays empty when the file matched or was only cut.
  check.problem = w.problem;
  return check;
}
