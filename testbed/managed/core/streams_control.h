/* Control API of the managed streams model (streams.cpp).
 *
 * Exported by each interop assembly with C linkage, like the collections
 * control API. A memory stream holds its bytes natively; its abilities are
 * chosen at creation. None of these functions calls Python.
 *
 * Managed code reaches Python file objects through the product's raw IO
 * callbacks: the binding class "Korvex.Testbed.StreamFactory" has the entry
 * point "FromVariant(VariantArg*)" that gives a managed Stream for a stream
 * argument (kind 0: a new handle of the same stream; kind 2: a new
 * "Korvex.Testbed.PyStream" over the Python object, which it holds until the
 * stream is closed). Every operation of "Korvex.Marlux.Interop.SiApiStream"
 * on a PyStream goes through the raw IO callbacks; call those entry points
 * with the interpreter lock held.
 *
 * A memory stream is at most 2^31 - 1 bytes long, as a managed MemoryStream
 * (seeking or setting the length past it raises ArgumentOutOfRangeException,
 * writing past it IOException); beyond 64 MiB it raises OutOfMemoryException
 * instead of allocating.
 */
#ifndef KORVEX_TESTBED_STREAMS_CONTROL_H
#define KORVEX_TESTBED_STREAMS_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TB_API __attribute__((visibility("default")))

#define TBS_READ 1
#define TBS_WRITE 2
#define TBS_SEEK 4

/* A new "System.IO.MemoryStream" (with TBS_SEEK) or
 * "Korvex.Testbed.ForwardStream" (without) holding a copy of the bytes,
 * positioned at 0; the caller owns the handle. */
TB_API void* tbs_memory_stream_new(const char* data, int64_t size, int abilities);
/* Size and position of a memory stream; -1 when the handle is none. */
TB_API int64_t tbs_stream_size(void* stream);
TB_API int64_t tbs_stream_position(void* stream);
/* Copies up to `size` bytes of its contents into `out`; the count copied. */
TB_API int64_t tbs_stream_copy(void* stream, char* out, int64_t size);
/* 1 once the managed stream was closed. */
TB_API int tbs_stream_is_closed(void* stream);

#ifdef __cplusplus
}
#endif
#endif
