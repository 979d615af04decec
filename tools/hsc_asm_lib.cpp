/*
 * Assembles a song source line by line into HSC module bytes. AssembleHsc splits each line into
 * tokens, skips lines that have none, and hands the rest to an Assembler, which collects the
 * declared size, pattern and order counts, the instruments, the order entries and the 64-row
 * patterns as they come. Only after every line is accepted does Finish cross-check what was
 * collected and lay out the module: 128 instrument records, 51 order bytes, then the patterns.
 * Each failure goes through Assembler::Fail, which writes the current line (0 during Finish) and a
 * message into the caller's HscError and returns false.
 */
#include "tools/hsc_asm_lib.h"

#include <cctype>
#include <cstdlib>

namespace {

// A '#' at the start of the line or after a blank begins a comment; the '#'
// of a sharp note such as "C#4" follows a letter and is kept.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) break;
    // Blanks and '|' both split tokens, so the bars between row cells never reach the assembler;
    // "C-4|.." splits into two tokens.
    if (c == ' ' || c == '\t' || c == '|') {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// Every character must be a digit of the base before strtol runs, so signs, blanks and a "0x"
// prefix are refused; value is written only when the number lies in low to high.
bool ParseNumber(const std::string& text, int base, int low, int high, int& value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (base == 16 ? !std::isxdigit(static_cast<unsigned char>(c))
                   : !std::isdigit(static_cast<unsigned char>(c)))
      return false;
  }
  long v = std::strtol(text.c_str(), nullptr, base);
  if (v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

// Register values as the source gives them; defined turns true only after a whole instrument line
// has been checked.
struct Instrument {
  bool defined = false;
  int modulator[5] = {};  // registers 20 40 60 80 E0
  int carrier[5] = {};
  int connection = 0;     // register C0
  int fineTune = 0;
};

// The player flips bit 7 of a stored level byte when bit 6 is set, so the
// two key-scale-level bits are stored the other way round; the source
// holds the register value.
uint8_t StoredLevel(int level) {
  // For example 0x40 is stored as 0xC0 and 0xC0 as 0x40, while 0x80 has bit 6 clear and is stored
  // unchanged.
  return static_cast<uint8_t>((level & 0x40) ? level ^ 0x80 : level);
}

// Writes a 12-byte record: carrier before modulator for each of registers 20, 40, 60 and 80, then
// C0, then the two E0 waveforms, and the fine tune in the high nibble, so fine 3 becomes 0x30.
void PutInstrument(const Instrument& in, uint8_t* record) {
  record[0] = static_cast<uint8_t>(in.carrier[0]);
  record[1] = static_cast<uint8_t>(in.modulator[0]);
  record[2] = StoredLevel(in.carrier[1]);
  record[3] = StoredLevel(in.modulator[1]);
  record[4] = static_cast<uint8_t>(in.carrier[2]);
  record[5] = static_cast<uint8_t>(in.modulator[2]);
  record[6] = static_cast<uint8_t>(in.carrier[3]);
  record[7] = static_cast<uint8_t>(in.modulator[3]);
  record[8] = static_cast<uint8_t>(in.connection);
  record[9] = static_cast<uint8_t>(in.carrier[4]);
  record[10] = static_cast<uint8_t>(in.modulator[4]);
  record[11] = static_cast<uint8_t>(in.fineTune << 4);
}

class Assembler {
 public:
  explicit Assembler(HscError& error) : error_(error) {}

  // Dispatches on the first token, which is never missing because AssembleHsc skips lines with no
  // tokens; any token that starts with a digit is taken as a row.
  bool Line(int number, const std::vector<std::string>& t) {
    line_ = number;
    const std::string& word = t[0];
    // This bound only filters; Finish demands exactly header plus patterns, for example 1587 + 2 x
    // 1152 = 3891 for two patterns.
    if (word == "size") return Declared(t, size_, 1, 59187);
    if (word == "patterns") return Declared(t, patternCount_, 1, kHscMaxPatterns);
    if (word == "orders") return Declared(t, orderCount_, 1, kHscOrderBytes - 1);
    if (word == "instrument") return InstrumentLine(t);
    if (word == "order") return OrderLine(t);
    if (word == "pattern") return PatternLine(t);
    if (std::isdigit(static_cast<unsigned char>(word[0]))) return RowLine(t);
    return Fail("unknown line \"" + word + "\"");
  }

  bool Finish(std::vector<uint8_t>& module) {
    line_ = 0;
    if (size_ < 0 || patternCount_ < 0 || orderCount_ < 0)
      return Fail("the song must declare its size, patterns and orders");
    // PatternLine checks a pattern's row count only when the next pattern starts, so the last
    // pattern is checked here.
    if (!patterns_.empty() && rowsInPattern_ != kHscRows)
      return Fail("pattern " + std::to_string(patterns_.size() - 1) + " has " +
                  std::to_string(rowsInPattern_) + " rows, not 64");
    if (static_cast<int>(patterns_.size()) != patternCount_)
      return Fail("the song declares " + std::to_string(patternCount_) + " patterns but has " +
                  std::to_string(patterns_.size()));
    if (static_cast<int>(orders_.size()) != orderCount_)
      return Fail("the song declares " + std::to_string(orderCount_) + " order entries but has " +
                  std::to_string(orders_.size()));
    int expected = kHscHeaderBytes + patternCount_ * kHscPatternBytes;
    if (size_ != expected)
      return Fail("the song declares " + std::to_string(size_) + " bytes but " +
                  std::to_string(patternCount_) + " patterns make " + std::to_string(expected));
    // OrderLine bounds entries only by kHscMaxPatterns; here each entry must name a pattern the
    // song actually has.
    for (int order : orders_) {
      if (order >= patternCount_)
        return Fail("order entry names pattern " + std::to_string(order) + ", which is not there");
    }
    // The player keeps its speed when the song loops, so the first row of
    // the song must set it again.
    const std::vector<uint8_t>& first = patterns_[static_cast<size_t>(orders_[0])];
    bool speedSet = false;
    for (int ch = 0; ch < kHscChannels; ++ch) {
      uint8_t note = first[static_cast<size_t>(ch * 2)];
      uint8_t effect = first[static_cast<size_t>(ch * 2 + 1)];
      // An INS cell (note byte with bit 7 set) uses its effect byte for the instrument, so only
      // other cells count; an effect such as F3 has high nibble F and sets the speed.
      if ((note & 0x80) == 0 && (effect & 0xF0) == 0xF0) speedSet = true;
    }
    if (!speedSet)
      return Fail("the first row of the first order entry's pattern must set the speed (Fx), "
                  "or the loop keeps the last speed");

    // orders_ and patterns_ are not empty here, because the declared counts are at least 1 and
    // were matched above. Undefined instruments stay as 12 zero bytes.
    module.assign(static_cast<size_t>(size_), 0);
    for (int i = 0; i < kHscInstruments; ++i) {
      if (instruments_[i].defined) PutInstrument(instruments_[i], &module[static_cast<size_t>(i) * kHscInstrumentBytes]);
    }
    size_t orderStart = kHscInstruments * kHscInstrumentBytes;
    // All 51 order bytes are written; entries past orderCount_ become 0xFF, and since at most 50
    // entries are allowed, at least one 0xFF always follows them.
    for (int i = 0; i < kHscOrderBytes; ++i) {
      module[orderStart + static_cast<size_t>(i)] =
          i < orderCount_ ? static_cast<uint8_t>(orders_[static_cast<size_t>(i)]) : 0xFF;
    }
    // Patterns follow the header back to back, pattern p starting at 1587 + p x 1152.
    for (size_t p = 0; p < patterns_.size(); ++p) {
      for (size_t i = 0; i < kHscPatternBytes; ++i)
        module[kHscHeaderBytes + p * kHscPatternBytes + i] = patterns_[p][i];
    }
    return true;
  }

 private:
  bool Fail(const std::string& message) {
    error_.line = line_;
    error_.message = message;
    return false;
  }

  bool Declared(const std::vector<std::string>& t, int& value, int low, int high) {
    if (t.size() != 2 || !ParseNumber(t[1], 10, low, high, value))
      return Fail("\"" + t[0] + "\" takes one number from " + std::to_string(low) + " to " +
                  std::to_string(high));
    return true;
  }

  // instrument N NAME mod 20 40 60 80 E0 car 20 40 60 80 E0 c0 C0 [fine F]
  bool InstrumentLine(const std::vector<std::string>& t) {
    int index;
    if (t.size() < 2 || !ParseNumber(t[1], 10, 0, kHscInstruments - 1, index))
      return Fail("instrument number must be 0 to 127");
    Instrument& in = instruments_[index];
    if (in.defined) return Fail("instrument " + t[1] + " is defined twice");
    size_t i = 3;  // t[2] is the name, for the reader of the source only
    bool hasMod = false, hasCar = false, hasC0 = false;
    while (i < t.size()) {
      const std::string& key = t[i];
      if (key == "mod" || key == "car") {
        int* regs = key == "mod" ? in.modulator : in.carrier;
        if (i + 5 >= t.size())
          return Fail("\"" + key + "\" takes five register values: 20 40 60 80 E0");
        for (int r = 0; r < 5; ++r) {
          // The E0 waveform takes 0 to 3; the other registers take a full byte.
          int high = r == 4 ? 3 : 255;
          if (!ParseNumber(t[i + 1 + static_cast<size_t>(r)], 16, 0, high, regs[r]))
            return Fail("bad register value \"" + t[i + 1 + static_cast<size_t>(r)] + "\" in \"" +
                        key + "\" (hex; the waveform is 0 to 3)");
        }
        (key == "mod" ? hasMod : hasCar) = true;
        i += 6;
      } else if (key == "c0" && i + 1 < t.size()) {
        if (!ParseNumber(t[i + 1], 16, 0, 15, in.connection))
          return Fail("c0 takes feedback and connection, hex 0 to F");
        hasC0 = true;
        i += 2;
      } else if (key == "fine" && i + 1 < t.size()) {
        if (!ParseNumber(t[i + 1], 10, 0, 15, in.fineTune)) return Fail("fine takes 0 to 15");
        i += 2;
      } else {
        // Also reached by c0 or fine as the last token, with no value after it.
        return Fail("unexpected \"" + key + "\" in instrument " + t[1]);
      }
    }
    // A repeated key overwrites the earlier values; fine may be left out, and then it stays 0.
    if (!hasMod || !hasCar || !hasC0)
      return Fail("instrument " + t[1] + " needs mod, car and c0");
    in.defined = true;
    return true;
  }

  bool OrderLine(const std::vector<std::string>& t) {
    for (size_t i = 1; i < t.size(); ++i) {
      int pattern;
      if (!ParseNumber(t[i], 10, 0, kHscMaxPatterns - 1, pattern))
        return Fail("order entry \"" + t[i] + "\" is no pattern number");
      orders_.push_back(pattern);
    }
    // The count is checked after the whole line is appended, so the limit holds over all order
    // lines together.
    if (orders_.size() > kHscOrderBytes - 1) return Fail("more than 50 order entries");
    return true;
  }

  bool PatternLine(const std::vector<std::string>& t) {
    int index;
    if (t.size() != 2 || !ParseNumber(t[1], 10, 0, kHscMaxPatterns - 1, index))
      return Fail("pattern takes its number");
    if (!patterns_.empty() && rowsInPattern_ != kHscRows)
      return Fail("pattern " + std::to_string(patterns_.size() - 1) + " has " +
                  std::to_string(rowsInPattern_) + " rows, not 64");
    // Patterns must be numbered 0, 1, 2 in source order, so a pattern's number is its index in
    // patterns_.
    if (index != static_cast<int>(patterns_.size()))
      return Fail("patterns must come in order: expected pattern " +
                  std::to_string(patterns_.size()));
    // Each pattern starts as 64 rows of zero bytes, which is what "..." and ".." write.
    patterns_.emplace_back(static_cast<size_t>(kHscPatternBytes), uint8_t{0});
    rowsInPattern_ = 0;
    return true;
  }

  // NN  note effect | note effect | ... nine cells
  bool RowLine(const std::vector<std::string>& t) {
    if (patterns_.empty()) return Fail("a row before the first pattern line");
    int row;
    if (!ParseNumber(t[0], 10, 0, kHscRows - 1, row) || row != rowsInPattern_)
      return Fail("expected row " + std::to_string(rowsInPattern_) + ", found \"" + t[0] + "\"");
    if (t.size() != 1 + 2 * kHscChannels)
      return Fail("a row needs 9 cells of note and effect, found " +
                  std::to_string(t.size() - 1) + " fields");
    std::vector<uint8_t>& pattern = patterns_.back();
    for (int ch = 0; ch < kHscChannels; ++ch) {
      const std::string& note = t[1 + 2 * static_cast<size_t>(ch)];
      const std::string& effect = t[2 + 2 * static_cast<size_t>(ch)];
      int noteByte;
      if (note == "..." || note == "---") {
        noteByte = 0;
      } else if (note == "OFF") {
        noteByte = 0x7F;
      } else if (note == "INS") {
        noteByte = 0x80;  // the effect byte names the instrument
      } else {
        noteByte = HscNoteByte(note);
        if (noteByte < 0)
          return Fail("channel " + std::to_string(ch) + ": \"" + note +
                      "\" is no note from C#0 to C-8");
      }
      int effectByte = 0;
      // ".." is taken as 00; anything else must be exactly two hex digits.
      if (effect.size() != 2 || (effect != ".." && !ParseNumber(effect, 16, 0, 255, effectByte)))
        return Fail("channel " + std::to_string(ch) + ": effect \"" + effect +
                    "\" is not two hex digits or \"..\"");
      if (noteByte == 0x80 && effectByte >= kHscInstruments)
        return Fail("channel " + std::to_string(ch) + ": instrument " + effect + " is over 7F");
      // Each row holds 9 channels of two bytes, so row 2 channel 3 starts at (2 x 9 + 3) x 2 = 42.
      size_t at = static_cast<size_t>((row * kHscChannels + ch) * 2);
      pattern[at] = static_cast<uint8_t>(noteByte);
      pattern[at + 1] = static_cast<uint8_t>(effectByte);
    }
    ++rowsInPattern_;
    return true;
  }

  HscError& error_;
  int line_ = 0;
  int size_ = -1;
  int patternCount_ = -1;
  int orderCount_ = -1;
  Instrument instruments_[kHscInstruments];
  std::vector<int> orders_;
  std::vector<std::vector<uint8_t>> patterns_;
  int rowsInPattern_ = 0;
};

}  // namespace

int HscNoteByte(const std::string& name) {
  static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  // The octave digit is checked first; then the two-character name picks s, from 0 for C- to 11
  // for B-.
  if (name.size() != 3 || name[2] < '0' || name[2] > '8') return -1;
  for (int s = 0; s < 12; ++s) {
    if (name.compare(0, 2, kNames[s]) != 0) continue;
    // The player's note n sounds one octave above MIDI note n, so the byte
    // is the MIDI number less 12: C-4 (MIDI 60) is 48, A-4 is 57.
    int byte = (name[2] - '0') * 12 + s;
    // For example F#2 gives 2 x 12 + 6 = 30; C-0 gives 0 and is refused, so the range runs from
    // C#0 (1) to C-8 (96).
    return byte >= 1 && byte <= 96 ? byte : -1;
  }
  return -1;
}

bool AssembleHsc(const SourceFile& source, std::vector<uint8_t>& module, HscError& error) {
  Assembler assembler(error);
  for (const SourceLine& line : source.lines) {
    std::vector<std::string> tokens = Tokens(line.text);
    if (tokens.empty()) continue;
    if (!assembler.Line(line.number, tokens)) return false;
  }
  return assembler.Finish(module);
}
