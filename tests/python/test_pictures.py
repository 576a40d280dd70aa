"""Pictures through public calls: a bitmap keeps its pixels, is saved to a
stream or a file and opened again from it by every member that takes a
stream; the stream is read through the raw IO callbacks whatever its reads
look like, and a stream that fails gives the caller its error (collected by
managed code) and leaves nothing behind."""

import gc
import io
import os
import random
import struct
import sys
import tempfile
import unittest
import zlib

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree

ctl = korvex_testbed.control()
im = t.imaging

RED = t.Color.from_argb(255, 200, 10, 20)
HALF = t.Color.from_argb(128, 1, 2, 3)


def painted(width, height):
    """A bitmap with two pixels set."""
    bitmap = t.Bitmap(width, height)
    bitmap.set_pixel(0, 0, RED)
    bitmap.set_pixel(width - 1, height - 1, HALF)
    return bitmap


def saved(image):
    """The picture as saved to a stream, uncompressed (a format that the
    stand-ins keep in their own encoding)."""
    stream = io.BytesIO()
    image.save(stream, im.ImageFormat.bmp)
    return stream.getvalue()


def png_of(image):
    stream = io.BytesIO()
    image.save(stream, im.ImageFormat.png)
    return stream.getvalue()


def png_claiming(png, width, height):
    """The PNG file with its header chunk claiming another size (its CRC
    made right)."""
    header = b"IHDR" + struct.pack(">II", width, height) + png[24:29]
    return png[:12] + header + struct.pack(">I", zlib.crc32(header)) + png[33:]


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, body, crc_flip=0, length=None):
    """A PNG chunk: its length (the body's unless given), type, body and CRC
    (with the bits of `crc_flip` flipped)."""
    crc = (zlib.crc32(kind + body) ^ crc_flip) & 0xFFFFFFFF
    length = len(body) if length is None else length
    return struct.pack(">I", length) + kind + body + struct.pack(">I", crc)


def png_header(width, height, depth=8, colour=6, interlace=0, extra=b""):
    body = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return chunk(b"IHDR", body + extra)


def png_data(rows, filter_=0, channels=4, width=3):
    """An IDAT chunk of `rows` rows of black pixels, each after its filter byte."""
    return chunk(b"IDAT", zlib.compress((bytes([filter_]) + bytes(channels * width)) * rows))


PNG_END = chunk(b"IEND", b"")


def pixels(image, *points):
    return [image.get_pixel(x, y).to_argb() for x, y in points]


class ChunkedFile(io.RawIOBase):
    """A readable file object answering at most `piece` bytes a read, which
    keeps every buffer it was lent."""

    def __init__(self, data, piece):
        io.RawIOBase.__init__(self)
        self.data, self.piece, self.lent, self.reads = data, piece, [], 0

    def readable(self):
        return True

    def readinto(self, buffer):
        self.reads += 1
        self.lent.append(buffer)
        view = memoryview(buffer)
        count = min(self.piece, len(view), len(self.data))
        view[:count] = self.data[:count]
        view.release()
        self.data = self.data[count:]
        return count


class FailingFile(io.RawIOBase):
    def __init__(self, data, after):
        io.RawIOBase.__init__(self)
        self.data, self.after = data, after

    def readable(self):
        return True

    def readinto(self, buffer):
        if self.after == 0:
            raise KeyError("the disk is gone")
        self.after -= 1
        view = memoryview(buffer)
        count = min(len(view), len(self.data))
        view[:count] = self.data[:count]
        view.release()
        self.data = self.data[count:]
        return count


