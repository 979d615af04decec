/*
 * Maps script key names and printable characters to KeyInfo entries by scanning kPcKeys in table
 * order, so the first matching entry wins. LookUpKeyName tries the named entries first, compared
 * without regard to case, and falls back to a single character through LookUpCharacterKey.
 */
#include "harness/key_names.h"

#include <cctype>
#include <cstring>

#include "machine/pc_keys.h"

namespace {

// The length check comes first, so the loop below stays inside both strings.
bool SameName(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool LookUpCharacterKey(uint8_t character, KeyInfo& key) {
  if (character < 32 || character > 126) return false;
  for (size_t i = 0; i < kPcKeyCount; ++i) {
    const PcKey& k = kPcKeys[i];
    // Entries with no plain character are skipped. A character matches as a key's plain or shifted
    // one, but the keystroke keeps the character asked for, so a shifted character gives its key's
    // scan code and itself.
    if (k.plain != 0 && (k.plain == static_cast<char>(character) || k.shifted == static_cast<char>(character))) {
      key = KeyInfo{k.scanCode, true, character};
      return true;
    }
  }
  return false;
}

bool LookUpKeyName(std::string_view name, KeyInfo& key) {
  for (size_t i = 0; i < kPcKeyCount; ++i) {
    const PcKey& k = kPcKeys[i];
    if (k.name == nullptr || !SameName(name, k.name)) continue;
    // Fixed keys give their own character code and Text keys their plain character. Other kinds
    // give 0, and Shift-kind keys put no keystroke in the buffer.
    const uint8_t character = k.kind == PcKeyKind::Fixed ? k.character
                              : k.kind == PcKeyKind::Text ? static_cast<uint8_t>(k.plain)
                                                          : 0;
    key = KeyInfo{k.scanCode, k.kind != PcKeyKind::Shift, character};
    return true;
  }
  if (name.size() != 1) return false;
  auto c = static_cast<uint8_t>(name[0]);
  // A letter key types its small letter, as the BIOS gives it without Shift.
  if (std::isalpha(c)) c = static_cast<uint8_t>(std::tolower(c));
  return LookUpCharacterKey(c, key);
}
