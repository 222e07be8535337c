// Reports recorded on tapes (python/core/ReportTape.h) made Python
// objects: each exactly what json.loads makes of the report's JSON line,
// dicts, lists, str, int, float, bool and None. Everything here runs with
// the interpreter's lock held.

#ifndef ZENTROVA_PYTHON_CORE_REPORTOBJECTS_H_
#define ZENTROVA_PYTHON_CORE_REPORTOBJECTS_H_

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pycore {

class ReportObjects {
 public:
  ReportObjects() = default;
  ~ReportObjects();
  ReportObjects(const ReportObjects&) = delete;
  ReportObjects& operator=(const ReportObjects&) = delete;

  // The object of the report tape begins with; sets taken to the bytes
  // its events took. Text that is not UTF-8 has U+FFFD where the JSON has
  // it. Throws pybind11's error_already_set when Python fails (memory
  // runs short), and what PlayValue throws for a tape that does not begin
  // with a whole report.
  pybind11::object Play(std::string_view tape, size_t& taken);

 private:
  friend class ObjectsOut;

  // The str of the member name numbered id (python/core/ReportTape.h),
  // made and interned once: the reports share their names. Borrowed: the
  // names hold it.
  PyObject* Name(uint16_t id);

  // The str of a text of a report, a new reference: a short one made
  // once and shared while it is met again, as the reports repeat their
  // words (a column's type, a state, a code page's name). Str cannot
  // change, so sharing one is as good as a copy.
  PyObject* Text(std::string_view text);

  std::vector<PyObject*> names_;  // owned, by number; nullptr for one not yet met
  // The short texts met last, by a hash of their bytes.
  struct Word {
    std::string Bytes;
    PyObject* Text = nullptr;  // owned
  };
  std::vector<Word> words_;
};

}  // namespace pycore

#endif  // ZENTROVA_PYTHON_CORE_REPORTOBJECTS_H_
