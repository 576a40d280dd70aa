/*
 * Turns Python datetime, date, time and timedelta objects into 64-bit tick values for managed code
 * and back, with two builder classes holding the split fields in between. A converter first makes
 * sure this unit's PyDateTimeAPI pointer is set, then picks a step by type; the step copies the
 * fields, asks the object for its UTC offset where it can have one, and packs the ticks. The way
 * back splits the ticks and attaches a timezone where the kind or the record calls for one. The
 * callback entries run the same steps inside PyShClbk_Guard. Failures come back as 0, false or
 * NULL with a Python error set.
 */
#include "convert/py_date_convert.h"

#include <datetime.h>

#include "base/py_import.h"
#include "base/py_intern_id.h"
#include "convert/datetime_arg_builder.h"
#include "convert/timespan_arg_builder.h"
#include "errors/py_clbk_guard.h"

namespace {

// The capsule "datetime.datetime_CAPI" read from its module, as
// PyCapsule_Import reads it, but keeping the import's own error: CPython's
// capsule import replaces any error of the module's import (a MemoryError
// among them) by an ImportError of its own.
PyDateTime_CAPI* take_datetime_api() {
    PyObject* capsule = PyShImport_ModuleAttr("datetime", "datetime_CAPI");
    if (capsule == nullptr)
        return nullptr;
    // The capsule's name is compared here, so an attribute that is some other object gives NULL
    // with an error set; that NULL is returned as it is.
    void* api = PyCapsule_GetPointer(capsule, PyDateTime_CAPSULE_NAME);
    Py_DECREF(capsule);  // the module keeps it, and the module is never unloaded
    return static_cast<PyDateTime_CAPI*>(api);
}

}  // namespace

// Taken once, into this unit's PyDateTimeAPI: an import on every
// conversion would cost its time.
void* PyShDateTime_Api() {
    // A failed load leaves the pointer NULL, so the next call tries the import again instead of
    // remembering the failure.
    if (PyDateTimeAPI == nullptr)
        PyDateTimeAPI = take_datetime_api();
    return PyDateTimeAPI;
}

