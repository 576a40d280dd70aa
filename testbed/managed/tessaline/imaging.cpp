// The imaging namespace of the drawing interop assembly, where it does more
// than the generated stubs:
// - a metafile opened from a stream reads its picture (images.cpp); from a
//   Python file object it also keeps the file object (holding a reference)
//   as long as the managed metafile lives, and reads it again when its
//   header is read or a record is played, as a metafile that loads lazily
//   does;
// - a colour matrix made from rows keeps their 25 values (Matrix00 to
//   Matrix44), read through the product's item readers whether or not the
//   call is logged; a row that cannot be read ends the call with its error;
// - the installed codecs are two, listed anew (new objects) on every call;
// - the predefined image formats, frame dimensions and encoders have their
//   published Guids (one object per field), and those objects compare and
//   hash by Guid;
// - an encoder parameter knows the type of the values it was made with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core.hpp"

#include "generic_control.h"
#include "helper_types.hpp"
#include "pictures.hpp"
#include "stubs.hpp"

namespace {

// kType names the wrapper for Call and the binding table, kManaged the object that is made.
// kHeader is the type of the result of both header methods.
const char kType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_Metafile_BFDACD80";
const char kManaged[] = "System.Drawing.Imaging.Metafile";
const char kHeader[] = "System.Drawing.Imaging.MetafileHeader";
const char kCodecType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_ImageCod_0B12C88A";
const char kCodec[] = "System.Drawing.Imaging.ImageCodecInfo";

// Raw IO callbacks of the product (sub-table 9): read is entry 3.
using RawRead = int32_t (*)(void*, void*, int32_t);

RawRead raw_read() {
    void*** tables = tbm::callbacks().static_tables;
    // The numbers in the comment on RawRead count from one and the indexes from zero: sub-table 9
    // is [8] and entry 3 is [2]. Without tables the result is null, which read_some tests before
    // calling.
    return tables ? reinterpret_cast<RawRead>(tables[8][2]) : nullptr;
}

// Reads a few bytes of the metafile's file object, if it has one; false
// when the file failed, its Python error reported as managed code reports
// it (tbm::report_python_error).
bool read_some(void* self) {
    void* file = tbs::held_python(self);
    // Having no file object is not an error: a metafile that holds none reads nothing here and its
    // call goes on.
    if (!file) return true;
    char buffer[4];
    RawRead read = raw_read();
    if (!read) return false;
    // The bytes are thrown away; what counts is that the file object is read. A negative count
    // means failure, while 0, the end of the file, still passes. The error is reported only on
    // failure, as the right side of || is then evaluated.
    return read(file, buffer, sizeof buffer) >= 0 || tbm::report_python_error();
}

// A metafile of the named file.
void* ctor_000_Metafile(const void* a0) {
    tbm::Call call(kType, "ctor_000_Metafile", tbs::StrArg{a0});
    if (call.threw()) return nullptr;
    // Nothing is passed to hold_python on this path, in contrast to the stream constructor below.
    return tbimg::from_file(kManaged, a0);
}

void* ctor_001_Metafile(const void* a0) {
    tbm::Call call(kType, "ctor_001_Metafile", tbs::VarArg{a0});
    if (call.threw()) return nullptr;
    const auto* v = static_cast<const VariantArg*>(a0);
    void* self = tb_object_new(kManaged, 0);
    // The picture is read before the file object is held, so a failed read only has the new handle
    // to free and takes no hold on the Python object.
    if (!tbimg::read_picture(a0, self)) {
        tb_handle_free(self);
        return nullptr;
    }
    // Kind 2 marks an argument whose value is a Python object. For other kinds nothing is held,
    // and read_some later returns at once.
    if (v->kind == 2) tbs::hold_python(self, v->value);
    return self;
}

void* call_000_GetMetafileHeader(void* self) {
    tbm::Call call(kType, "call_000_GetMetafileHeader", self);
    // The order of the tests matters: the file is read last, so a call that threw or an object
    // that is not live does not move the file's position. A failed read ends the call with null.
    if (call.threw() || !tbm::require_live(self) || !read_some(self)) return nullptr;
    return tbs::result_object(kType, "GetMetafileHeader", kHeader);
}

// The header of the metafile in a stream, read whole.
void* call_001_GetMetafileHeader(const void* a0) {
    tbm::Call call(kType, "call_001_GetMetafileHeader", tbs::VarArg{a0});
    if (call.threw()) return nullptr;
    // read_picture needs an object to put the picture into, so one is made just for the reading
    // and freed whether or not it worked. The file object is not held, since nothing is left to
    // read later.
    void* picture = tb_object_new(kManaged, 0);
    const bool read = tbimg::read_picture(a0, picture);
    tb_handle_free(picture);
    // Asks for the result under the same name, without a call number, as the method on an object
    // does, so both forms share one entry.
    return read ? tbs::result_object(kType, "GetMetafileHeader", kHeader) : nullptr;
}

void call_000_PlayRecord(void* self, int32_t record_type, int32_t flags, int32_t size,
                         const void* data) {
    // The record's type, flags, size and data are passed to Call and not used further; no record
    // is drawn.
    tbm::Call call(kType, "call_000_PlayRecord", self, static_cast<int64_t>(record_type),
                   static_cast<int64_t>(flags), static_cast<int64_t>(size), tbs::BytesArg{data});
    if (call.threw() || !tbm::require_live(self)) return;
    // The result is ignored because nothing follows that could be skipped; read_some has reported
    // a Python error by then.
    read_some(self);
}

// The matrix has its own pair of names, wrapper and managed, used by the constructor below and its
// table.
const char kMatrixType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_ColorMat_42325840";
const char kMatrix[] = "System.Drawing.Imaging.ColorMatrix";

void* ctor_001_ColorMatrix(const void* a0) {
    tbm::Call call(kMatrixType, "ctor_001_ColorMatrix", tbs::ArrArg{"F25B175D", a0});
    if (call.threw()) return nullptr;
    std::vector<std::vector<double>> rows;
    // The rows are read into a local vector before the object is made, so a bad row returns null
    // with no handle to free.
    if (!tbs::read_float_rows(a0, &rows)) return nullptr;
    void* self = tb_object_new(kMatrix, 0);
    // Both loops stop at 5, so surplus rows and columns are ignored, and the index is a single
    // digit in each name. A short row leaves its missing properties unset.
    for (std::size_t i = 0; i < rows.size() && i < 5; ++i) {
        for (std::size_t j = 0; j < rows[i].size() && j < 5; ++j) {
            // Row first, then column: the value at rows[3][4] becomes Matrix34.
            const std::string name = "Matrix" + std::to_string(i) + std::to_string(j);
            tbs::put(self, name.c_str(), rows[i][j]);
        }
    }
    return self;
}

// Only the constructor from rows is bound here.
TB_BINDING_OVERRIDE(kMatrixType, {{"ctor_001_ColorMatrix", tbm::entry<&ctor_001_ColorMatrix>()}});

// A new array of two new codecs.
void* codec_list(const char* method) {
    // The caller's method name goes to Call, so the two getters stay distinct there although they
    // share this body.
    tbm::Call call(kCodecType, method);
    if (call.threw()) return nullptr;
    // The element type is given by the code that also ends kCodecType, so the two have to change
    // together.
    void* array = tbg_array_new("0B12C88A", 2);
    // The test of `array` is part of the loop condition: if no array could be made, no codec is
    // created and null is returned.
    for (int64_t i = 0; array && i < 2; ++i) {
        void* codec = tb_object_new(kCodec, 0);
        tbg_array_set_object(array, i, codec);
        // The local handle is released in each round, once the codec has been set in the array;
        // otherwise each call would leave two handles behind.
        tb_handle_free(codec);
    }
    return array;
}

// Decoders and encoders give lists of the same make-up; only the name passed to Call differs.
void* call_000_GetImageDecoders() { return codec_list("call_000_GetImageDecoders"); }
void* call_000_GetImageEncoders() { return codec_list("call_000_GetImageEncoders"); }

TB_BINDING_OVERRIDE(kCodecType, {
    {"call_000_GetImageDecoders", tbm::entry<&call_000_GetImageDecoders>()},
    {"call_000_GetImageEncoders", tbm::entry<&call_000_GetImageEncoders>()},
});

// The two GetMetafileHeader forms are told apart by number: 000 works on an object, 001 on a
// stream.
TB_BINDING_OVERRIDE(kType, {
    {"ctor_000_Metafile", tbm::entry<&ctor_000_Metafile>()},
    {"ctor_001_Metafile", tbm::entry<&ctor_001_Metafile>()},
    {"call_000_GetMetafileHeader", tbm::entry<&call_000_GetMetafileHeader>()},
    {"call_001_GetMetafileHeader", tbm::entry<&call_001_GetMetafileHeader>()},
    {"call_000_PlayRecord", tbm::entry<&call_000_PlayRecord>()},
});

// ---------------------------------------------------------------------------
// Objects named by a Guid

struct Published {
    // Serves two purposes: the name under which the getter is bound and the key of its static
    // object.
    const char* field;
    // The Guid as text; guid_bytes turns it into the 16 bytes stored on the object.
    const char* guid;
};

const char kFormatType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_ImageFor_880E0B3C";
const char kFormat[] = "System.Drawing.Imaging.ImageFormat";
// A table whose address is a template argument, which is why it is a named array with static
// storage. MemoryBmp and PNG use the constants of pictures.hpp, so the Png field carries the Guid
// save_file puts on its own temporary format.
const Published kFormats[] = {
    {"getsa_MemoryBmp", tbimg::kMemoryBmpFormat},
    {"getsa_Bmp", "b96b3cab-0728-11d3-9d7b-0000f81ef32e"},
    {"getsa_Emf", "b96b3cac-0728-11d3-9d7b-0000f81ef32e"},
    {"getsa_Wmf", "b96b3cad-0728-11d3-9d7b-0000f81ef32e"},
    {"getsa_Jpeg", "b96b3cae-0728-11d3-9d7b-0000f81ef32e"},
    {"getsa_Png", tbimg::kPngFormat},
    {"getsa_Gif", "b96b3cb0-0728-11d3-9d7b-0000f81ef32e"},
    {"getsa_Tiff", "b96b3cb1-0728-11d3-9d7b-0000f81ef32e"},
    {"getsa_Exif", "b96b3cb2-0728-11d3-9d7b-0000f81ef32e"},
    {"getsa_Icon", "b96b3cb5-0728-11d3-9d7b-0000f81ef32e"},
};

const char kDimensionType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_FrameDim_21CBBE05";
const char kDimension[] = "System.Drawing.Imaging.FrameDimension";
// A row added here needs no other edit: the number of getters follows from the size of the array.
const Published kDimensions[] = {
    {"getsa_Time", "6aedbd6d-3fb5-418a-83a6-7f45229dc872"},
    {"getsa_Resolution", "84236f7b-3bd3-428f-8dab-4ea1439ca315"},
    {"getsa_Page", "7462dc86-6180-4c7e-8e3f-ee7333a7a483"},
};

const char kEncoderType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_Encoder_204592F5";
const char kEncoder[] = "System.Drawing.Imaging.Encoder";
// The same layout as the two tables above, but for encoder categories. An object from here is what
// a caller can pass as the encoder of an EncoderParameter.
const Published kEncoders[] = {
    {"getsa_Compression", "e09d739d-ccd4-44ee-8eba-3fbf8be4fc58"},
    {"getsa_ColorDepth", "66087055-ad66-4c7c-9a18-38a2310b8337"},
    {"getsa_ScanMethod", "3a4e2661-3109-4e56-8536-42c156e7dcfa"},
    {"getsa_Version", "24d18c76-814a-41a4-bf53-1c219cccf797"},
    {"getsa_RenderMethod", "6d42c53a-229a-4825-8bb7-5c99e2b9a8b8"},
    {"getsa_Quality", "1d5be4b5-fa4a-452d-9cdd-5db35105e7eb"},
    {"getsa_Transformation", "8d0eb2d1-a58e-4ea8-aa14-108074b7b6f9"},
    {"getsa_LuminanceTable", "edb33bce-0266-4a77-b904-27216099e717"},
    {"getsa_ChrominanceTable", "f2e455dc-09b3-4316-8260-676ada32481c"},
    {"getsa_SaveFlag", "292266fc-ac40-47bf-8cfc-a85b89a655de"},
    {"getsa_ColorSpace", "ae7a62a0-ee2c-49d8-9d07-1ba8a927596e"},
    {"getsa_ImageItems", "63875e13-1f1d-45ab-9195-a29b6066a650"},
    {"getsa_SaveAsCmyk", "a219bbc9-0a9d-4005-a3ee-3a421b8bb06c"},
};

// The object of a published field: one for the life of the runtime,
// holding its Guid; a new handle on each read.
template <const char* Type, const char* Managed, const Published* Table, int Index>
void* published() {
    // The row is chosen at compile time, so each field has a function of its own that takes no
    // arguments. That is needed because the binding has no place to pass an index.
    const Published& entry = Table[Index];
    tbm::Call call(Type, entry.field);
    if (call.threw() && !tbs::despite_throw(Type, entry.field)) return nullptr;
    void* object = tbs::static_field(Type, entry.field, Managed);
    // The Guid is written only while the object has none, which is on the first successful read;
    // later reads find it and leave the object alone. A null object skips the step.
    if (object && tb_prop_kind(object, "Guid") == TB_VAL_ABSENT)
        tbs::put_record(object, "Guid", tbimg::guid_bytes(entry.guid).data(), 16);
    return object;
}

template <const char* Type, const char* Managed, const Published* Table, size_t... I>
std::vector<tbm::Method> published_fields(std::index_sequence<I...>) {
    return {{Table[I].field, tbm::entry<&published<Type, Managed, Table, static_cast<int>(I)>>()}...};
}

// These vectors have to be defined above the overrides that use them: objects at namespace scope
// in one source file are initialised in order of definition, and data() and size() must see the
// filled vector. Their static storage also keeps the pointers valid after start-up.
const std::vector<tbm::Method> kFormatFields = published_fields<kFormatType, kFormat, kFormats>(
    std::make_index_sequence<sizeof kFormats / sizeof kFormats[0]>());
const std::vector<tbm::Method> kDimensionFields = published_fields<kDimensionType, kDimension, kDimensions>(
    std::make_index_sequence<sizeof kDimensions / sizeof kDimensions[0]>());
const std::vector<tbm::Method> kEncoderFields = published_fields<kEncoderType, kEncoder, kEncoders>(
    std::make_index_sequence<sizeof kEncoders / sizeof kEncoders[0]>());

// The form with pointer and count is used because the rows are generated in a vector and not
// written out as a list.
TB_BINDING_OVERRIDE(kFormatType, kFormatFields.data(), kFormatFields.size());
TB_BINDING_OVERRIDE(kDimensionType, kDimensionFields.data(), kDimensionFields.size());
TB_BINDING_OVERRIDE(kEncoderType, kEncoderFields.data(), kEncoderFields.size());

// The key is the raw 16 bytes. The length is given to the string explicitly because a Guid may
// contain zero bytes, at which a plain C string would end. The buffer starts zeroed, so it has a
// defined value even if no Guid is copied in.
std::string guid_key(void* self) {
    char guid[16] = {};
    tbs::get_record(self, "Guid", guid, sizeof guid);
    return std::string(guid, sizeof guid);
}

// With this, a separately made object equals the published one when the Guids match, for instance
// an ImageFormat created for PNG and the Png field.
TB_EQUAL_BY_KEY(kFormat, &guid_key);
TB_EQUAL_BY_KEY(kDimension, &guid_key);
TB_EQUAL_BY_KEY(kEncoder, &guid_key);

// ---------------------------------------------------------------------------
// EncoderParameter: the type of its values (EncoderParameterValueType:
// Byte 1, ASCII 2, Short 3, Long 4, Rational 5, LongRange 6, Undefined 7,
// RationalRange 8) follows the form it is made with.

const char kParameterType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_EncoderP_91E140D8";
// The managed name for the objects made by `parameter`, which the constructors below share.
const char kParameter[] = "System.Drawing.Imaging.EncoderParameter";

// Stores the encoder and the type, the latter under two property names with the same number, so
// both have to be set together. The values themselves are not stored. The caller receives the new
// handle.
void* parameter(void* encoder, int64_t value_type) {
    void* self = tb_object_new(kParameter, 0);
    tbs::put_object(self, "Encoder", encoder);
    tbs::put(self, "Type", value_type);
    tbs::put(self, "ValueType", value_type);
    return self;
}

// True when the constructor should go on: either the call did not throw, or despite_throw lets
// this method make its object anyway. `method` must be the name given to Call.
bool started(const tbm::Call& call, const char* method) {
    return !call.threw() || tbs::despite_throw(kParameterType, method);
}

// The byte goes to Call; the object keeps just the encoder and type 1.
void* parameter_000(void* a0, uint8_t a1) {
    tbm::Call call(kParameterType, "ctor_000_EncoderParameter", a0, static_cast<int64_t>(a1));
    if (!started(call, "ctor_000_EncoderParameter")) return nullptr;
    return parameter(a0, 1);
}

// The flag selects the type: true gives 7 (Undefined), false gives 1 (Byte).
void* parameter_001(void* a0, uint8_t a1, bool a2) {
    tbm::Call call(kParameterType, "ctor_001_EncoderParameter", a0, static_cast<int64_t>(a1), a2);
    if (!started(call, "ctor_001_EncoderParameter")) return nullptr;
    return parameter(a0, a2 ? 7 : 1);
}

// A 16-bit value gives type 3 (Short).
void* parameter_002(void* a0, int16_t a1) {
    tbm::Call call(kParameterType, "ctor_002_EncoderParameter", a0, static_cast<int64_t>(a1));
    if (!started(call, "ctor_002_EncoderParameter")) return nullptr;
    return parameter(a0, 3);
}

// A single 64-bit value gives type 4 (Long); two of them make a range in parameter_005.
void* parameter_003(void* a0, int64_t a1) {
    tbm::Call call(kParameterType, "ctor_003_EncoderParameter", a0, static_cast<int64_t>(a1));
    if (!started(call, "ctor_003_EncoderParameter")) return nullptr;
    return parameter(a0, 4);
}

// Two 32-bit values are one fraction, numerator and denominator, hence type 5 (Rational).
void* parameter_004(void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kParameterType, "ctor_004_EncoderParameter", a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2));
    if (!started(call, "ctor_004_EncoderParameter")) return nullptr;
    return parameter(a0, 5);
}

