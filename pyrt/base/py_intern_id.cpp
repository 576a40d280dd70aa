/*
 * Holds the global name strings used by the wrappers and fills them from one table. Each row pairs
 * the address of a global with its text, and a single loop interns the text and stores the result
 * through that address. Until the loop has run the globals are null, so it must come before any
 * code that passes one of them to the C API. Equal interned strings are the same object, which
 * lets dictionary lookups with them succeed on a pointer comparison.
 */
#include "base/py_intern_id.h"

// A new identifier needs its extern declaration in the header, a definition here and a row in the
// table below; without the row it would stay null.
PyObject* PyWrpIdStr_Empty = nullptr;
PyObject* PyWrpIdRawIo_Write = nullptr;
PyObject* PyWrpIdRawIo_ReadInto = nullptr;
PyObject* PyWrpIdRawIo_Seek = nullptr;
PyObject* PyWrpIdRawIo_Flush = nullptr;
PyObject* PyWrpIdRawIo_Close = nullptr;
PyObject* PyWrpIdRawIo_Closed = nullptr;
PyObject* PyWrpIdRawIo_Readable = nullptr;
PyObject* PyWrpIdRawIo_Writable = nullptr;
PyObject* PyWrpIdRawIo_Seekable = nullptr;
PyObject* PyWrpIdRawIo_Tell = nullptr;
PyObject* PyWrpIdMarkattr_KorvexClrHost = nullptr;
PyObject* PyWrpIdMarkattr_KorvexClrCastableObj = nullptr;
PyObject* PyWrpIdMarkattr_ExternalAncestor = nullptr;
PyObject* PyWrpIdMarkattr_AdditionalInterfaces = nullptr;
PyObject* PyWrpIdMarkattr_ImplicitInterfaces = nullptr;
// The type names are bare, without their module: PyShImport_ImportType takes the module separately
// as a C string. "datetime" below is therefore the class, not the module of the same name.
PyObject* PyWrpIdTypeName_IntEnum = nullptr;
PyObject* PyWrpIdTypeName_Enum = nullptr;
PyObject* PyWrpIdTypeName_Uuid = nullptr;
PyObject* PyWrpIdTypeName_Decimal = nullptr;
PyObject* PyWrpIdTypeName_DecimalTuple = nullptr;
PyObject* PyWrpIdTypeName_RawIOBase = nullptr;
PyObject* PyWrpIdTypeName_BufferedIOBase = nullptr;
PyObject* PyWrpIdTypeName_BufferStream = nullptr;
PyObject* PyWrpIdTypeName_DateTime = nullptr;
PyObject* PyWrpIdTypeName_TimeZone = nullptr;
PyObject* PyWrpIdUuid_BytesLe = nullptr;
PyObject* PyWrpIdDecimal_Exponent = nullptr;
PyObject* PyWrpIdDecimal_Sign = nullptr;
PyObject* PyWrpIdDecimal_Digits = nullptr;
PyObject* PyWrpIdDecimal_AsTuple = nullptr;
PyObject* PyWrpIdDateTime_Tzinfo = nullptr;
PyObject* PyWrpIdDateTime_UtcOffset = nullptr;
PyObject* PyWrpIdDateTime_Utc = nullptr;
PyObject* PyWrpIdList_Extend = nullptr;
PyObject* PyWrpIdList_Pop = nullptr;
PyObject* PyWrpIdList_Clear = nullptr;
PyObject* PyWrpIdList_Remove = nullptr;
PyObject* PyWrpIdList_Index = nullptr;
PyObject* PyWrpIdTraceBack_FormatException = nullptr;
PyObject* PyWrpIdTraceBack_FormatExceptionOnly = nullptr;
// The text does not follow from the global's name: it is "FormatCallbackException", unlike the
// snake-case names of the two before it.
PyObject* PyWrpIdTraceBack_FormatExceptionWarning = nullptr;
PyObject* PyWrpIdTraceBack_Unknown = nullptr;
PyObject* PyWrpIdType_Qualname = nullptr;
PyObject* PyWrpIdWeakref_Finalize = nullptr;
// These two are the names PyShImport_ImportRefModule looks up on an imported module, so they must
// be filled before the first versioned import.
PyObject* PyWrpIdOwn_Version = nullptr;
PyObject* PyWrpIdOwn_BackwardCompatibilityThreshold = nullptr;
PyObject* PyWrpIdCastMeth_TypeOf = nullptr;
PyObject* PyWrpIdCastMeth_AsUniEnum = nullptr;

