// The pybind11 peer of the call-overhead benchmark (bench/call_overhead.py):
// module _korvex_pb11peer, the members the fair floors of the probe have,
// written the ordinary pybind11 way, calling the same entry points (bound by
// the probe's bench_bind and taken from its capsule bench_peer_api) and
// building the same results.
//
// PeerFloor: made by bench_peer(wrapper) over the wrapper's handle; its
// properties, methods and static properties. PeerArray: made by
// bench_peer_array(array) over a float array's handle; its item and slice
// reads. PeerNewNone, PeerNewDd,
// PeerNewRec8, PeerNewObj, PeerNewDdd: constructors of the five bound forms
// (the last makes a struct), each giving its handle back when it goes.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/py_records.h"
#include "probe_bench.h"

namespace py = pybind11;

namespace {

// Null until the module's initialisation sets it, which happens before any class is registered;
// the functions below then read it without a test of their own.
const BenchPeerApi* api = nullptr;

// The bound entry point of a floor, as the function type it has.
template <typename Fn>
Fn entry(BenchFloorIndex index) {
    void* bound = api->floors[index].entry;
    // Tested on every call, so a floor the probe has not bound raises a RuntimeError naming its
    // kind instead of jumping through a null pointer.
    if (bound == nullptr)
        throw std::runtime_error(std::string("floor '") + api->floors[index].kind +
                                 "' is not bound");
    // The cast checks nothing: Fn must match the entry point's real signature, return type
    // included.
    return reinterpret_cast<Fn>(bound);
}

// An entry point reports failure by leaving a Python error pending, which a plain number or a void
// result cannot show. Call this after the entry point and before its result is used.
void check_error() {
    if (PyErr_Occurred())
        throw py::error_already_set();
}

// A result the probe wrapped: a new reference, or NULL with an error set.
py::object wrapped(PyObject* result) {
    // NULL must come with an error pending, because error_already_set takes its exception from the
    // interpreter.
    if (result == nullptr)
        throw py::error_already_set();
    // Takes over the new reference as it is; borrowing here would leak one reference per call.
    return py::reinterpret_steal<py::object>(result);
}

// Never releases the handle, which was read out of `owner`; the reference held in `owner` keeps
// that wrapper alive as long as this object. The handle is null when the owner's type has no room
// for one.
struct PeerFloor {
    void* handle;
    py::object owner;
};

// A float array's handle, read by item and by slice.
struct PeerArray {
    void* handle;
    py::object owner;

    py::ssize_t length() const {
        const int32_t n = entry<int32_t (*)(void*)>(kArrLen)(handle);
        check_error();
        return n;
    }
};

// Its handle, given back when it goes.
struct PeerNew {
    explicit PeerNew(void* handle_, int is_struct_ = 0) : handle(handle_), is_struct(is_struct_) {
        // A pending error explains the null handle best and is raised first; the RuntimeError
        // covers a null that came without one.
        if (handle == nullptr) {
            check_error();
            throw std::runtime_error("the constructor made no object");
        }
        // A handle can arrive together with an error. The destructor does not run for an object
        // whose constructor throws, so the handle is given back by hand here.
        if (PyErr_Occurred()) {
            api->release(handle, is_struct);
            throw py::error_already_set();
        }
    }
    // A copy would hold the same handle, and the two destructors would release it twice.
    PeerNew(const PeerNew&) = delete;
    PeerNew& operator=(const PeerNew&) = delete;
    ~PeerNew() { api->release(handle, is_struct); }
    void* handle;
    int is_struct;
};

// pybind11 registers a C++ type only once, so each constructor form needs a type of its own, even
// though they all behave as PeerNew.
struct PeerNewNone : PeerNew {
    using PeerNew::PeerNew;
};
struct PeerNewDd : PeerNew {
    using PeerNew::PeerNew;
};
struct PeerNewRec8 : PeerNew {
    using PeerNew::PeerNew;
};
struct PeerNewObj : PeerNew {
    using PeerNew::PeerNew;
};
struct PeerNewDdd : PeerNew {
    using PeerNew::PeerNew;
};

void check_type(py::handle value, BenchFloorIndex index, const char* what) {
    // Accepts subclasses of the bound type too. Callers run it before they read the object's
    // memory or ask for its handle.
    if (!PyObject_TypeCheck(value.ptr(), api->floors[index].arg_type))
        throw py::type_error(what);
}

}  // namespace

