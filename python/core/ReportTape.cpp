#include "python/core/ReportTape.h"

#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "diagnosis/ReportJson.h"

namespace pycore {
namespace {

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
constexpr size_t kCachedNamesLog = 10;

// Finds a name's number in the registry, or gives it the next; with the
// registry's copy of the name.
std::pair<uint16_t, const std::string*> Registered(std::string_view name) {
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
  return {found->second, &registry.Names[found->second]};
}

// Hashes of names by their text, for a thread's own map.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

}  // namespace

// A thread's numbers of names: those met last by where their bytes were,
// as the reports give each name from its literal (the bytes are compared
// too, as another name may be given from the same place later), then all
// it met by their text, then the registry.
class NameNumbers {
 public:
  uint16_t Id(std::string_view name) {
    const auto place = reinterpret_cast<uintptr_t>(name.data()) ^ name.size();
    CachedName& last = cached_[static_cast<size_t>((place * 0x9E3779B97F4A7C15U) >> (64 - kCachedNamesLog))];
    if (last.Data == name.data() && last.Name != nullptr && *last.Name == name) return last.Id;
    auto found = known_.find(name);
    if (found == known_.end()) found = known_.emplace(name, Registered(name)).first;
    last = {name.data(), found->second.second, found->second.first};
    return last.Id;
  }

 private:
  std::array<CachedName, size_t{1} << kCachedNamesLog> cached_;
  std::unordered_map<std::string, std::pair<uint16_t, const std::string*>, TextHash, std::equal_to<>> known_;
};

NameNumbers& ThreadNameNumbers() {
  thread_local NameNumbers numbers;
  return numbers;
}

uint16_t NameId(std::string_view name) { return ThreadNameNumbers().Id(name); }

std::string_view NameOf(uint16_t id) {
  NameRegistry& registry = Registry();
  const std::lock_guard lock(registry.Mutex);
  return registry.Names.at(id);
}

void TapeOut::Begin(char event) {
  if (!named_) {
    tape_ += event;
    return;
  }
  char bytes[1 + sizeof name_];
  bytes[0] = static_cast<char>(event | tape_format::kNamed);
  std::memcpy(bytes + 1, &name_, sizeof name_);
  tape_.append(bytes, sizeof bytes);
  named_ = false;
}

template <typename Value>
void TapeOut::Put(char event, Value value) {
  Begin(event);
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  tape_.append(bytes, sizeof bytes);
}

void TapeOut::BeginObject() { Begin(tape_format::kBeginObject); }
void TapeOut::EndObject() { tape_ += tape_format::kEndObject; }
void TapeOut::BeginArray() { Begin(tape_format::kBeginArray); }
void TapeOut::EndArray() { tape_ += tape_format::kEndArray; }

TapeOut::TapeOut(std::string& tape) : tape_(tape), names_(ThreadNameNumbers()) {}

void TapeOut::Key(std::string_view name) {
  name_ = names_.Id(name);
  named_ = true;
}

void TapeOut::String(std::string_view text) {
  if (text.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("a text too long for a tape");
  Put(tape_format::kString, static_cast<uint32_t>(text.size()));
  tape_.append(text);
}

void TapeOut::Signed(int64_t value) { Put(tape_format::kSigned, value); }
void TapeOut::Unsigned(uint64_t value) { Put(tape_format::kUnsigned, value); }
void TapeOut::Real(double value) { Put(tape_format::kReal, value); }
void TapeOut::Bool(bool value) { Begin(value ? tape_format::kTrue : tape_format::kFalse); }
void TapeOut::Null() { Begin(tape_format::kNull); }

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
  return PlayValue(tape, out, [&out](uint16_t id) { out.Key(NameOf(id)); });
}

}  // namespace pycore
