#include "python/core/ReportTape.h"

#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "diagnosis/ReportJson.h"

namespace pycore {
namespace {

// The bytes that begin the events, and what follows each.
constexpr char kBeginObject = '{';
constexpr char kEndObject = '}';
constexpr char kBeginArray = '[';
constexpr char kEndArray = ']';
constexpr char kKey = 'k';       // two bytes: the name's number
constexpr char kString = 's';    // four bytes of length, the text
constexpr char kSigned = 'i';    // eight bytes
constexpr char kUnsigned = 'u';  // eight bytes
constexpr char kReal = 'r';      // eight bytes
constexpr char kTrue = 't';
constexpr char kFalse = 'f';
constexpr char kNull = 'n';

// Reads the tape's values, each checked against its end.
class TapeReader {
 public:
  explicit TapeReader(std::string_view tape) : tape_(tape) {}

  size_t At() const { return at_; }

  template <typename Value>
  Value Take() {
    Value value;
    std::memcpy(&value, Bytes(sizeof value).data(), sizeof value);
    return value;
  }

  std::string_view Bytes(size_t size) {
    if (size > tape_.size() - at_) throw std::invalid_argument("the tape ends inside an event");
    const std::string_view bytes = tape_.substr(at_, size);
    at_ += size;
    return bytes;
  }

 private:
  std::string_view tape_;
  size_t at_ = 0;
};

// The names given numbers, shared by all threads and never freed: what a
// thread holds of them stays valid until the process ends.
struct NameRegistry {
  std::mutex Mutex;
  std::deque<std::string> Names;  // by number; a deque keeps each in its place
  std::unordered_map<std::string_view, uint16_t> Numbers;
};

NameRegistry& Registry() {
  static auto* registry = new NameRegistry;
  return *registry;
}

// A thread's names last found, by where their bytes were: the reports
// give each name from its literal. The bytes are compared too, as
// another name may be given from the same place later.
struct CachedName {
  const char* Data = nullptr;
  const std::string* Name = nullptr;  // in the registry
  uint16_t Id = 0;
};
constexpr size_t kCachedNames = 256;

template <typename Names>
size_t Play(std::string_view tape, inspect::JsonOut& out, Names names) {
  TapeReader reader(tape);
  // The objects and arrays begun and not ended.
  size_t open = 0;
  do {
    switch (reader.Take<char>()) {
      case kBeginObject:
        out.BeginObject();
        ++open;
        break;
      case kEndObject:
        if (open-- == 0) throw std::invalid_argument("an end without a beginning on the tape");
        out.EndObject();
        break;
      case kBeginArray:
        out.BeginArray();
        ++open;
        break;
      case kEndArray:
        if (open-- == 0) throw std::invalid_argument("an end without a beginning on the tape");
        out.EndArray();
        break;
      case kKey:
        names(reader.Take<uint16_t>());
        break;
      case kString:
        out.String(reader.Bytes(reader.Take<uint32_t>()));
        break;
      case kSigned:
        out.Signed(reader.Take<int64_t>());
        break;
      case kUnsigned:
        out.Unsigned(reader.Take<uint64_t>());
        break;
      case kReal:
        out.Real(reader.Take<double>());
        break;
      case kTrue:
        out.Bool(true);
        break;
      case kFalse:
        out.Bool(false);
        break;
      case kNull:
        out.Null();
        break;
      default:
        throw std::invalid_argument("a byte that begins no event on the tape");
    }
  } while (open != 0);
  return reader.At();
}

}  // namespace

uint16_t NameId(std::string_view name) {
  thread_local std::array<CachedName, kCachedNames> cached;
  const auto place = reinterpret_cast<uintptr_t>(name.data());
  CachedName& last = cached[(place ^ (place >> 8) ^ name.size()) % kCachedNames];
  if (last.Data == name.data() && last.Name != nullptr && *last.Name == name) return last.Id;
  NameRegistry& registry = Registry();
  const std::lock_guard lock(registry.Mutex);
  auto found = registry.Numbers.find(name);
  if (found == registry.Numbers.end()) {
    if (registry.Names.size() > std::numeric_limits<uint16_t>::max()) {
      throw std::length_error("too many names for a tape");
    }
    const std::string& kept = registry.Names.emplace_back(name);
    found = registry.Numbers.emplace(kept, static_cast<uint16_t>(registry.Names.size() - 1)).first;
  }
  last = {name.data(), &registry.Names[found->second], found->second};
  return found->second;
}

std::string_view NameOf(uint16_t id) {
  NameRegistry& registry = Registry();
  const std::lock_guard lock(registry.Mutex);
  return registry.Names.at(id);
}

template <typename Value>
void TapeOut::Put(char event, Value value) {
  char bytes[1 + sizeof value];
  bytes[0] = event;
  std::memcpy(bytes + 1, &value, sizeof value);
  tape_.append(bytes, sizeof bytes);
}

void TapeOut::BeginObject() { tape_ += kBeginObject; }
void TapeOut::EndObject() { tape_ += kEndObject; }
void TapeOut::BeginArray() { tape_ += kBeginArray; }
void TapeOut::EndArray() { tape_ += kEndArray; }

void TapeOut::Key(std::string_view name) { Put(kKey, NameId(name)); }

void TapeOut::String(std::string_view text) {
  if (text.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("a text too long for a tape");
  Put(kString, static_cast<uint32_t>(text.size()));
  tape_.append(text);
}

void TapeOut::Signed(int64_t value) { Put(kSigned, value); }
void TapeOut::Unsigned(uint64_t value) { Put(kUnsigned, value); }
void TapeOut::Real(double value) { Put(kReal, value); }
void TapeOut::Bool(bool value) { tape_ += value ? kTrue : kFalse; }
void TapeOut::Null() { tape_ += kNull; }

std::string ReportTape(std::string_view path, const inspect::TableReport& report) {
  std::string tape;
  AppendReportTape(tape, path, report);
  return tape;
}

void AppendReportTape(std::string& tape, std::string_view path, const inspect::TableReport& report) {
  TapeOut out(tape);
  inspect::PutJsonReport(out, path, report);
}

size_t PlayValue(std::string_view tape, inspect::JsonOut& out) {
  return Play(tape, out, [&out](uint16_t id) { out.Key(NameOf(id)); });
}

size_t PlayValue(std::string_view tape, NumberedNamesOut& out) {
  return Play(tape, out, [&out](uint16_t id) { out.KeyNumber(id); });
}

}  // namespace pycore
