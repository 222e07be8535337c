// Sets or unsets an environment variable for the programs a test starts,
// and puts back what was there before.

#ifndef ZENTROVA_TESTING_SCOPEDENVIRONMENTVARIABLE_H_
#define ZENTROVA_TESTING_SCOPEDENVIRONMENTVARIABLE_H_

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class ScopedEnvironmentVariable {
 public:
  // A null value unsets the variable.
  ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnvironmentVariable() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_SCOPEDENVIRONMENTVARIABLE_H_
