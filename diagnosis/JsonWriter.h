// JSON written value by value, with no document held in memory: the
// reports give their values to a JsonOut, and JsonWriter writes each
// straight into a string as nlohmann::json's compact dump writes the same
// values (dump(-1, ' ', false, error_handler_t::replace)): no spaces, text
// as UTF-8 with only '"', '\' and the control characters escaped, bytes
// that are not UTF-8 replaced by U+FFFD. Such a document holds an
// object's members sorted by name; the writer keeps them in the order they
// are given, so a caller that wants the same text gives them in that
// order.

#ifndef ZENTROVA_DIAGNOSIS_JSONWRITER_H_
#define ZENTROVA_DIAGNOSIS_JSONWRITER_H_

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace inspect {

// True when text is UTF-8 throughout: the writer then writes it as it is.
bool IsUtf8(std::string_view text);

// Where the values go. A member is a Key followed by its value; an
// object's or an array's values come between its Begin and End.
class JsonOut {
 public:
  virtual ~JsonOut() = default;

  virtual void BeginObject() = 0;
  virtual void EndObject() = 0;
  virtual void BeginArray() = 0;
  virtual void EndArray() = 0;
  // A member's name: lower-case ASCII letters, digits and '_', each name
  // once in an object.
  virtual void Key(std::string_view name) = 0;
  virtual void String(std::string_view text) = 0;
  virtual void Signed(int64_t value) = 0;
  virtual void Unsigned(uint64_t value) = 0;
  virtual void Real(double value) = 0;
  virtual void Bool(bool value) = 0;
  virtual void Null() = 0;

  // Any integer type but bool, kept signed or unsigned as it is.
  template <typename Integer>
  requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>) void Number(Integer value) {
    if constexpr (std::is_signed_v<Integer>) {
      Signed(value);
    } else {
      Unsigned(value);
    }
  }
};

// Writes the text into a string of its own, which Take hands over.
// Bytes are written through a cursor into room made ahead in that string,
// so that a value costs a check of the room and its bytes, not a call to
// the string for each piece of it.
class JsonWriter final : public JsonOut {
 public:
  // Writes after the text that buffer holds, in its memory where it has
  // room: a string handed back by Take can be given again.
  explicit JsonWriter(std::string buffer = {});
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  // The calls a report makes most are inline, for a caller that holds the
  // writer by its own type.
  void BeginObject() override { Put("{", after_value_, false); }
  void EndObject() override { Put("}", false, true); }
  void BeginArray() override { Put("[", after_value_, false); }
  void EndArray() override { Put("]", false, true); }
  void Key(std::string_view name) override {
    char* out = Room(4 + name.size());
    if (after_value_) *out++ = ',';
    *out++ = '"';
    out = std::copy(name.begin(), name.end(), out);
    *out++ = '"';
    *out++ = ':';
    at_ = out;
    after_value_ = false;
  }
  void String(std::string_view text) override;
  void Signed(int64_t value) override { PutNumber(value); }
  void Unsigned(uint64_t value) override { PutNumber(value); }
  void Real(double value) override;
  void Bool(bool value) override { Put(value ? "true" : "false", after_value_, true); }
  void Null() override { Put("null", after_value_, true); }

  // The buffer's text and all written after it; the writer is then empty.
  std::string Take();

 private:
  // Where count bytes may be written: at the cursor, after making room.
  char* Room(size_t count) {
    if (static_cast<size_t>(end_ - at_) < count) Grow(count);
    return at_;
  }
  void Grow(size_t count);
  // Makes the room after the text of text_ the writer's.
  void Start();

  // Writes bytes, with a comma first when comma is true; the text that
  // follows is a value when value is true.
  void Put(std::string_view bytes, bool comma, bool value) {
    char* out = Room(1 + bytes.size());
    if (comma) *out++ = ',';
    at_ = std::copy(bytes.begin(), bytes.end(), out);
    after_value_ = value;
  }

  // A number's digits, with a comma first when a value came before at
  // this level: at most 20 and a sign for 64 bits.
  template <typename Integer>
  void PutNumber(Integer value) {
    constexpr size_t kMost = 21;
    char* out = Room(1 + kMost);
    if (after_value_) *out++ = ',';
    at_ = std::to_chars(out, out + kMost, value).ptr;
    after_value_ = true;
  }

  std::string text_;  // the text up to at_, then room
  char* at_ = nullptr;
  char* end_ = nullptr;
  bool after_value_ = false;
};

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_JSONWRITER_H_