class PixelTest(LeakFree):
    def test_pixels_are_kept(self):
        bitmap = painted(3, 2)
        self.assertEqual(pixels(bitmap, (0, 0), (2, 1), (1, 0)),
                         [RED.to_argb(), HALF.to_argb(), 0])
        self.assertEqual((bitmap.width, bitmap.height), (3, 2))
        self.assertEqual((bitmap.size.width, bitmap.size.height), (3, 2))
        copy = t.Bitmap(bitmap)
        bitmap.set_pixel(0, 0, HALF)
        self.assertEqual(pixels(copy, (0, 0)), [RED.to_argb()])

    def test_a_picture_made_from_another_keeps_its_own_pixels(self):
        # Each copy is made before the first pixel is set in the original
        # (a new bitmap has no pixels of its own yet) and after it; writes
        # on either side never reach the other.
        copies = [("Bitmap", t.Bitmap), ("Bitmap sized", lambda b: t.Bitmap(b, 3, 2)),
                  ("Bitmap of a Size", lambda b: t.Bitmap(b, t.Size(3, 2))),
                  ("clone", lambda b: t.Bitmap(b.clone())),
                  ("clone of a rectangle", lambda b: b.clone(t.Rectangle(0, 0, 3, 2), 0)),
                  ("icon", lambda b: t.Icon(io.BytesIO(saved(b))).to_bitmap())]
        for name, copy_of in copies:
            for painted_first in (False, True):
                with self.subTest(name, painted_first=painted_first):
                    original = painted(3, 2) if painted_first else t.Bitmap(3, 2)
                    copy = copy_of(original)
                    original.set_pixel(1, 0, HALF)
                    copy.set_pixel(1, 1, RED)
                    first = RED.to_argb() if painted_first else 0
                    self.assertEqual(pixels(copy, (0, 0), (1, 0), (1, 1)), [first, 0, RED.to_argb()])
                    self.assertEqual(pixels(original, (0, 0), (1, 0), (1, 1)),
                                     [first, HALF.to_argb(), 0])

    def test_a_bitmap_larger_than_a_picture_holds_is_refused(self):
        # A picture holds 16 Mi pixels; the library refuses to make a bigger
        # bitmap, whichever constructor is asked.
        small = painted(2, 2)
        for make in (lambda: t.Bitmap(100000, 100000), lambda: t.Bitmap(4096, 4097),
                     lambda: t.Bitmap(100000, 100000, im.PixelFormat.FORMAT_32BPP_ARGB),
                     lambda: t.Bitmap(small, 100000, 100000),
                     lambda: t.Bitmap(small, t.Size(4097, 4096))):
            with self.subTest(), self.assertRaises(RuntimeError) as caught:
                make()
            self.assertEqual(str(caught.exception),
                             "Proxy error(System.ArgumentException): Parameter is not valid.")
        del caught
        largest = t.Bitmap(4096, 4096)
        self.assertEqual(pixels(largest, (4095, 4095), (0, 0)), [0, 0])

    def test_pixels_outside_are_refused(self):
        bitmap = t.Bitmap(2, 2)
        for x, y in ((2, 0), (0, 2), (-1, 0)):
            with self.subTest(x=x, y=y), self.assertRaisesRegex(
                    RuntimeError, "ArgumentOutOfRangeException"):
                bitmap.get_pixel(x, y)