// The same count of values as parameter_004, but 64-bit ones: these are the ends of a range, so
// the type is 6 (LongRange).
void* parameter_005(void* a0, int64_t a1, int64_t a2) {
    tbm::Call call(kParameterType, "ctor_005_EncoderParameter", a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2));
    if (!started(call, "ctor_005_EncoderParameter")) return nullptr;
    return parameter(a0, 6);
}

// Four 32-bit values are two fractions, the ends of a range, hence type 8 (RationalRange).
void* parameter_006(void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    tbm::Call call(kParameterType, "ctor_006_EncoderParameter", a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2), static_cast<int64_t>(a3), static_cast<int64_t>(a4));
    if (!started(call, "ctor_006_EncoderParameter")) return nullptr;
    return parameter(a0, 8);
}

// Text gives type 2 (ASCII).
void* parameter_007(void* a0, const void* a1) {
    tbm::Call call(kParameterType, "ctor_007_EncoderParameter", a0, tbs::StrArg{a1});
    if (!started(call, "ctor_007_EncoderParameter")) return nullptr;
    return parameter(a0, 2);
}

// A byte array has the same type as a single byte, 1; the type does not tell how many values there
// are.
void* parameter_008(void* a0, const void* a1) {
    tbm::Call call(kParameterType, "ctor_008_EncoderParameter", a0, tbs::BytesArg{a1});
    if (!started(call, "ctor_008_EncoderParameter")) return nullptr;
    return parameter(a0, 1);
}

