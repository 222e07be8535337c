// The compiled core of the Python package zentrova: the C++ calls the
// package needs, with the interpreter's lock released for every read of a
// table. Names, defaults, checks of the arguments and the documentation
// live in the package (python/zentrova/).

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "diagnosis/Inspect.h"
#include "diagnosis/Names.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "python/core/CellValues.h"
#include "python/core/InspectionRun.h"
#include "python/core/PyValues.h"
#include "python/core/ReportObjects.h"
#include "python/core/ReportTape.h"
#include "python/core/TableReader.h"
#include "repair/OutcomeReport.h"
#include "repair/RepairTable.h"

namespace py = pybind11;

namespace pycore {
namespace {

// Values made at once while whole columns are read.
constexpr size_t kColumnBatchValues = size_t{1} << 12;

std::filesystem::path PathOf(const py::bytes& path) { return {std::string(path)}; }

// The bytes of a path given as str, bytes or os.PathLike, as os.fsencode
// gives them: here, where they are many, without a call of Python's for
// each. Raises TypeError for any other object.
std::string FileSystemBytes(py::handle path) {
  const py::object name = py::reinterpret_steal<py::object>(PyOS_FSPath(path.ptr()));
  if (!name) throw py::error_already_set();
  const py::object bytes =
      PyBytes_Check(name.ptr()) ? name : py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(name.ptr()));
  if (!bytes) throw py::error_already_set();
  return {PyBytes_AS_STRING(bytes.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(bytes.ptr()))};
}

// Raises the OSError that error stands for, naming path: Python picks its
// subclass (FileNotFoundError, PermissionError...) from the error number.
[[noreturn]] void RaiseOsError(const std::system_error& error, const py::bytes& path) {
  const int number =
      error.code().category() == std::generic_category() || error.code().category() == std::system_category()
          ? error.code().value()
          : EIO;
  const py::object os_error = py::reinterpret_borrow<py::object>(PyExc_OSError);
  const py::object os = py::module_::import("os");
  const py::object raised = os_error(number, platform::SystemMessage(error.code()), os.attr("fsdecode")(path));
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
  throw py::error_already_set();
}

py::object Inspect(const py::bytes& path, unsigned jobs) {
  const std::string name(path);
  std::string tape;
  {
    const py::gil_scoped_release release;
    tape = ReportTape(name, inspect::InspectTable(std::filesystem::path(name), false, std::max(1u, jobs)));
  }
  size_t taken = 0;
  return ReportObjects().Play(tape, taken);
}

// The reports of an inspection run, an iterator made one report at a
// time: where the caller goes through them, only one is alive at once,
// and the collector has few objects to go through.
class InspectionReports {
 public:
  InspectionReports(std::vector<std::string> paths, unsigned jobs) : run_(std::move(paths), jobs) {}

  py::object Next() {
    if (busy_) throw std::runtime_error("the reports are being taken on another thread");
    if (at_ == tapes_.size()) {
      busy_ = true;
      {
        const py::gil_scoped_release release;
        tapes_ = run_.Next();
      }
      busy_ = false;
      at_ = 0;
      if (tapes_.empty()) throw py::stop_iteration();
    }
    size_t taken = 0;
    py::object report = objects_.Play(std::string_view(tapes_).substr(at_), taken);
    at_ += taken;
    return report;
  }

  void Close() {
    const py::gil_scoped_release release;
    run_.Stop();
  }

 private:
  InspectionRun run_;
  ReportObjects objects_;
  std::string tapes_;  // reports taken from the run, those from at_ not yet given
  size_t at_ = 0;
  bool busy_ = false;  // waiting for the run, the interpreter's lock released
};

std::string RepairJson(const py::bytes& path, const std::string& mode, const py::bytes& output, const py::bytes& backup,
                       bool end_marker, int code_page, const std::string& odd_flags) {
  repair::RepairOptions options;
  options.Plan.EndMarker = end_marker;
  options.Plan.CodePage = code_page;
  options.Plan.Odd = odd_flags == "live"      ? repair::OddFlags::kLive
                     : odd_flags == "deleted" ? repair::OddFlags::kDeleted
                                              : repair::OddFlags::kRefuse;
  options.Plan.Threads = std::max(1u, std::thread::hardware_concurrency());
  options.Mode = mode == "in-place" ? repair::WriteMode::kInPlace
                 : mode == "output" ? repair::WriteMode::kOutput
                                    : repair::WriteMode::kDryRun;
  options.Output = platform::FileName(PathOf(output));
  options.BackupSuffix = platform::FileName(PathOf(backup));
  const std::string name(path);
  const py::gil_scoped_release release;
  const repair::Outcome outcome =
      repair::RepairTable(platform::NativeFileSystem(), std::filesystem::path(name), options);
  return repair::OutcomeJson(name, outcome);
}

// A batch of records read and parsed without the lock, made tuples a
// piece at a time: large batches hand the lock over seldom where threads
// share it, and small pieces, each freed as the caller goes through the
// next, keep their objects in the same memory.
class RecordBatch {
 public:
  // The batches' memory once they are done, for the next batch of their
  // table: changed only with the interpreter's lock held. It holds room
  // for one, which is all that is kept.
  using Spares = std::vector<Batch>;