namespace {

constexpr int32_t kKindUnspecified = 0;
constexpr int32_t kKindUtc = 1;
constexpr int32_t kKindLocal = 2;

// This unit's interface pointer, taken on first need; false with the
// import error set.
bool import_datetime_api() {
    // PyDateTime_Check, PyDelta_Check and the macros that make new objects read through
    // PyDateTimeAPI and would follow a NULL pointer, so this has to succeed before their first
    // use.
    return PyDateTimeAPI != nullptr || PyShDateTime_Api() != nullptr;
}

// Fields of the interface's objects; the time of a date stays midnight and
// the date of a time stays 0001-01-01.
void copy_py_date(PyObject* obj, DateTimeArgBuilder* builder) {
    // The macros cast without a type check, so obj must already be known to be a date. A datetime
    // is a subclass of date with these three fields in the same place, which lets copy_py_datetime
    // call this too.
    builder->year = PyDateTime_GET_YEAR(obj);
    builder->month = PyDateTime_GET_MONTH(obj);
    builder->day = PyDateTime_GET_DAY(obj);
}

void copy_py_time(PyObject* obj, DateTimeArgBuilder* builder) {
    // time and datetime keep their clock fields at different places, hence the TIME macros here
    // and the DATE ones in copy_py_datetime; exchanged, they would read other bytes of the object.
    builder->hour = PyDateTime_TIME_GET_HOUR(obj);
    builder->minute = PyDateTime_TIME_GET_MINUTE(obj);
    builder->second = PyDateTime_TIME_GET_SECOND(obj);
    builder->microsecond = PyDateTime_TIME_GET_MICROSECOND(obj);
}

void copy_py_datetime(PyObject* obj, DateTimeArgBuilder* builder) {
    copy_py_date(obj, builder);
    builder->hour = PyDateTime_DATE_GET_HOUR(obj);
    builder->minute = PyDateTime_DATE_GET_MINUTE(obj);
    builder->second = PyDateTime_DATE_GET_SECOND(obj);
    builder->microsecond = PyDateTime_DATE_GET_MICROSECOND(obj);
}

void copy_py_datetimedelta(PyObject* obj, TimeSpanArgBuilder* builder) {
    // Only the days of a timedelta can be negative. Minus one microsecond is stored as days -1,
    // seconds 86399, microseconds 999999, and the three have to be summed to get back to -10
    // ticks.
    builder->days = PyDateTime_DELTA_GET_DAYS(obj);
    builder->seconds = PyDateTime_DELTA_GET_SECONDS(obj);
    builder->microseconds = PyDateTime_DELTA_GET_MICROSECONDS(obj);
}

int cannot_build_datetime(PyObject* obj) {
    PyErr_Format(PyExc_TypeError, "can't build DateTime from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}

int datetime_out_of_range() {
    PyErr_SetString(PyExc_OverflowError, "value too large or too small for .Net DateTime");
    return 0;
}

// The clock time of the builder's fields as a word of its kind; 1, or 0
// with an OverflowError (fields of a Python object always convert).
int clock_ticks(const DateTimeArgBuilder& builder, int64_t* word) {
    return builder.to_ticks(word) ? 1 : datetime_out_of_range();
}

// A datetime or time as read for managed code: its clock time with kind 0,
// and its offset when it has one. 1, 2, or 0 with an error set.
int read_clock_and_offset(PyObject* obj, const DateTimeArgBuilder& builder, int64_t* words) {
    bool has_offset = false;
    int64_t offset = 0;
    if (!get_utc_offset(obj, &has_offset, &offset) || clock_ticks(builder, &words[0]) == 0) {
        return 0;
    }
    // words needs room for two entries even when the value is naive: the second is then set to 0
    // and the result 1 tells the reader to ignore it.
    words[1] = has_offset ? offset : 0;
    return has_offset ? 2 : 1;
}

// A DateTimeOffset record of the builder's fields: naive values as local
// time with offset 0, aware ones with kind 0 and their offset.
int clock_and_offset_record(PyObject* obj, DateTimeArgBuilder* builder, int64_t* record) {
    bool has_offset = false;
    int64_t offset = 0;
    if (!get_utc_offset(obj, &has_offset, &offset)) {
        return 0;
    }
    // The kind goes into the top bits of the word, so it has to be chosen before clock_ticks packs
    // it. The record itself is written only once both the offset and the ticks are known, so a
    // failure leaves it untouched.
    builder->kind = has_offset ? kKindUnspecified : kKindLocal;
    int64_t word = 0;
    if (clock_ticks(*builder, &word) == 0) {
        return 0;
    }
    record[0] = word;
    record[1] = has_offset ? offset : 0;
    return 1;
}

// datetime.timezone.utc, new reference.
PyObject* utc_zone() {
    PyObject* timezone = PyShImport_ImportType("datetime", PyWrpIdTypeName_TimeZone);
    if (timezone == nullptr) {
        return nullptr;
    }
    PyObject* utc = PyObject_GetAttr(timezone, PyWrpIdDateTime_Utc);
    Py_DECREF(timezone);
    return utc;
}

}  // namespace

// ---------------------------------------------------------------------------
// Time zones

bool get_utc_offset(PyObject* obj, bool* has_offset, int64_t* offset) {
    *has_offset = false;
    PyObject* tzinfo = PyObject_GetAttr(obj, PyWrpIdDateTime_Tzinfo);
    if (tzinfo == nullptr) {
        return false;
    }
    // A naive value is answered here, without calling utcoffset() at all. None is a single object,
    // so comparing addresses is enough.
    const bool naive = tzinfo == Py_None;
    Py_DECREF(tzinfo);
    if (naive) {
        return true;
    }
    // This can run the Python code of a tzinfo class, so the result may be an error, None, a
    // timedelta or something else, and each is handled below. The timedelta check needs
    // PyDateTimeAPI, which the caller must have loaded.
    PyObject* delta = PyObject_CallMethodObjArgs(obj, PyWrpIdDateTime_UtcOffset, nullptr);
    if (delta == nullptr) {
        return false;
    }
    bool ok = true;
    // A tzinfo may still answer None, as a zone whose offset depends on the date does for a plain
    // time. has_offset stays false and the value goes on as a naive one.
    if (delta == Py_None) {
        // no offset
    } else if (PyDelta_Check(delta)) {
        TimeSpanArgBuilder span;
        copy_py_datetimedelta(delta, &span);
        // An offset of -05:00 arrives as days -1 and seconds 68400, which makes -180000000000
        // ticks; has_offset is set only when the sum fits.
        if (span.to_ticks(offset)) {
            *has_offset = true;
        } else {
            PyErr_SetString(PyExc_OverflowError, "value too large or too small utc offset");
            ok = false;
        }
    } else {
        PyErr_SetString(PyExc_TypeError, "instance utcoffset() return wrong value");
        ok = false;
    }
    Py_DECREF(delta);
    return ok;
}

// ---------------------------------------------------------------------------
// Python to DateTime

int fn_conv_py_date_to_clr_datetime(PyObject* obj, int64_t* word) {
    DateTimeArgBuilder builder;
    copy_py_date(obj, &builder);
    return clock_ticks(builder, word);
}

int fn_conv_py_datetime_ex_to_clr_datetime(PyObject* obj, int64_t* word) {
    bool has_offset = false;
    int64_t offset = 0;
    if (!get_utc_offset(obj, &has_offset, &offset)) {
        return 0;
    }
    DateTimeArgBuilder builder;
    copy_py_datetime(obj, &builder);
    if (!has_offset) {
        return clock_ticks(builder, word);
    }
    // The offset is taken off the clock time, so 2024-01-01 01:00 at +02:00 becomes 2023-12-31
    // 23:00 with the UTC kind. Close to the first or last year this can leave the DateTime range,
    // which is reported as an overflow.
    builder.kind = kKindUtc;
    return builder.to_utc_ticks(offset, word) ? 1 : datetime_out_of_range();
}

int fn_conv_py_time_to_clr_datetime(PyObject* obj, int64_t* word) {
    bool has_offset = false;
    int64_t offset = 0;
    if (!get_utc_offset(obj, &has_offset, &offset)) {
        return 0;
    }
    DateTimeArgBuilder builder;
    copy_py_time(obj, &builder);
    if (!has_offset) {
        return clock_ticks(builder, word);
    }
    builder.kind = kKindUtc;
    // The result is a time of day without a date to run out of, so there is no failure to test:
    // 01:00 at +02:00 is 23:00 in UTC.
    builder.to_time_ticks(offset, word);
    return 1;
}

int fn_conv_py_datetime_to_clr_datetime(PyObject* obj, int64_t* word) {
    if (!import_datetime_api()) {
        return 0;
    }
    // datetime must be tested before date. Being its subclass, a datetime also passes PyDate_Check
    // and would lose its clock time and its timezone there.
    if (PyDateTime_Check(obj)) {
        return fn_conv_py_datetime_ex_to_clr_datetime(obj, word);
    }
    if (PyDate_Check(obj)) {
        return fn_conv_py_date_to_clr_datetime(obj, word);
    }
    if (PyTime_Check(obj)) {
        return fn_conv_py_time_to_clr_datetime(obj, word);
    }
    return cannot_build_datetime(obj);
}

// ---------------------------------------------------------------------------
// Python to DateTimeOffset

int fn_conv_py_date_to_clr_datetimeoffset(PyObject* obj, int64_t* record) {
    DateTimeArgBuilder builder;
    // A date has no tzinfo attribute, so get_utc_offset would fail on it. The kind and offset that
    // clock_and_offset_record gives a naive value are set directly instead.
    builder.kind = kKindLocal;
    copy_py_date(obj, &builder);
    int64_t word = 0;
    if (clock_ticks(builder, &word) == 0) {
        return 0;
    }
    record[0] = word;
    record[1] = 0;
    return 1;
}

int fn_conv_py_datetime_ex_to_clr_datetimeoffset(PyObject* obj, int64_t* record) {
    DateTimeArgBuilder builder;
    copy_py_datetime(obj, &builder);
    return clock_and_offset_record(obj, &builder, record);
}

int fn_conv_py_time_to_clr_datetimeoffset(PyObject* obj, int64_t* record) {
    DateTimeArgBuilder builder;
    copy_py_time(obj, &builder);
    return clock_and_offset_record(obj, &builder, record);
}

int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* obj, int64_t* record) {
    if (!import_datetime_api()) {
        return 0;
    }
    // The order matters as in the DateTime converter: a datetime taken for a date would be sent as
    // its midnight.
    if (PyDateTime_Check(obj)) {
        return fn_conv_py_datetime_ex_to_clr_datetimeoffset(obj, record);
    }
    if (PyDate_Check(obj)) {
        return fn_conv_py_date_to_clr_datetimeoffset(obj, record);
    }
    if (PyTime_Check(obj)) {
        return fn_conv_py_time_to_clr_datetimeoffset(obj, record);
    }
    return cannot_build_datetime(obj);
}

// ---------------------------------------------------------------------------
// Python to TimeSpan

int fn_conv_py_datetimedelta_to_clr_timespan_value(PyObject* obj, int64_t* ticks) {
    TimeSpanArgBuilder span;
    copy_py_datetimedelta(obj, &span);
    // A timedelta reaches 999999999 days, but 64-bit ticks end a little above 10675199 days, so a
    // valid Python value can fail here.
    if (!span.to_ticks(ticks)) {
        PyErr_SetString(PyExc_OverflowError, "value too large or too small for .Net TimeSpan");
        return 0;
    }
    return 1;
}

int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* obj, int64_t* ticks) {
    if (!import_datetime_api()) {
        return 0;
    }
    if (!PyDelta_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "can't build TimeSpan from '%s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    return fn_conv_py_datetimedelta_to_clr_timespan_value(obj, ticks);
}

// ---------------------------------------------------------------------------
// Managed to Python

PyObject* create_py_datetime_from_zone(const DateTimeArgBuilder& builder, PyObject* tzinfo) {
    PyObject* type = PyShImport_ImportType("datetime", PyWrpIdTypeName_DateTime);
    if (type == nullptr) {
        return nullptr;
    }
    // The class itself is called because PyDateTime_FromDateAndTime makes naive values only.
    // tzinfo is the eighth positional argument and stays owned by the caller.
    PyObject* result = PyObject_CallFunction(
        type, "iiiiiiiO", builder.year, builder.month, builder.day, builder.hour, builder.minute,
        builder.second, builder.microsecond, tzinfo);
    Py_DECREF(type);
    return result;
}

PyObject* create_py_datetime_from_tz_ticks(const DateTimeArgBuilder& builder, int64_t offset) {
    // The offset becomes a timedelta, then a timezone, then the tzinfo of the result: 72000000000
    // ticks are 7200 seconds, thus +02:00. The timezone class takes offsets strictly between -24
    // and 24 hours and raises ValueError for others.
    PyObject* delta = fn_conv_clr_timespan_to_py_datetimedelta(offset);
    if (delta == nullptr) {
        return nullptr;
    }
    PyObject* timezone = PyShImport_ImportType("datetime", PyWrpIdTypeName_TimeZone);
    PyObject* zone =
        timezone != nullptr ? PyObject_CallFunction(timezone, "(O)", delta) : nullptr;
    // Both references are dropped before zone is tested, so the failed import and the failed call
    // share one exit. timezone may be NULL here, delta not.
    Py_XDECREF(timezone);
    Py_DECREF(delta);
    if (zone == nullptr) {
        return nullptr;
    }
    PyObject* result = create_py_datetime_from_zone(builder, zone);
    Py_DECREF(zone);
    return result;
}

PyObject* fn_conv_clr_datetime_to_py_datetime(const int64_t* record) {
    if (!import_datetime_api()) {
        return nullptr;
    }
    const DateTimeArgBuilder builder(record[0]);
    // record[1] is not read for this kind or for UTC, so it needs a meaningful value only for the
    // local kinds.
    if (builder.kind == kKindUnspecified) {
        return PyDateTime_FromDateAndTime(builder.year, builder.month, builder.day, builder.hour,
                                          builder.minute, builder.second, builder.microsecond);
    }
    if (builder.kind == kKindUtc) {
        PyObject* utc = utc_zone();
        if (utc == nullptr) {
            return nullptr;
        }
        // The fields already are UTC clock time, so the zone is attached without moving them.
        PyObject* result = create_py_datetime_from_zone(builder, utc);
        Py_DECREF(utc);
        return result;
    }
    return create_py_datetime_from_tz_ticks(builder, record[1]);
}

PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const int64_t* record) {
    if (!import_datetime_api()) {
        return nullptr;
    }
    // The kind inside the word plays no part here: the result is aware even when the offset is 0.
    return create_py_datetime_from_tz_ticks(DateTimeArgBuilder(record[0]), record[1]);
}

PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks) {
    if (!import_datetime_api()) {
        return nullptr;
    }
    const TimeSpanArgBuilder span(ticks);
    // PyDelta_FromDSU normalizes the fields, so negative seconds or microseconds are accepted. For
    // -15 ticks, which are -1.5 microseconds, the result is a timedelta of -1 microsecond.
    return PyDelta_FromDSU(span.days, span.seconds, span.microseconds);
}

// ---------------------------------------------------------------------------
// Callback entries

int fn_read_py_vers_datetime(PyObject* obj, int64_t* words) {
    return PyShClbk_Guard(0, [&] {
        if (!import_datetime_api()) {
            return 0;
        }
        // Narrower than the O& converter, which also takes a date or time. An aware value is not
        // moved to UTC either: 01:00 at +02:00 gives the clock time 01:00 and the offset
        // 72000000000.
        if (!PyDateTime_Check(obj)) {
            return cannot_build_datetime(obj);
        }
        DateTimeArgBuilder builder;
        copy_py_datetime(obj, &builder);
        return read_clock_and_offset(obj, builder, words);
    });
}

int fn_read_py_vers_date(PyObject* obj, int64_t* word) {
    return PyShClbk_Guard(0, [&] {
        if (!import_datetime_api()) {
            return 0;
        }
        // A datetime passes this check as a subclass of date, and is then read as the midnight of
        // its day.
        if (!PyDate_Check(obj)) {
            return cannot_build_datetime(obj);
        }
        return fn_conv_py_date_to_clr_datetime(obj, word);
    });
}