// Chooses between 7 and 1 by the flag, as parameter_001 does for a single byte.
void* parameter_009(void* a0, const void* a1, bool a2) {
    tbm::Call call(kParameterType, "ctor_009_EncoderParameter", a0, tbs::BytesArg{a1}, a2);
    if (!started(call, "ctor_009_EncoderParameter")) return nullptr;
    return parameter(a0, a2 ? 7 : 1);
}

void* parameter_010(void* a0, const void* a1) {
    tbm::Call call(kParameterType, "ctor_010_EncoderParameter", a0, tbs::ArrArg{"A2718E40", a1});
    if (!started(call, "ctor_010_EncoderParameter")) return nullptr;
    // The array is read although its values are not kept, so that one that cannot be read fails
    // the constructor. This comes before the object is made, so there is nothing to free.
    if (!tbs::read_array("A2718E40", a1)) return nullptr;
    return parameter(a0, 3);
}

// The array form of parameter_003, with the same type 4.
void* parameter_011(void* a0, const void* a1) {
    tbm::Call call(kParameterType, "ctor_011_EncoderParameter", a0, tbs::ArrArg{"E7C32114", a1});
    if (!started(call, "ctor_011_EncoderParameter")) return nullptr;
    if (!tbs::read_array("E7C32114", a1)) return nullptr;
    return parameter(a0, 4);
}

