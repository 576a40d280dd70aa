// Dates, times and time spans across the managed boundary: Python's
// datetime, date, time and timedelta to and from managed DateTime words,
// DateTimeOffset records and TimeSpan ticks.
//
// A DateTime word is signed 64-bit: ticks of 100 ns since 0001-01-01 in bits
// 0 to 61, the kind in bits 62 and 63 (0 unspecified, 1 UTC, 2 local, 3 read
// as local). A DateTime result record is two words: the DateTime word and
// the UTC offset in ticks, read for the local kinds only. A DateTimeOffset
// record is the clock time at its offset (a DateTime word) and the offset
// from UTC in ticks. A TimeSpan is signed 64-bit ticks.
#pragma once

#include <Python.h>

#include <cstdint>

class DateTimeArgBuilder;

// The datetime module's C interface (its PyDateTime_CAPI), taken from the
// capsule "datetime.datetime_CAPI" on first need and kept for the process
// (the module is never unloaded; each module's copy of the runtime keeps its
// own): no later conversion imports it again.
// NULL with the import's error set while it cannot be taken. <datetime.h>
// gives each unit its own PyDateTimeAPI: a unit whose own is still NULL sets
// it from this before it uses the interface.
void* PyShDateTime_Api();

// "O&" converters of generated wrappers: 1, or 0 with a Python error set.
// A datetime (naive: kind 0 as it stands; aware: kind 1, moved to UTC), a
// date (its midnight, kind 0) or a time (on 0001-01-01; aware: kind 1, the
// UTC time of day) to a DateTime word.
int fn_conv_py_datetime_to_clr_datetime(PyObject* obj, int64_t* word);
// A datetime, date or time to a DateTimeOffset record {clock time, offset}:
// naive values as local time (kind 2, offset 0), aware ones with kind 0 and
// their own offset.
int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* obj, int64_t* record);
// A timedelta to TimeSpan ticks.
int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* obj, int64_t* ticks);

// The steps of the converters above; obj must be of the named type.
int fn_conv_py_date_to_clr_datetime(PyObject* obj, int64_t* word);
int fn_conv_py_datetime_ex_to_clr_datetime(PyObject* obj, int64_t* word);
int fn_conv_py_time_to_clr_datetime(PyObject* obj, int64_t* word);
int fn_conv_py_date_to_clr_datetimeoffset(PyObject* obj, int64_t* record);
int fn_conv_py_datetime_ex_to_clr_datetimeoffset(PyObject* obj, int64_t* record);
int fn_conv_py_time_to_clr_datetimeoffset(PyObject* obj, int64_t* record);
int fn_conv_py_datetimedelta_to_clr_timespan_value(PyObject* obj, int64_t* ticks);

// The UTC offset of a datetime or time through its utcoffset(): false with
// a Python error set, else true with has_offset and (when set) the offset
// in ticks.
bool get_utc_offset(PyObject* obj, bool* has_offset, int64_t* offset);

// Result converters: a new reference, or NULL with a Python error set.
// From a DateTime result record {word, UTC offset}: kind 0 naive, kind 1 in
// timezone.utc, kinds 2 and 3 in a timezone of the record's offset.
PyObject* fn_conv_clr_datetime_to_py_datetime(const int64_t* record);
// From a DateTimeOffset record: the clock time in a timezone of its offset.
PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const int64_t* record);
// From TimeSpan ticks (below a microsecond dropped toward zero).
PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks);

// The builder's fields in an aware datetime of the timezone `tzinfo`, or
// of a timezone of `offset` ticks.
PyObject* create_py_datetime_from_zone(const DateTimeArgBuilder& builder, PyObject* tzinfo);
PyObject* create_py_datetime_from_tz_ticks(const DateTimeArgBuilder& builder, int64_t offset);

// Entries of the static callback tables (managed code reading and writing
// Python values). Read entries: a datetime or time gives 1 with its clock
// time (kind 0) in words[0], or 2 with its offset in words[1] as well; a
// date gives 1 with its midnight; a timedelta 1 with its ticks; 0 with a
// Python error set on failure. Write entries: as the result converters.
int fn_read_py_vers_datetime(PyObject* obj, int64_t* words);
int fn_read_py_vers_date(PyObject* obj, int64_t* word);
int fn_read_py_vers_time(PyObject* obj, int64_t* words);
int fn_read_py_datetimedelta(PyObject* obj, int64_t* ticks);
PyObject* fn_write_py_date_time(const int64_t* record);
PyObject* fn_write_py_date_time_offset(const int64_t* record);
PyObject* fn_write_py_datetimedelta(int64_t ticks);
