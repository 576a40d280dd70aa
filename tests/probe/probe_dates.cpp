// Probe functions of the date, time and time-span conversions: the "O&"
// converters through the argument parser, the result converters from raw
// words, and the two builders' arithmetic on any field values.
#include "probe.h"

#include <cstdint>

#include "convert/datetime_arg_builder.h"
#include "convert/py_date_convert.h"
#include "convert/timespan_arg_builder.h"

namespace {

// datetime_word(obj) -> DateTime word
PyObject* probe_datetime_word(PyObject*, PyObject* args) {
    int64_t word = 0;
    // "O&" gives the converter the object and the address of word. A converter that fails returns
    // 0 with an exception set, which ends the parse.
    if (!PyArg_ParseTuple(args, "O&:datetime_word", fn_conv_py_datetime_to_clr_datetime, &word)) {
        return nullptr;
    }
    // The word is signed, so one with its top bit set appears in Python as a negative int.
    return PyLong_FromLongLong(word);
}

// datetimeoffset_record(obj) -> (clock word, offset ticks)
PyObject* probe_datetimeoffset_record(PyObject*, PyObject* args) {
    // One converter fills both words, so the array itself is passed as the single target of "O&".
    int64_t record[2] = {0, 0};
    if (!PyArg_ParseTuple(args, "O&:datetimeoffset_record",
                          fn_conv_py_datetime_to_clr_datetimeoffset, record)) {
        return nullptr;
    }
    return Py_BuildValue("(LL)", static_cast<long long>(record[0]),
                         static_cast<long long>(record[1]));
}

// timespan_ticks(obj) -> ticks
PyObject* probe_timespan_ticks(PyObject*, PyObject* args) {
    // A .NET tick is 100 nanoseconds: one microsecond is 10 ticks and one second is 10,000,000.
    int64_t ticks = 0;
    if (!PyArg_ParseTuple(args, "O&:timespan_ticks", fn_conv_py_datetimedelta_to_clr_timespan,
                          &ticks)) {
        return nullptr;
    }
    return PyLong_FromLongLong(ticks);
}

// datetime_result(word, offset), datetimeoffset_result(word, offset),
// timespan_result(ticks): the result converters.
PyObject* probe_datetime_result(PyObject*, PyObject* args) {
    // "L" takes the signed 64-bit range and raises OverflowError beyond it, so a word of 2^63 or
    // more must be given as its negative equivalent.
    long long record[2];
    if (!PyArg_ParseTuple(args, "LL:datetime_result", &record[0], &record[1])) {
        return nullptr;
    }
    // Copied because int64_t need not be the same type as long long, even where both have 64 bits;
    // a pointer to one may not stand in for the other.
    const int64_t words[2] = {record[0], record[1]};
    return fn_conv_clr_datetime_to_py_datetime(words);
}

// Takes the same two raw words as probe_datetime_result but sends them to the offset converter, so
// one pair can be tried through both.
PyObject* probe_datetimeoffset_result(PyObject*, PyObject* args) {
    long long record[2];
    if (!PyArg_ParseTuple(args, "LL:datetimeoffset_result", &record[0], &record[1])) {
        return nullptr;
    }
    const int64_t words[2] = {record[0], record[1]};
    return fn_conv_clr_datetimeoffset_to_py_datetime(words);
}

// The ticks go to the converter by value, without a range check here, so values that no timedelta
// can hold reach it as well.
PyObject* probe_timespan_result(PyObject*, PyObject* args) {
    long long ticks;
    if (!PyArg_ParseTuple(args, "L:timespan_result", &ticks)) {
        return nullptr;
    }
    return fn_conv_clr_timespan_to_py_datetimedelta(ticks);
}

// The builder of (kind, year, month, day, hour, minute, second, microsecond).
bool parse_fields(PyObject* fields, DateTimeArgBuilder* builder) {
    // The parser limits each field only to the C int range, so a month of 13 or a day of 0 gets
    // through to the builder's own arithmetic.
    return PyArg_ParseTuple(fields, "iiiiiiii", &builder->kind, &builder->year, &builder->month,
                            &builder->day, &builder->hour, &builder->minute, &builder->second,
                            &builder->microsecond) != 0;
}

// "O" adds its own reference, so the borrowed Py_True and Py_False can be passed as they are. The
// cast is needed because a variadic call does not convert int64_t to the long long that "L" reads.
PyObject* ok_and_ticks(bool ok, int64_t ticks) {
    return Py_BuildValue("(OL)", ok ? Py_True : Py_False, static_cast<long long>(ticks));
}

// datetime_builder_ticks(fields) -> (ok, ticks): to_ticks; the ticks are
// what it wrote (0 when nothing).
PyObject* probe_datetime_builder_ticks(PyObject*, PyObject* args) {
    DateTimeArgBuilder builder;
    if (!parse_fields(args, &builder)) {
        return nullptr;
    }
    int64_t ticks = 0;
    // A refusal by the builder is returned as False in the pair, not raised; only arguments that
    // do not parse raise an exception.
    const bool ok = builder.to_ticks(&ticks);
    return ok_and_ticks(ok, ticks);
}

// datetime_builder_utc_ticks(offset, *fields) -> (ok, ticks)
// datetime_builder_time_ticks(offset, *fields) -> ticks
bool parse_offset_and_fields(PyObject* args, long long* offset, DateTimeArgBuilder* builder) {
    // The offset comes first and is read as 64 bits, ahead of eight plain ints, so Python callers
    // pass nine flat arguments.
    return PyArg_ParseTuple(args, "Liiiiiiii", offset, &builder->kind, &builder->year,
                            &builder->month, &builder->day, &builder->hour, &builder->minute,
                            &builder->second, &builder->microsecond) != 0;
}

// Like the plain ticks probe, but the offset takes part in the conversion. The pair shows both the
// verdict and whatever was written to ticks.
PyObject* probe_datetime_builder_utc_ticks(PyObject*, PyObject* args) {
    DateTimeArgBuilder builder;
    long long offset;
    if (!parse_offset_and_fields(args, &offset, &builder)) {
        return nullptr;
    }
    int64_t ticks = 0;
    const bool ok = builder.to_utc_ticks(offset, &ticks);
    return ok_and_ticks(ok, ticks);
}

// Gives back a bare int instead of a pair, because no verdict is taken from to_time_ticks.
PyObject* probe_datetime_builder_time_ticks(PyObject*, PyObject* args) {
    DateTimeArgBuilder builder;
    long long offset;
    if (!parse_offset_and_fields(args, &offset, &builder)) {
        return nullptr;
    }
    int64_t ticks = 0;
    builder.to_time_ticks(offset, &ticks);
    return PyLong_FromLongLong(ticks);
}

// datetime_builder_fields(word) -> (kind, year, ..., microsecond, leap)
PyObject* probe_datetime_builder_fields(PyObject*, PyObject* args) {
    long long word;
    if (!PyArg_ParseTuple(args, "L:datetime_builder_fields", &word)) {
        return nullptr;
    }
    // Goes the other way from the ticks probes: the constructor splits a raw word into fields. The
    // word is not checked here first.
    const DateTimeArgBuilder b(word);
    return Py_BuildValue("(iiiiiiiiO)", b.kind, b.year, b.month, b.day, b.hour, b.minute,
                         b.second, b.microsecond, b.is_leap_year() ? Py_True : Py_False);
}

// timespan_builder_ticks(days, seconds, microseconds) -> (ok, ticks)
PyObject* probe_timespan_builder_ticks(PyObject*, PyObject* args) {
    // The three parts are passed on as given, without being normalized, so 90000 seconds with 0
    // days is a valid input to the probe.
    TimeSpanArgBuilder span;
    if (!PyArg_ParseTuple(args, "iii:timespan_builder_ticks", &span.days, &span.seconds,
                          &span.microseconds)) {
        return nullptr;
    }
    // Zero is what Python sees if the builder refuses without writing.
    int64_t ticks = 0;
    const bool ok = span.to_ticks(&ticks);
    return ok_and_ticks(ok, ticks);
}

// timespan_builder_fields(ticks) -> (days, seconds, microseconds)
PyObject* probe_timespan_builder_fields(PyObject*, PyObject* args) {
    long long ticks;
    if (!PyArg_ParseTuple(args, "L:timespan_builder_fields", &ticks)) {
        return nullptr;
    }
    // Splits ticks by the builder's constructor, so feeding the three parts to
    // timespan_builder_ticks allows a round-trip test.
    const TimeSpanArgBuilder span(ticks);
    return Py_BuildValue("(iii)", span.days, span.seconds, span.microseconds);
}

// Python sees these names without the probe_ prefix. Every function parses a tuple, even those
// with one argument, hence METH_VARARGS throughout.
PyMethodDef probe_functions[] = {
    {"datetime_word", probe_datetime_word, METH_VARARGS, nullptr},
    {"datetimeoffset_record", probe_datetimeoffset_record, METH_VARARGS, nullptr},
    {"timespan_ticks", probe_timespan_ticks, METH_VARARGS, nullptr},
    {"datetime_result", probe_datetime_result, METH_VARARGS, nullptr},
    {"datetimeoffset_result", probe_datetimeoffset_result, METH_VARARGS, nullptr},
    {"timespan_result", probe_timespan_result, METH_VARARGS, nullptr},
    {"datetime_builder_ticks", probe_datetime_builder_ticks, METH_VARARGS, nullptr},
    {"datetime_builder_utc_ticks", probe_datetime_builder_utc_ticks, METH_VARARGS, nullptr},
    {"datetime_builder_time_ticks", probe_datetime_builder_time_ticks, METH_VARARGS, nullptr},
    {"datetime_builder_fields", probe_datetime_builder_fields, METH_VARARGS, nullptr},
    {"timespan_builder_ticks", probe_timespan_builder_ticks, METH_VARARGS, nullptr},
    {"timespan_builder_fields", probe_timespan_builder_fields, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Adds the functions to an existing module, and returns -1 with an exception set if that fails.
int probe_register_dates(PyObject* module) {
    return PyModule_AddFunctions(module, probe_functions);
}