void* parameter_012(void* a0, const void* a1, const void* a2) {
    tbm::Call call(kParameterType, "ctor_012_EncoderParameter", a0, tbs::ArrArg{"A4A29720", a1}, tbs::ArrArg{"A4A29720", a2});
    if (!started(call, "ctor_012_EncoderParameter")) return nullptr;
    // The arrays are read in the order of the arguments, and the first failure ends the call, so
    // a2 is not read when a1 fails.
    if (!tbs::read_array("A4A29720", a1)) return nullptr;
    if (!tbs::read_array("A4A29720", a2)) return nullptr;
    return parameter(a0, 5);
}

// The array form of parameter_005: one array for each end of the ranges, type 6.
void* parameter_013(void* a0, const void* a1, const void* a2) {
    tbm::Call call(kParameterType, "ctor_013_EncoderParameter", a0, tbs::ArrArg{"E7C32114", a1}, tbs::ArrArg{"E7C32114", a2});
    if (!started(call, "ctor_013_EncoderParameter")) return nullptr;
    if (!tbs::read_array("E7C32114", a1)) return nullptr;
    if (!tbs::read_array("E7C32114", a2)) return nullptr;
    return parameter(a0, 6);
}

// The array form of parameter_006, type 8. Four arrays are read one after another, and the object
// is made only when the last has been read.
void* parameter_014(void* a0, const void* a1, const void* a2, const void* a3, const void* a4) {
    tbm::Call call(kParameterType, "ctor_014_EncoderParameter", a0, tbs::ArrArg{"A4A29720", a1}, tbs::ArrArg{"A4A29720", a2}, tbs::ArrArg{"A4A29720", a3}, tbs::ArrArg{"A4A29720", a4});
    if (!started(call, "ctor_014_EncoderParameter")) return nullptr;
    if (!tbs::read_array("A4A29720", a1)) return nullptr;
    if (!tbs::read_array("A4A29720", a2)) return nullptr;
    if (!tbs::read_array("A4A29720", a3)) return nullptr;
    if (!tbs::read_array("A4A29720", a4)) return nullptr;
    return parameter(a0, 8);
}

