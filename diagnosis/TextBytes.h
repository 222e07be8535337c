// The bytes above 0x7F of a table's text cells, counted while the cells
// are checked so that the code page they are in can be weighed once per
// table (CodePageEvidence.h): how often each occurs, which ASCII letters
// stand beside it, which pairs of them stand side by side, and how many
// form UTF-8.

#ifndef ZENTROVA_DIAGNOSIS_TEXTBYTES_H_
#define ZENTROVA_DIAGNOSIS_TEXTBYTES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace inspect {

// The records of a table whose text is counted: about this many, spread
// evenly over the table, are plenty to weigh the code page.
constexpr int64_t kTextSampleRecords = 65536;

// Every how many records one is counted in a table of records records: 1
// up to kTextSampleRecords records.
int64_t TextSampleStride(int64_t records);

class TextTally {
 public:
  // Counts the bytes of one text cell of width bytes; a cell of ASCII only
  // costs a look at each byte.
  void AddCell(const uint8_t* cell, int width);

  // Adds the counts of later, as if its cells had been counted here.
  void Append(const TextTally& later);

  // The bytes above 0x7F counted.
  int64_t HighBytes() const { return high_; }

  // How often byte (0x80 to 0xFF) occurs, and how often an ASCII letter of
  // each case stands right before it or right after it.
  int64_t Count(uint8_t byte) const { return At(kBytes, byte); }
  int64_t AfterUpper(uint8_t byte) const { return At(kAfterUpper, byte); }
  int64_t AfterLower(uint8_t byte) const { return At(kAfterLower, byte); }
  int64_t BeforeUpper(uint8_t byte) const { return At(kBeforeUpper, byte); }
  int64_t BeforeLower(uint8_t byte) const { return At(kBeforeLower, byte); }

  struct Pair {
    uint8_t First;   // the byte on the left
    uint8_t Second;  // the byte right after it
    int64_t Count;
  };

  // Each pair of bytes above 0x7F that stand side by side in a cell, with
  // how often; in no particular order.
  std::vector<Pair> Pairs() const;

  // High bytes that form valid UTF-8 characters (no overlong form, no
  // surrogate), the characters they form, those of them that are letters
  // or punctuation of the Latin, Greek and Cyrillic blocks (U+00A0 to
  // U+052F, U+1E00 to U+1FFF, U+2010 to U+2122), the high bytes that begin
  // a valid character the cell's end cuts short, and the rest.
  int64_t Utf8Bytes() const { return utf8_bytes_; }
  int64_t Utf8Characters() const { return utf8_characters_; }
  int64_t Utf8TextCharacters() const { return utf8_text_; }
  int64_t Utf8CutBytes() const { return utf8_cut_; }
  int64_t Utf8Invalid() const { return high_ - utf8_bytes_ - utf8_cut_; }

 private:
  enum Row : size_t { kBytes, kAfterUpper, kAfterLower, kBeforeUpper, kBeforeLower, kRows };

  int64_t At(Row row, uint8_t byte) const {
    return counts_.empty() || byte < 0x80 ? 0 : counts_[row * 128 + (byte - 0x80)];
  }
  void CountUtf8(const uint8_t* cell, int width);

  int64_t high_ = 0;
  int64_t utf8_bytes_ = 0;
  int64_t utf8_characters_ = 0;
  int64_t utf8_text_ = 0;
  int64_t utf8_cut_ = 0;
  // kRows rows of 128 counts; empty until a cell holds a byte above 0x7F.
  std::vector<int64_t> counts_;
  // 128 x 128 counts of side-by-side pairs, and the pairs seen, so that the
  // weighing looks at those only; both empty until the first pair.
  std::vector<int64_t> pairs_;
  std::vector<uint16_t> seen_;
};

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_TEXTBYTES_H_
