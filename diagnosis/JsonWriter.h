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

// Appends the text to a string.
class JsonWriter final : public JsonOut {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject() override;
  void EndObject() override;
  void BeginArray() override;
  void EndArray() override;
  void Key(std::string_view name) override;
  void String(std::string_view text) override;
  void Signed(int64_t value) override;
  void Unsigned(uint64_t value) override;
  void Real(double value) override;
  void Bool(bool value) override;
  void Null() override;

 private:
  // A comma when a value came before at this level.
  void Separate() {
    if (after_value_) out_ += ',';
  }

  std::string& out_;
  bool after_value_ = false;
};

}  // namespace inspect

#endif  // ZENTROVA_DIAGNOSIS_JSONWRITER_H_