class RoundTripTest(LeakFree):
    def test_every_stream_member_opens_a_saved_bitmap(self):
        data = saved(painted(4, 3))
        opens = [("Bitmap", lambda s: t.Bitmap(s)),
                 ("Bitmap use_icm", lambda s: t.Bitmap(s, True)),
                 ("Image.from_stream", lambda s: t.Bitmap(t.Image.from_stream(s))),
                 ("Image.from_stream 2", lambda s: t.Bitmap(t.Image.from_stream(s, False))),
                 ("Image.from_stream 3",
                  lambda s: t.Bitmap(t.Image.from_stream(s, False, True))),
                 ("Icon", lambda s: t.Icon(s).to_bitmap()),
                 ("Icon size", lambda s: t.Icon(s, 4, 3).to_bitmap()),
                 ("Icon Size", lambda s: t.Icon(s, t.Size(4, 3)).to_bitmap()),
                 ("Metafile", lambda s: t.Bitmap(im.Metafile(s)))]
        for name, open_ in opens:
            with self.subTest(name):
                image = open_(io.BytesIO(data))
                self.assertEqual((image.width, image.height), (4, 3))
                self.assertEqual(pixels(image, (0, 0), (3, 2), (1, 1)),
                                 [RED.to_argb(), HALF.to_argb(), 0])
        self.assertIs(type(im.Metafile.get_metafile_header(io.BytesIO(data))),
                      im.MetafileHeader)

    def test_saved_to_a_file_and_through_every_saver(self):
        bitmap = painted(2, 2)
        folder = tempfile.mkdtemp()
        path = os.path.join(folder, "picture.tbim")
        try:
            with open(path, "wb") as out:
                bitmap.save(out, im.ImageFormat.bmp)
            with open(path, "rb") as source:
                again = t.Bitmap(source)
        finally:
            os.remove(path)
            os.rmdir(folder)
        self.assertEqual(pixels(again, (0, 0), (1, 1)), [RED.to_argb(), HALF.to_argb()])
        codec = im.ImageCodecInfo.get_image_encoders()[0]
        savers = [lambda s: bitmap.save(s, codec, im.EncoderParameters(1)),
                  lambda s: t.Icon(io.BytesIO(saved(bitmap))).save(s)]
        for save in savers:
            stream = io.BytesIO()
            save(stream)
            self.assertEqual(stream.getvalue(), saved(bitmap))

    def test_short_reads_and_large_streams_are_read_whole(self):
        big = t.Bitmap(600, 500)  # 1.2 MB of pixels
        big.set_pixel(599, 499, RED)
        data = saved(big)
        self.assertGreater(len(data), 1 << 20)
        for piece in (7, 65536, len(data)):
            with self.subTest(piece=piece):
                source = ChunkedFile(data if piece != 7 else saved(painted(5, 5)), piece)
                image = t.Bitmap(source)
                self.assertEqual(source.data, b"")
                if piece == 7:
                    self.assertEqual(pixels(image, (4, 4)), [HALF.to_argb()])
                    self.assertGreater(source.reads, 10)
                else:
                    self.assertEqual((image.width, image.height), (600, 500))
                    self.assertEqual(pixels(image, (599, 499), (0, 0)), [RED.to_argb(), 0])

    def test_a_lent_buffer_is_unusable_after_its_read(self):
        source = ChunkedFile(saved(painted(1, 1)), 8)
        t.Bitmap(source)
        for lent in source.lent:
            with self.assertRaises(BufferError):
                memoryview(lent)

    def test_a_failing_stream_gives_its_error_and_leaves_nothing(self):
        data = saved(painted(2, 2))
        opens = [lambda s: t.Bitmap(s), lambda s: t.Image.from_stream(s),
                 lambda s: t.Icon(s), lambda s: im.Metafile(s)]
        for after in (0, 1):  # in the header, in the pixels
            for open_ in opens:
                with self.subTest(after=after):
                    source = FailingFile(data, after)
                    before = sys.getrefcount(source)
                    with korvex_testbed.raises_callback_error(self, KeyError,
                                                              "'the disk is gone'"):
                        open_(source)
                    gc.collect()
                    self.assertEqual(sys.getrefcount(source), before)

    def test_what_is_no_picture_is_refused(self):
        png = png_of(painted(3, 2))
        # PNG bytes 29 to 32 are the header chunk's CRC; the file ends with
        # the end chunk's.
        damaged = [png[:32] + bytes([png[32] ^ 1]) + png[33:], png[:-1] + bytes([png[-1] ^ 0x80]),
                   png_claiming(png, 30000, 30000), png_claiming(png, 4000, 4000),
                   korvex_testbed.picture(1, 1)[:4] + struct.pack("<2i", 1 << 15, 1 << 15)
                   + korvex_testbed.picture(1, 1)[12:]]
        for data in [b"", b"TBIM", b"GIF89a" + bytes(20), korvex_testbed.picture(2, 2)[:-1]] + damaged:
            with self.subTest(data=data[:8]), self.assertRaisesRegex(
                    RuntimeError, r"ArgumentException\): Parameter is not valid\."):
                t.Bitmap(io.BytesIO(data))
        with self.assertRaisesRegex(RuntimeError, "ArgumentNullException"):
            t.Image.from_stream(None)

    def test_what_the_png_reader_refuses(self):
        # Pictures of 3 x 2 pixels, built chunk by chunk: each row breaks one
        # rule of the format, and the first is the well-formed picture.
        header, data, text = png_header(3, 2), png_data(2), chunk(b"tEXt", b"Title\0a picture")
        rows = [("well formed", [header, text, data, PNG_END]),
                ("a second header", [header, header, data, PNG_END]),
                ("a chunk before the header", [text, header, data, PNG_END]),
                ("no header", [data, PNG_END]),
                ("no end", [header, data]),
                ("the data's CRC", [header, chunk(b"IDAT", data[8:-4], crc_flip=1 << 31), PNG_END]),
                ("an ancillary chunk's CRC",
                 [header, chunk(b"tEXt", b"a", crc_flip=1), data, PNG_END]),
                ("a length beyond the file", [header, data, chunk(b"IEND", b"", length=0x7FFFFFF0)]),
                ("a header of 14 bytes", [png_header(3, 2, extra=b"\0"), data, PNG_END]),
                ("16-bit samples", [png_header(3, 2, depth=16), data, PNG_END]),
                ("a palette", [png_header(3, 2, colour=3), png_data(2, channels=1), PNG_END]),
                ("interlaced", [png_header(3, 2, interlace=1), data, PNG_END]),
                ("no width", [png_header(0, 2), data, PNG_END]),
                ("a negative height", [png_header(3, 1 << 31), data, PNG_END]),
                ("sizes whose bytes overflow 64 bits",
                 [png_header(2147483647, 2147483647), data, PNG_END]),
                ("data that does not inflate",
                 [header, chunk(b"IDAT", b"not deflate data"), PNG_END]),
                ("rows short of the header", [png_header(3, 3), data, PNG_END]),
                ("rows beyond the header", [png_header(3, 1), data, PNG_END]),
                ("an unknown row filter", [header, png_data(2, filter_=5), PNG_END])]
        for name, chunks in rows:
            with self.subTest(name):
                read = lambda: t.Bitmap(io.BytesIO(PNG_SIGNATURE + b"".join(chunks)))
                if name == "well formed":
                    self.assertEqual(pixels(read(), (2, 1)), [0])
                    continue
                with self.assertRaises(RuntimeError) as caught:
                    read()
                self.assertEqual(str(caught.exception),
                                 "Proxy error(System.ArgumentException): Parameter is not valid.")
        # The stand-ins' own format, with sizes whose bytes overflow 64 bits.
        with self.assertRaisesRegex(RuntimeError, r"ArgumentException\): Parameter is not valid\."):
            t.Bitmap(io.BytesIO(b"TBIM" + struct.pack("<3i", 2147483647, 2147483647, 0) + bytes(4)))
        # A whole picture of more pixels than a picture holds, its data all
        # there: the library runs out of memory.
        whole = [png_header(4097, 4096, colour=0), png_data(4096, channels=1, width=4097), PNG_END]
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(System.OutOfMemoryException\)"):
            t.Bitmap(io.BytesIO(PNG_SIGNATURE + b"".join(whole)))
        del caught



