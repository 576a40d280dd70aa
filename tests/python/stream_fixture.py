"""Managed streams for the tests of `_StreamWrapper` and of the raw IO
callbacks: wrappers over managed memory streams made through the streams
control API (testbed/managed/core/streams_control.h), managed streams over Python
file objects, and a raw file over a bytearray with hooks for misbehaviour."""

import ctypes
import io

import korvex_testbed
from placeholder_testbed import ASSEMBLY, CONTROL, INTEROP, entry_point, wrap_ilist

READ, WRITE, SEEK = 1, 2, 4

DATA = b"ab\ncd\nefg\n\nhij"


class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_void_p)]


def _streams_library():
    return korvex_testbed.assembly_control(CONTROL, ASSEMBLY, "streams_control.h")


STREAMS = _streams_library()
_from_variant = entry_point("Korvex.Testbed.StreamFactory", "FromVariant", ctypes.c_void_p,
                            ctypes.POINTER(VariantArg))


def wrap(handle):
    """A `_StreamWrapper` owning a new handle of the managed stream `handle`
    (which is released)."""
    result = INTEROP._StreamWrapper._cast_to(wrap_ilist(handle))
    assert result.status == 1, result
    return result.value


def memory(data=DATA, abilities=READ | WRITE | SEEK):
    return wrap(STREAMS.tbs_memory_stream_new(data, len(data), abilities))


def managed_over(file_object):
    """A managed Stream handle over a Python file object (kind 2)."""
    handle = _from_variant(ctypes.byref(VariantArg(2, id(file_object))))
    assert handle, "no stream"
    return handle


class RawIo(io.RawIOBase):
    """A raw file over a bytearray, with hooks for misbehaviour."""

    def __init__(self, data=b"", readinto_result=None):
        self.data = bytearray(data)
        self.pos = 0
        self.kept = []
        self.readinto_result = readinto_result

    def readable(self):
        return True

    def writable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, buffer):
        if self.readinto_result is not None:
            self.kept.append(buffer)
            return self.readinto_result(buffer)
        view = memoryview(buffer)
        chunk = self.data[self.pos:self.pos + len(view)]
        view[:len(chunk)] = chunk
        view.release()
        self.pos += len(chunk)
        return len(chunk)

    def write(self, buffer):
        data = bytes(buffer)
        self.data[self.pos:self.pos + len(data)] = data
        self.pos += len(data)
        return len(data)

    def seek(self, offset, whence=0):
        self.pos = [0, self.pos, len(self.data)][whence] + offset
        return self.pos

    def tell(self):
        return self.pos