  RecordBatch(Batch batch, std::vector<size_t> columns, BadCells bad, std::string encoding, py::object decimal_type,
              std::shared_ptr<Spares> spares)
      : batch_(std::move(batch)),
        columns_(std::move(columns)),
        bad_(bad),
        encoding_(std::move(encoding)),
        decimal_type_(std::move(decimal_type)),
        spares_(std::move(spares)) {}
  ~RecordBatch() {
    // A batch moved from has no spares.
    if (spares_ != nullptr && spares_->empty()) spares_->push_back(std::move(batch_));
  }
  RecordBatch(RecordBatch&&) = default;
  RecordBatch(const RecordBatch&) = delete;
  RecordBatch& operator=(const RecordBatch&) = delete;
  RecordBatch& operator=(RecordBatch&&) = delete;

  // The record after the last one the batch looked at.
  int64_t Next() const { return batch_.Next; }

  // The next records as tuples, at most most of them: (records, bad), bad
  // None or (record, column, bytes, memo) for the cell that ends the
  // batch after them; records empty and bad None at the end.
  py::tuple Take(size_t most) {
    py::list records;
    if (done_) return py::make_tuple(records, py::none());
    const size_t width = columns_.size();
    const size_t end = std::min(batch_.Records.size(), at_ + std::max<size_t>(1, most));
    for (; at_ < end; ++at_) {
      py::tuple record(width);
      for (size_t c = 0; c < width; ++c) {
        const Value& value = batch_.Values[at_ * width + c];
        PyObject* object = Convert(batch_, value, encoding_, bad_, decimal_type_.ptr());
        if (object == nullptr) {
          // Text the codec cannot decode ends the batch before its
          // record, as a bad cell does.
          done_ = true;
          const py::bytes cell(batch_.Bytes.data() + value.Start, value.Size);
          return py::make_tuple(records, py::make_tuple(batch_.Records[at_], columns_[c], cell, false));
        }
        PyTuple_SET_ITEM(record.ptr(), static_cast<Py_ssize_t>(c), object);
      }
      records.append(std::move(record));
    }
    if (at_ < batch_.Records.size()) return py::make_tuple(records, py::none());
    done_ = true;
    py::object bad_cell = py::none();
    if (batch_.Bad.Record >= 0) {
      bad_cell = py::make_tuple(batch_.Bad.Record, batch_.Bad.Column, py::bytes(batch_.Bad.Bytes), batch_.Bad.Memo);
    }
    return py::make_tuple(records, bad_cell);
  }

 private:
  Batch batch_;
  std::vector<size_t> columns_;
  BadCells bad_;
  std::string encoding_;
  py::object decimal_type_;
  std::shared_ptr<Spares> spares_;
  size_t at_ = 0;      // the next record to make
  bool done_ = false;  // the last records, and the bad cell, were taken
};

// A table open for reading, with its values turned into Python objects a
// batch at a time.
class Reader {
 public:
  explicit Reader(const py::bytes& path) : path_(path) {
    // Room for the one spare batch kept: giving it back takes no memory.
    spares_->reserve(1);
    const std::filesystem::path name = PathOf(path);
    try {
      const py::gil_scoped_release release;
      reader_ = std::make_shared<TableReader>(name);
    } catch (const std::system_error& e) {
      RaiseOsError(e, path);
    }
  }

  TableReader& Table() const { return *reader_; }

  py::list Columns() const {
    py::list columns;
    for (const ReaderColumn& c : reader_->Columns()) {
      columns.append(py::make_tuple(py::bytes(c.Name), c.Type, c.Width, c.Decimals, c.Offset));
    }
    return columns;
  }

  int64_t CountDeleted(int64_t first, int64_t stop) {
    const std::shared_ptr<TableReader> reader = reader_;
    try {
      const py::gil_scoped_release release;
      return pycore::CountDeleted(*reader, first, stop);
    } catch (const std::system_error& e) {
      RaiseOsError(e, path_);
    }
  }