int fn_read_py_vers_time(PyObject* obj, int64_t* words) {
    return PyShClbk_Guard(0, [&] {
        if (!import_datetime_api()) {
            return 0;
        }
        if (!PyTime_Check(obj)) {
            return cannot_build_datetime(obj);
        }
        DateTimeArgBuilder builder;
        copy_py_time(obj, &builder);
        return read_clock_and_offset(obj, builder, words);
    });
}

int fn_read_py_datetimedelta(PyObject* obj, int64_t* ticks) {
    // The O& converter is called whole, so the interface load and the type check happen inside the
    // guard as well.
    return PyShClbk_Guard(0, [&] { return fn_conv_py_datetimedelta_to_clr_timespan(obj, ticks); });
}

PyObject* fn_write_py_date_time(const int64_t* record) {
    // The result type is written out because nullptr alone does not name PyObject*.
    return PyShClbk_Guard<PyObject*>(nullptr,
                                     [&] { return fn_conv_clr_datetime_to_py_datetime(record); });
}

PyObject* fn_write_py_date_time_offset(const int64_t* record) {
    return PyShClbk_Guard<PyObject*>(
        nullptr, [&] { return fn_conv_clr_datetimeoffset_to_py_datetime(record); });
}

PyObject* fn_write_py_datetimedelta(int64_t ticks) {
    return PyShClbk_Guard<PyObject*>(
        nullptr, [&] { return fn_conv_clr_timespan_to_py_datetimedelta(ticks); });
}