class DamagedPictureTest(LeakFree):
    """Saved pictures with a few bytes changed (a fixed seed, a fixed count
    of copies): every reader reads each copy or refuses it with the
    decoder's ArgumentException, at once; none hangs or crashes."""

    COPIES = 400

    def test_damaged_copies_are_read_or_refused(self):
        sources = {"png": png_of(painted(5, 4)), "tbim": saved(painted(5, 4))}
        path = korvex_testbed.picture_file("damaged.bin")
        readers = [("Bitmap", lambda data: t.Bitmap(io.BytesIO(data))),
                   ("Image.from_stream", lambda data: t.Image.from_stream(io.BytesIO(data))),
                   ("Icon", lambda data: t.Icon(io.BytesIO(data))),
                   ("Bitmap of a file", lambda data: t.Bitmap(write(path, data)))]
        generator = random.Random(7)
        outcomes = set()
        for kind, source in sorted(sources.items()):
            for copy in range(self.COPIES):
                data = bytearray(source)
                for _ in range(generator.randint(1, 4)):
                    data[generator.randrange(len(data))] = generator.randrange(256)
                name, read = readers[copy % len(readers)]
                with self.subTest(kind=kind, copy=copy, reader=name):
                    try:
                        image = read(bytes(data))
                    except RuntimeError as error:
                        self.assertEqual(str(error), "Proxy error(System.ArgumentException): "
                                                     "Parameter is not valid.")
                        outcomes.add((kind, "refused"))
                    else:
                        self.assertGreater(image.width * image.height, 0)
                        image.__exit__(None, None, None)
                        outcomes.add((kind, "read"))
        # Both ends were met: the damage reaches headers and pixels alike.
        self.assertEqual(outcomes, {(k, o) for k in sources for o in ("read", "refused")})


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


class StreamStateTest(korvex_testbed.StreamStateChecks, LeakFree):
    """The whole-stream members ask a Python stream what it can do through
    the raw IO callbacks before they read or write it, and refuse one that
    cannot do the work without reading or writing it."""

    def readers(self):
        """(what, the bytes it reads, a read of a stream, a check of what it made)"""
        size = lambda image: self.assertEqual((image.width, image.height), (2, 3))
        data = saved(painted(2, 3))
        return [("Bitmap", data, lambda s: t.Bitmap(s), size),
                ("Image.from_stream", data, t.Image.from_stream, size),
                ("Icon", data, lambda s: t.Icon(s), size),
                ("Metafile", data, lambda s: im.Metafile(s), size)]

    def writers(self):
        return [("Image.save", lambda s: painted(2, 2).save(s, im.ImageFormat.png), None),
                ("Icon.save", lambda s: t.Icon(io.BytesIO(saved(painted(2, 2)))).save(s), None)]