  // The records first up to stop, at most max_records of them, read and
  // parsed, to be made tuples by the batch.
  RecordBatch Records(int64_t first, int64_t stop, const std::vector<size_t>& columns, bool decimal, bool deleted,
                      const std::string& bad, const std::u16string& table, const std::string& encoding,
                      const py::object& decimal_type, size_t max_records) {
    ValueOptions options;
    options.Columns = columns;
    options.Decimal = decimal;
    options.Deleted = deleted;
    options.Bad = bad == "replace" ? BadCells::kNone : bad == "raw" ? BadCells::kRaw : BadCells::kStop;
    options.Table = table;
    Batch batch;
    if (!spares_->empty()) {
      batch = std::move(spares_->back());
      spares_->pop_back();
    }
    {
      const std::shared_ptr<TableReader> reader = reader_;
      try {
        const py::gil_scoped_release release;
        MakeBatch(*reader, first, stop, options, max_records, batch);
      } catch (const std::system_error& e) {
        RaiseOsError(e, path_);
      }
    }
    return {std::move(batch), columns, options.Bad, encoding, decimal_type, spares_};
  }

  // Whole columns of the live records first up to stop: (columns, bad),
  // each column as ColumnValues::Take gives it; columns None and bad as
  // in Records where a bad cell stops the reading.
  py::tuple ColumnsOf(int64_t first, int64_t stop, const std::vector<size_t>& columns, bool decimal,
                      const std::string& bad, const std::u16string& table, const std::string& encoding,
                      const py::object& decimal_type, bool arrays) {
    ValueOptions options;
    options.Columns = columns;
    options.Decimal = decimal;
    options.Bad = bad == "replace" ? BadCells::kNone : bad == "raw" ? BadCells::kRaw : BadCells::kStop;
    options.Table = table;
    const std::shared_ptr<TableReader> reader = reader_;
    std::vector<std::unique_ptr<ColumnValues>> values;
    for (const size_t c : columns) {
      values.push_back(std::make_unique<ColumnValues>(reader->Columns().at(c).Type, arrays && !decimal,
                                                      static_cast<size_t>(std::max<int64_t>(0, stop - first))));
    }
    const size_t width = columns.size();
    const size_t per_batch = std::max<size_t>(1, kColumnBatchValues / std::max<size_t>(1, width));
    Batch batch;
    std::vector<size_t> typed(width);
    for (int64_t at = first; at < stop;) {
      try {
        const py::gil_scoped_release release;
        MakeBatch(*reader, at, stop, options, per_batch, batch);
        for (size_t c = 0; c < width; ++c) typed[c] = values[c]->AddTyped(batch, c, width);
      } catch (const std::system_error& e) {
        RaiseOsError(e, path_);
      }
      for (size_t c = 0; c < width; ++c) {
        for (size_t r = typed[c]; r < batch.Records.size(); ++r) {
          const Value& value = batch.Values[r * width + c];
          if (!values[c]->Add(batch, value, encoding, options.Bad, decimal_type.ptr())) {
            const py::bytes cell(batch.Bytes.data() + value.Start, value.Size);
            return py::make_tuple(py::none(), py::make_tuple(batch.Records[r], columns[c], cell, false));
          }
        }
      }
      if (batch.Bad.Record >= 0) {
        return py::make_tuple(
            py::none(), py::make_tuple(batch.Bad.Record, batch.Bad.Column, py::bytes(batch.Bad.Bytes), batch.Bad.Memo));
      }
      at = batch.Next;
    }
    py::list taken;
    for (const auto& column : values) taken.append(py::reinterpret_steal<py::object>(column->Take()));
    return py::make_tuple(taken, py::none());
  }

  // The records first up to stop, each a tuple of its cells' bytes:
  // (records, next).
  py::tuple RawRecords(int64_t first, int64_t stop, const std::vector<size_t>& columns, bool deleted,
                       size_t max_records) {
    const std::shared_ptr<TableReader> reader = reader_;
    RawBatch batch;
    try {
      const py::gil_scoped_release release;
      batch = MakeRawBatch(*reader, first, stop, deleted, max_records);
    } catch (const std::system_error& e) {
      RaiseOsError(e, path_);
    }
    std::vector<std::pair<int64_t, int>> cells;
    for (const size_t c : columns) cells.emplace_back(reader->Columns().at(c).Offset, reader->Columns().at(c).Width);
    const auto length = static_cast<size_t>(reader->RecordLength());
    py::list records(static_cast<Py_ssize_t>(batch.Records.size()));
    for (size_t r = 0; r < batch.Records.size(); ++r) {
      const char* bytes = batch.Bytes.data() + r * length;
      py::tuple record(cells.size());
      for (size_t c = 0; c < cells.size(); ++c) {
        PyObject* cell = PyBytes_FromStringAndSize(bytes + cells[c].first, cells[c].second);
        if (cell == nullptr) throw py::error_already_set();
        PyTuple_SET_ITEM(record.ptr(), static_cast<Py_ssize_t>(c), cell);
      }
      PyList_SET_ITEM(records.ptr(), static_cast<Py_ssize_t>(r), record.release().ptr());
    }
    return py::make_tuple(records, batch.Next);
  }

