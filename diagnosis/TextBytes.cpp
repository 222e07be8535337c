/*
 * Each cell is gone through twice: AddCell counts its high bytes, their letter neighbours and
 * their pairs, then CountUtf8 splits the same cell into characters. The count tables are allocated
 * on first need, so a tally that met only ASCII keeps them empty. Neighbours, pairs and characters
 * stop at the cell's ends.
 */
#include "diagnosis/TextBytes.h"

#include <algorithm>

namespace inspect {
namespace {

constexpr size_t kPairCount = size_t{128} * 128;

// The cast wraps bytes below 'A' to large values, so one comparison tests both ends: 'Z' gives 25,
// '@' gives 255.
bool IsUpper(uint8_t c) { return static_cast<uint8_t>(c - 'A') < 26; }
bool IsLower(uint8_t c) { return static_cast<uint8_t>(c - 'a') < 26; }
bool IsContinuation(uint8_t c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 character that starts at lead, a byte above
// 0x7F, and the least value its second byte may have and the most: 0 for
// a byte that starts none.
struct Utf8Lead {
  int Length;
  uint8_t Low;
  uint8_t High;
};

Utf8Lead LeadOf(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};  // no overlong form
  if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogate
  // 0xED lies in this range too, so its narrower test has to come first.
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};  // nothing beyond U+10FFFF
  return {0, 0, 0};
}

// The character of the n bytes of a valid UTF-8 character.
char32_t Decode(const uint8_t* bytes, int n) {
  // Indexed by n, 2 to 4. E2 82 AC goes 0x2, 0x82, 0x20AC.
  constexpr uint8_t kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t c = bytes[0] & kLeadBits[n];
  for (int i = 1; i < n; ++i) c = (c << 6) | (bytes[i] & 0x3F);
  return c;
}

bool IsTextCharacter(char32_t c) {
  return (c >= 0x00A0 && c <= 0x052F) || (c >= 0x1E00 && c <= 0x1FFF) || (c >= 0x2010 && c <= 0x2122);
}

}  // namespace

void TextTally::CountUtf8(const uint8_t* cell, int width) {
  int i = 0;
  while (i < width) {
    if (cell[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Lead lead = LeadOf(cell[i]);
    int n = 1;  // the bytes of the character that are there and fit
    if (lead.Length > 0 && i + 1 < width && cell[i + 1] >= lead.Low && cell[i + 1] <= lead.High) {
      n = 2;
      while (n < lead.Length && i + n < width && IsContinuation(cell[i + n])) ++n;
    }
    if (lead.Length > 0 && n == lead.Length) {
      utf8_bytes_ += n;
      ++utf8_characters_;
      if (IsTextCharacter(Decode(cell + i, n))) ++utf8_text_;
      i += n;
    } else if (lead.Length > 0 && i + n == width) {
      // The bytes present fit but the cell ends: E2 82 as a cell's last bytes adds 2.
      utf8_cut_ += n;
      i += n;
    } else {
      // Skips one byte only, so the next is tried as a lead: in E2 C3 A9 the last two still count
      // as a character.
      ++i;
    }
  }
}

int64_t TextSampleStride(int64_t records) {
  // Rounds up: 65536 records give 1, 65537 give 2. The maximum keeps the stride at 1 for an empty
  // table.
  return std::max<int64_t>(1, (records + kTextSampleRecords - 1) / kTextSampleRecords);
}

void TextTally::AddCell(const uint8_t* cell, int width) {
  uint8_t any = 0;
  for (int i = 0; i < width; ++i) any |= cell[i];
  if (any < 0x80) return;
  if (counts_.empty()) counts_.assign(kRows * 128, 0);
  for (int i = 0; i < width; ++i) {
    const uint8_t byte = cell[i];
    if (byte < 0x80) continue;
    ++high_;
    const size_t b = byte - 0x80;
    ++counts_[kBytes * 128 + b];
    if (i > 0) {
      const uint8_t left = cell[i - 1];
      if (IsUpper(left)) {
        ++counts_[kAfterUpper * 128 + b];
      } else if (IsLower(left)) {
        ++counts_[kAfterLower * 128 + b];
      } else if (left >= 0x80) {
        if (pairs_.empty()) pairs_.assign(kPairCount, 0);
        // A pair is counted at its right byte. 81 82 gives 1 * 128 + 2 = 130; the largest index,
        // 16383, fits seen_'s 16 bits.
        const size_t pair = static_cast<size_t>(left - 0x80) * 128 + b;
        if (pairs_[pair]++ == 0) seen_.push_back(static_cast<uint16_t>(pair));
      }
    }
    if (i + 1 < width) {
      const uint8_t right = cell[i + 1];
      if (IsUpper(right)) {
        ++counts_[kBeforeUpper * 128 + b];
      } else if (IsLower(right)) {
        ++counts_[kBeforeLower * 128 + b];
      }
    }
  }
  CountUtf8(cell, width);
}

void TextTally::Append(const TextTally& later) {
  // Without high bytes later.counts_ is empty, and the loop below would index past its end.
  if (later.high_ == 0) return;
  if (counts_.empty()) counts_.assign(kRows * 128, 0);
  for (size_t i = 0; i < counts_.size(); ++i) counts_[i] += later.counts_[i];
  if (!later.seen_.empty() && pairs_.empty()) pairs_.assign(kPairCount, 0);
  for (const uint16_t pair : later.seen_) {
    // Tested before the addition, while zero still means the pair is not yet listed here.
    if (pairs_[pair] == 0) seen_.push_back(pair);
    pairs_[pair] += later.pairs_[pair];
  }
  high_ += later.high_;
  utf8_bytes_ += later.utf8_bytes_;
  utf8_characters_ += later.utf8_characters_;
  utf8_text_ += later.utf8_text_;
  utf8_cut_ += later.utf8_cut_;
}

std::vector<TextTally::Pair> TextTally::Pairs() const {
  std::vector<Pair> pairs;
  pairs.reserve(seen_.size());
  for (const uint16_t pair : seen_) {
    // Undoes AddCell's index: 130 gives back 0x81 and 0x82.
    pairs.push_back({static_cast<uint8_t>(0x80 + pair / 128), static_cast<uint8_t>(0x80 + pair % 128), pairs_[pair]});
  }
  return pairs;
}

}  // namespace inspect