// The form given the type keeps it as it came.
void* parameter_015(void* a0, int32_t a1, int32_t a2, int32_t a3) {
    tbm::Call call(kParameterType, "ctor_015_EncoderParameter", a0, static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3));
    if (!started(call, "ctor_015_EncoderParameter")) return nullptr;
    // Here the type comes from the caller and not from the form. With a1 3 and a2 4 the object has
    // type 4 and NumberOfValues 3; a3 is passed to Call and not stored.
    void* self = parameter(a0, a2);
    tbs::put(self, "NumberOfValues", static_cast<int64_t>(a1));
    return self;
}

// The functions have the prefix parameter_ and the bound names ctor_, but the numbers agree:
// parameter_012 is ctor_012_EncoderParameter. The number decides the type an object gets, so a
// mismatched row would give wrong types without an error.
TB_BINDING_OVERRIDE(kParameterType, {
    {"ctor_000_EncoderParameter", tbm::entry<&parameter_000>()},
    {"ctor_001_EncoderParameter", tbm::entry<&parameter_001>()},
    {"ctor_002_EncoderParameter", tbm::entry<&parameter_002>()},
    {"ctor_003_EncoderParameter", tbm::entry<&parameter_003>()},
    {"ctor_004_EncoderParameter", tbm::entry<&parameter_004>()},
    {"ctor_005_EncoderParameter", tbm::entry<&parameter_005>()},
    {"ctor_006_EncoderParameter", tbm::entry<&parameter_006>()},
    {"ctor_007_EncoderParameter", tbm::entry<&parameter_007>()},
    {"ctor_008_EncoderParameter", tbm::entry<&parameter_008>()},
    {"ctor_009_EncoderParameter", tbm::entry<&parameter_009>()},
    {"ctor_010_EncoderParameter", tbm::entry<&parameter_010>()},
    {"ctor_011_EncoderParameter", tbm::entry<&parameter_011>()},
    {"ctor_012_EncoderParameter", tbm::entry<&parameter_012>()},
    {"ctor_013_EncoderParameter", tbm::entry<&parameter_013>()},
    {"ctor_014_EncoderParameter", tbm::entry<&parameter_014>()},
    {"ctor_015_EncoderParameter", tbm::entry<&parameter_015>()},
});

}  // namespace