  void Close() {
    const std::shared_ptr<TableReader> reader = reader_;
    const py::gil_scoped_release release;
    reader->Close();
  }

 private:
  py::bytes path_;
  std::shared_ptr<TableReader> reader_;
  std::shared_ptr<RecordBatch::Spares> spares_ = std::make_shared<RecordBatch::Spares>();
};

}  // namespace
}  // namespace pycore

PYBIND11_MODULE(_core, m) {
  pycore::ImportDateTime();
  m.doc() = "The compiled core of zentrova; use the package zentrova instead.";
  m.def("inspect", &pycore::Inspect, py::arg("path"), py::arg("jobs"));
  m.def("repair_json", &pycore::RepairJson, py::arg("path"), py::arg("mode"), py::arg("output"), py::arg("backup"),
        py::arg("end_marker"), py::arg("code_page"), py::arg("odd_flags"));
  m.def("driver_of", &repair::DriverOf, py::arg("code_page"));
  m.attr("AUTO_CODE_PAGE") = repair::kAutoCodePage;
  m.def("code_page_of", &inspect::CodePage, py::arg("language_driver"));
  m.def(
      "version_name", [](uint8_t version) { return std::string(inspect::VersionName(version)); }, py::arg("version"));
  m.def("hardware_threads", [] { return std::max(1u, std::thread::hardware_concurrency()); });

  py::class_<pycore::InspectionReports>(m, "InspectionRun")
      .def(py::init([](const py::iterable& paths, unsigned jobs) {
             std::vector<std::string> names;
             for (const py::handle path : paths) names.push_back(pycore::FileSystemBytes(path));
             return std::make_unique<pycore::InspectionReports>(std::move(names), std::max(1u, jobs));
           }),
           py::arg("paths"), py::arg("jobs"))
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &pycore::InspectionReports::Next, "The next report, in the order of the paths.")
      .def("close", &pycore::InspectionReports::Close, "Ends the run, waiting for its threads.");

  py::class_<pycore::ArrayMemory>(m, "ArrayMemory", py::buffer_protocol()).def_buffer([](pycore::ArrayMemory& memory) {
    return py::buffer_info(memory.Data(), 1, py::format_descriptor<uint8_t>::format(),
                           static_cast<py::ssize_t>(memory.Size()));
  });

  py::class_<pycore::RecordBatch>(m, "RecordBatch")
      .def_property_readonly("next", &pycore::RecordBatch::Next)
      .def("take", &pycore::RecordBatch::Take, py::arg("most"));

  py::class_<pycore::Reader>(m, "Reader")
      .def(py::init<const py::bytes&>(), py::arg("path"))
      .def_property_readonly("refusal", [](const pycore::Reader& r) { return r.Table().Refusal(); })
      .def_property_readonly("version", [](const pycore::Reader& r) { return r.Table().Version(); })
      .def_property_readonly("date", [](const pycore::Reader& r) { return r.Table().Date(); })
      .def_property_readonly("language_driver", [](const pycore::Reader& r) { return r.Table().LanguageDriver(); })
      .def_property_readonly("header_count", [](const pycore::Reader& r) { return r.Table().HeaderCount(); })
      .def_property_readonly("count", [](const pycore::Reader& r) { return r.Table().Count(); })
      .def_property_readonly("columns", &pycore::Reader::Columns)
      .def("count_deleted", &pycore::Reader::CountDeleted, py::arg("first"), py::arg("stop"))
      .def("records", &pycore::Reader::Records, py::arg("first"), py::arg("stop"), py::arg("columns"),
           py::arg("decimal"), py::arg("deleted"), py::arg("bad"), py::arg("table"), py::arg("encoding"),
           py::arg("decimal_type"), py::arg("max_records"))
      .def("columns_of", &pycore::Reader::ColumnsOf, py::arg("first"), py::arg("stop"), py::arg("columns"),
           py::arg("decimal"), py::arg("bad"), py::arg("table"), py::arg("encoding"), py::arg("decimal_type"),
           py::arg("arrays"))
      .def("raw_records", &pycore::Reader::RawRecords, py::arg("first"), py::arg("stop"), py::arg("columns"),
           py::arg("deleted"), py::arg("max_records"))
      .def("close", &pycore::Reader::Close);
}