PYBIND11_MODULE(_korvex_pb11peer, m) {
    api = static_cast<const BenchPeerApi*>(
        PyCapsule_Import(KORVEX_BENCH_PEER_API, 0));
    // A failed capsule import has already set the error; throwing here makes the import of this
    // module fail with it.
    if (api == nullptr)
        throw py::error_already_set();

    py::class_<PeerFloor>(m, "PeerFloor")
        .def_property_readonly("get_f32",
                               [](const PeerFloor& self) {
                                   const float value =
                                       entry<float (*)(void*)>(kGetF32)(self.handle);
                                   check_error();
                                   // The widening is exact, so Python sees the single's own value:
                                   // 0.1f arrives as 0.10000000149011612.
                                   return static_cast<double>(value);
                               })
        .def_property_readonly("get_bool",
                               [](const PeerFloor& self) {
                                   const bool value = entry<bool (*)(void*)>(kGetBool)(self.handle);
                                   check_error();
                                   return value;
                               })
        .def_property_readonly("get_i32",
                               [](const PeerFloor& self) {
                                   const int32_t value =
                                       entry<int32_t (*)(void*)>(kGetI32)(self.handle);
                                   check_error();
                                   return value;
                               })
        .def_property_readonly("get_stc",
                               [](const PeerFloor& self) {
                                   void* handle = entry<void* (*)(void*)>(kGetStc)(self.handle);
                                   return wrapped(
                                       api->wrap(api->floors[kGetStc].arg_type, handle, 1));
                               })
        .def_property_readonly("field_i32",
                               [](const PeerFloor& self) {
                                   PyObject* value = self.owner.ptr();
                                   // Calls no entry point: the field is read from the owner's own
                                   // memory. The type must be exactly the bound one, not a
                                   // subclass, and it is looked up on each read, so it may be set
                                   // after this module is imported.
                                   if (*api->field_type == nullptr ||
                                       Py_TYPE(value) != *api->field_type)
                                       throw py::type_error(
                                           "field_i32 expects the bound value type");
                                   int32_t field;
                                   // The offset counts from the end of the object header: with a
                                   // 16-byte header and an offset of 4, bytes 20 to 23 are read.
                                   // Copying avoids any alignment or aliasing demand on that
                                   // address.
                                   std::memcpy(&field,
                                               reinterpret_cast<const unsigned char*>(value) +
                                                   sizeof(PyObject) + *api->field_offset,
                                               sizeof field);
                                   return field;
                               })
        .def_property("set_list", nullptr,
                      [](PeerFloor& self, py::list list) {
                          // Kind 2 marks a Python list. The record only borrows it; the `list`
                          // parameter keeps it alive through the call.
                          const VariantArg arg{2, list.ptr()};
                          entry<void (*)(void*, const VariantArg*)>(kSetList)(self.handle, &arg);
                          check_error();
                      })
        // The names of the generated method timed against it (Pen.set_line_cap).
        .def(
            "call_3i",
            [](PeerFloor& self, int32_t a, int32_t b, int32_t c) {
                entry<void (*)(void*, int32_t, int32_t, int32_t)>(kCall3i)(self.handle, a, b, c);
                check_error();
            },
            py::arg("start_cap"), py::arg("end_cap"), py::arg("dash_cap"))
        .def("call_fi",
             [](PeerFloor& self, float f, int32_t i) {
                 entry<void (*)(void*, float, int32_t)>(kCallFi)(self.handle, f, i);
                 check_error();
             })
        .def("call_s",
             [](PeerFloor& self, py::str text) {
                 PyObject* str = text.ptr();
                 // The length, kind and data macros below need the str in its canonical form.
                 if (PyUnicode_READY(str) < 0)
                     throw py::error_already_set();
                 // A view of the str's own characters, valid while `text` lives. The length counts
                 // characters, not bytes, and the kind is the bytes per character: "abc" gives 3
                 // and 1.
                 const PyStringArg arg{static_cast<int32_t>(PyUnicode_GET_LENGTH(str)),
                                       static_cast<int32_t>(PyUnicode_KIND(str)),
                                       PyUnicode_DATA(str)};
                 void* handle =
                     entry<void* (*)(void*, const PyStringArg*)>(kCallS)(self.handle, &arg);
                 return wrapped(api->wrap(api->floors[kCallS].target_type, handle, 0));
             })
        .def("call_ifc",
             [](PeerFloor& self) {
                 // Cleared first, so that wrap is not handed an indeterminate handle if the call
                 // fails before writing one.
                 PyObjectOutArg out{};
                 entry<void (*)(void*, PyObjectOutArg*)>(kCallIfc)(self.handle, &out);
                 return wrapped(api->wrap(api->floors[kCallIfc].arg_type, out.handle, 0));
             })
        .def_property_readonly_static("static_obj",
                                      [](py::object) {
                                          void* handle = entry<void* (*)()>(kStaticObj)();
                                          return wrapped(api->wrap(
                                              api->floors[kStaticObj].target_type, handle, 0));
                                      })
        .def_property_readonly_static("static_ready", [](py::object) {
            // This entry point returns a finished Python object, so it skips the wrap step and
            // only its reference is taken over.
            return wrapped(entry<PyObject* (*)()>(kStaticReady)());
        });

    m.def("bench_peer", [](py::object owner) {
        // Tests whether the type has room for a handle after the header, 24 bytes on a 64-bit
        // build. A plain object() has 16, so its floor gets a null handle.
        const bool wraps_handle =
            Py_TYPE(owner.ptr())->tp_basicsize >=
            static_cast<Py_ssize_t>(sizeof(PyObject) + sizeof(void*));
        return PeerFloor{wraps_handle ? api->handle_of(owner.ptr()) : nullptr, owner};
    });

    py::class_<PeerArray>(m, "PeerArray")
        .def("__getitem__",
             [](const PeerArray& self, py::ssize_t index) {
                 auto item = entry<int32_t (*)(void*, int32_t, float*)>(kArrItem);
                 const py::ssize_t length = self.length();
                 // Counts from the end as a list does: with length 5, -1 becomes 4, while -6
                 // becomes -1 and is refused below.
                 if (index < 0)
                     index += length;
                 float value = 0;
                 // The range test comes first, so the entry point sees only valid indexes and the
                 // cast to int32_t cannot truncate.
                 if (index < 0 || index >= length ||
                     item(self.handle, static_cast<int32_t>(index), &value) != 0) {
                     // An error set by the entry point wins; a plain range miss has none pending
                     // and becomes the IndexError.
                     check_error();
                     throw py::index_error("list index out of range");
                 }
                 return value;
             })
        .def("__getitem__", [](const PeerArray& self, const py::slice& slice) {
            auto read = entry<float (*)(void*, int32_t)>(kArrSlice);
            py::ssize_t start, stop, step, n;
            // Clips the bounds to the length and counts the items: [::-2] over length 5 gives
            // start 4, step -2 and n 3, so items 4, 2 and 0 are read.
            if (!slice.compute(self.length(), &start, &stop, &step, &n))
                throw py::error_already_set();
            py::list items(n);
            for (py::ssize_t i = 0; i < n; ++i) {
                const float value = read(self.handle, static_cast<int32_t>(start + i * step));
                // This read returns the value with no status, so the error is checked for each
                // element before it is stored.
                check_error();
                items[i] = value;
            }
            return items;
        });
    m.def("bench_peer_array", [](py::object array) {
        return PeerArray{api->handle_of(array.ptr()), array};
    });

    py::class_<PeerNewNone>(m, "PeerNewNone").def(py::init([]() {
        // pybind11 owns the returned object and deletes it with the Python one, which is when the
        // handle is released.
        return new PeerNewNone(entry<void* (*)()>(kNewNone)());
    }));
    py::class_<PeerNewDd>(m, "PeerNewDd").def(py::init([](double a, double b) {
        return new PeerNewDd(entry<void* (*)(double, double)>(kNewDd)(a, b));
    }));
    py::class_<PeerNewDdd>(m, "PeerNewDdd")
        .def(py::init([](double a, double b, double c) {
                 // The 1 marks the handle as a struct's, so the destructor releases it as one.
                 return new PeerNewDdd(entry<void* (*)(double, double, double)>(kNewDdd)(a, b, c),
                                       1);
             }),
             py::arg("x"), py::arg("y"), py::arg("z"));
    py::class_<PeerNewRec8>(m, "PeerNewRec8").def(py::init([](py::object value) {
        check_type(value, kNewRec8, "PeerNewRec8() expects the bound value type");
        unsigned char record[8];
        // Copies the 8 bytes that follow the object header; the type check above must pass before
        // they are read.
        std::memcpy(record, reinterpret_cast<const unsigned char*>(value.ptr()) + sizeof(PyObject),
                    sizeof record);
        return new PeerNewRec8(entry<void* (*)(const void*)>(kNewRec8)(record));
    }));
    py::class_<PeerNewObj>(m, "PeerNewObj").def(py::init([](py::object wrapper) {
        check_type(wrapper, kNewObj, "PeerNewObj() expects the bound wrapper type");
        return new PeerNewObj(entry<void* (*)(void*)>(kNewObj)(api->handle_of(wrapper.ptr())));
    }));
}