namespace {

// A row stores the address of the global rather than its value, so the table can be const while
// the loop still writes to the globals.
struct InternedId {
    PyObject** slot;
    const char* text;
};

// In interning order.
const InternedId k_identifiers[] = {
    {&PyWrpIdStr_Empty, ""},
    {&PyWrpIdRawIo_Write, "write"},
    {&PyWrpIdRawIo_ReadInto, "readinto"},
    {&PyWrpIdRawIo_Seek, "seek"},
    {&PyWrpIdRawIo_Flush, "flush"},
    {&PyWrpIdRawIo_Close, "close"},
    {&PyWrpIdRawIo_Closed, "closed"},
    {&PyWrpIdRawIo_Readable, "readable"},
    {&PyWrpIdRawIo_Writable, "writable"},
    {&PyWrpIdRawIo_Seekable, "seekable"},
    {&PyWrpIdRawIo_Tell, "tell"},
    {&PyWrpIdMarkattr_KorvexClrHost, "_korvex_clr_host"},
    {&PyWrpIdMarkattr_KorvexClrCastableObj, "_korvex_clr_castable_obj"},
    {&PyWrpIdMarkattr_ExternalAncestor, "_external_ancestor"},
    {&PyWrpIdMarkattr_AdditionalInterfaces, "_additional_interfaces"},
    {&PyWrpIdMarkattr_ImplicitInterfaces, "_implicit_interfaces"},
    {&PyWrpIdTypeName_IntEnum, "IntEnum"},
    {&PyWrpIdTypeName_Enum, "Enum"},
    {&PyWrpIdTypeName_Uuid, "UUID"},
    {&PyWrpIdTypeName_Decimal, "Decimal"},
    {&PyWrpIdTypeName_DecimalTuple, "DecimalTuple"},
    {&PyWrpIdTypeName_RawIOBase, "RawIOBase"},
    {&PyWrpIdTypeName_BufferedIOBase, "BufferedIOBase"},
    {&PyWrpIdTypeName_BufferStream, "BufferStream"},
    {&PyWrpIdTypeName_DateTime, "datetime"},
    {&PyWrpIdTypeName_TimeZone, "timezone"},
    {&PyWrpIdUuid_BytesLe, "bytes_le"},
    {&PyWrpIdDecimal_Exponent, "exponent"},
    {&PyWrpIdDecimal_Sign, "sign"},
    {&PyWrpIdDecimal_Digits, "digits"},
    {&PyWrpIdDecimal_AsTuple, "as_tuple"},
    {&PyWrpIdDateTime_Tzinfo, "tzinfo"},
    {&PyWrpIdDateTime_UtcOffset, "utcoffset"},
    {&PyWrpIdDateTime_Utc, "utc"},
    {&PyWrpIdList_Extend, "extend"},
    {&PyWrpIdList_Pop, "pop"},
    {&PyWrpIdList_Clear, "clear"},
    {&PyWrpIdList_Remove, "remove"},
    {&PyWrpIdList_Index, "index"},
    {&PyWrpIdTraceBack_FormatException, "format_exception"},
    {&PyWrpIdTraceBack_FormatExceptionOnly, "format_exception_only"},
    {&PyWrpIdTraceBack_FormatExceptionWarning, "FormatCallbackException"},
    {&PyWrpIdTraceBack_Unknown, "<unknown>"},
    {&PyWrpIdType_Qualname, "__qualname__"},
    {&PyWrpIdWeakref_Finalize, "finalize"},
    {&PyWrpIdOwn_Version, "VERSION"},
    {&PyWrpIdOwn_BackwardCompatibilityThreshold, "_BACKWARD_COMPATIBILITY_THRESHOLD"},
    {&PyWrpIdCastMeth_TypeOf, "_type_of"},
    {&PyWrpIdCastMeth_AsUniEnum, "_as_uni_enum"},
};
// Forces the count to be updated whenever a row is added or dropped. It cannot tell whether a row
// pairs the right global with the right text.
static_assert(sizeof(k_identifiers) / sizeof(k_identifiers[0]) == 49, "identifier count");

}  // namespace

// Works in table order and stops at the first failure: if the third text fails on a first start,
// two globals are set and the rest stay null. Each global owns the reference stored in it. A
// caller that gets -1 can run the whole function again.
int fn_intern_identifiers() {
    for (const InternedId& id : k_identifiers) {
        // The previous string stays alive: it is interned and may still be
        // held by objects built before a retried start.
        PyObject* text = PyUnicode_InternFromString(id.text);
        // Checked before the store, so a failure never replaces a string from an earlier run with
        // null.
        if (text == nullptr) {
            return -1;
        }
        *id.slot = text;
    }
    return 0;
}
