// The values a JsonOut is given, gathered into an nlohmann::json document,
// so that what JsonWriter wrote can be checked against that library's dump
// of the same values.

#ifndef ZENTROVA_TESTING_JSONTREE_H_
#define ZENTROVA_TESTING_JSONTREE_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "diagnosis/JsonWriter.h"

namespace testing_support {

class JsonTree final : public inspect::JsonOut {
 public:
  // Not noexcept, as a defaulted one would be: the library's null value
  // checks itself as it is made.
  JsonTree() {}

  void BeginObject() override { Begin(nlohmann::json::object()); }
  void EndObject() override { open_.pop_back(); }
  void BeginArray() override { Begin(nlohmann::json::array()); }
  void EndArray() override { open_.pop_back(); }
  void Key(std::string_view name) override { key_ = name; }
  void String(std::string_view text) override { Put(std::string(text)); }
  void Signed(int64_t value) override { Put(value); }
  void Unsigned(uint64_t value) override { Put(value); }
  void Real(double value) override { Put(value); }
  void Bool(bool value) override { Put(value); }
  void Null() override { Put(nullptr); }

  // The text the library writes for the document, as the reports ask of
  // it: compact, bytes that are not UTF-8 replaced.
  std::string Dump() const { return root_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

 private:
  // Puts value where the next value goes and returns it there.
  nlohmann::json& Put(nlohmann::json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return root_;
    }
    nlohmann::json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return parent.back();
    }
    return parent[key_] = std::move(value);
  }

  void Begin(nlohmann::json empty) { open_.push_back(&Put(std::move(empty))); }

  nlohmann::json root_;
  std::vector<nlohmann::json*> open_;  // the objects and arrays being filled, innermost last
  std::string key_;
};

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_JSONTREE_H_