class IconSizeTest(LeakFree):
    """An icon's size arguments choose its size: the picture scaled to it."""

    def test_the_size_asked_for_is_the_icons(self):
        data = saved(painted(4, 2))
        path = korvex_testbed.picture_file("sized.tbim")
        with open(path, "wb") as f:
            f.write(data)
        original = t.Icon(io.BytesIO(data))
        makers = [("stream", lambda w, h: t.Icon(io.BytesIO(data), w, h)),
                  ("stream Size", lambda w, h: t.Icon(io.BytesIO(data), t.Size(w, h))),
                  ("file", lambda w, h: t.Icon(path, w, h)),
                  ("file Size", lambda w, h: t.Icon(path, t.Size(w, h))),
                  ("icon", lambda w, h: t.Icon(original, w, h)),
                  ("icon Size", lambda w, h: t.Icon(original, t.Size(w, h)))]
        # (size asked for, size got, its corner pixels: the picture's
        # first and last pixels at their scaled places)
        rows = [((8, 2), (8, 2), [RED, 0, 0, HALF]),
                ((2, 6), (2, 6), [RED, 0, 0, HALF]),
                ((4, 2), (4, 2), [RED, 0, 0, HALF]),
                ((0, 4), (4, 4), [RED, 0, 0, HALF]),  # below 1: the picture's own
                ((-1, 0), (4, 2), [RED, 0, 0, HALF])]
        for name, make in makers:
            for asked, size, corners in rows:
                with self.subTest(name, asked=asked):
                    icon = make(*asked)
                    self.assertEqual((icon.width, icon.height), size)
                    self.assertEqual((icon.size.width, icon.size.height), size)
                    w, h = size
                    self.assertEqual(pixels(icon.to_bitmap(), (0, 0), (w - 1, 0), (0, h - 1),
                                            (w - 1, h - 1)),
                                     [c if c == 0 else c.to_argb() for c in corners])
        for make in (lambda: t.Icon(None, 2, 2), lambda: t.Icon(None, t.Size(2, 2))):
            with self.assertRaises(RuntimeError) as caught:
                make()
            self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentNullException): "
                                                    "Value cannot be null. (Parameter 'original')")
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(System.OutOfMemoryException\)"):
            t.Icon(original, 1 << 15, 1 << 15)
        del caught


class FileTest(LeakFree):
    """The members that take a file name read the file: its picture, or the
    error of a missing or malformed file."""

    READERS = [("Bitmap", lambda f: t.Bitmap(f)), ("Bitmap use_icm", lambda f: t.Bitmap(f, True)),
               ("Image.from_file", t.Image.from_file),
               ("Image.from_file icm", lambda f: t.Image.from_file(f, False)),
               ("Metafile", lambda f: im.Metafile(f)), ("Icon", lambda f: t.Icon(f)),
               ("Icon sized", lambda f: t.Icon(f, 3, 2)),
               ("Icon of a Size", lambda f: t.Icon(f, t.Size(3, 2)))]

    def test_the_file_is_read(self):
        path = korvex_testbed.picture_file("p.tbim", 3, 2)
        missing = os.path.join(os.path.dirname(path), "missing.tbim")
        garbage = os.path.join(os.path.dirname(path), "garbage.tbim")
        with open(garbage, "wb") as f:
            f.write(b"not a picture")
        # (the file name, the error's text)
        rows = [(missing, "Proxy error(System.IO.FileNotFoundException): Could not find file '%s'."
                 % missing),
                (garbage, "Proxy error(System.ArgumentException): Parameter is not valid.")]
        for name, read in self.READERS:
            with self.subTest(name):
                image = read(path)
                self.assertEqual((image.width, image.height), (3, 2))
            for file_name, text in rows:
                with self.subTest(name, file_name=file_name):
                    with self.assertRaises(RuntimeError) as caught:
                        read(file_name)
                    self.assertEqual(str(caught.exception), text)
        # None is a file name to the bitmap's and the metafile's first
        # constructors and to Image.from_file (an icon takes it as a null
        # stream or icon).
        for read in (t.Bitmap, im.Metafile, t.Image.from_file):
            with self.subTest(read=read):
                with self.assertRaises(RuntimeError) as caught:
                    read(None)
                self.assertEqual(str(caught.exception),
                                 "Proxy error(System.ArgumentNullException): "
                                 "Value cannot be null. (Parameter 'path')")
        del caught


if __name__ == "__main__":
    unittest.main()
