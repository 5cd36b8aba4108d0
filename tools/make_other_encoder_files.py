#!/usr/bin/python3
"""Writes tests/picture_files/other_encoders/: small valid BMP, GIF, PNG, JPEG and TIFF files made by encoders
other than ours, each beside a reference PNG (<name>.ref.png) decoded by another decoder.

Run once by hand; the files are committed and CI never runs this. It needs Debian's imagemagick,
python3-pil, python3-numpy, libtiff-tools, libjpeg-turbo-progs and gifsicle.

Who made what:
- ImageMagick (convert): BMP with bit fields, V4/V5 headers, RLE8, 4 bits; plain and interlaced GIF,
  a GIF whose code table fills; PNG of 2/4/16 bits and Adam7 interlaced PNG; CMYK JPEG; TIFF of
  2/4/16 bits, min-is-white, separate planes, CMYK, float and half float, BigTIFF, tiles of its own,
  associated alpha (premultiplied by it), two pages.
- Pillow: 1/8/24-bit BMP; GIF with transparency, a local colour table or a full code table; PNG of
  1/8 bits and palettes with tRNS; JPEG; TIFF grey, palette, RGB, RGBA, CMYK and float grey.
- This script, by hand, where no tool writes the layout: BMP RLE4 and RLE8 with deltas and ends of
  line (references by ImageMagick, checked against what the codes say; Pillow 9.4 places the pixels
  after a delta wrongly), a top-down BMP (a Pillow file turned over).
- cjpeg: every sampling, progressive, arithmetic, restart intervals, grey.
- gifsicle: interlaced GIF of 3, 4 and 9 rows, a first frame placed inside a larger screen, codes of
  12 bits with the table cleared.
- tiffcp: compressions (LZW, Deflate, PackBits, JPEG, CCITT G4), strips, tiles (smaller and larger than
  the picture), big-endian, separate planes, YCbCr JPEG.

References, always 8-bit RGB or RGBA PNG, written by Pillow from samples that Pillow or ImageMagick
decoded:
- 16-bit samples are reduced to 8 bits as round(v / 257) from the 16-bit samples (ImageMagick's or
  Pillow's); the test allows 1 for those files.
- Float samples (32-bit and half) become round(clamp(v, 0, 1) * 255), from the samples read by this
  script from an uncompressed copy that tiffcp makes.
- CMYK TIFF: libtiff's rule for 8-bit CMYK, R = (255 - K) * (255 - C) / 255 rounded down, on samples
  reduced to 8 bits first for 16-bit files.
- CMYK JPEG: the rule of Qt's JPEG reader on the samples as stored (Adobe files store them inverted):
  R = C' * K' / 255 rounded down, C' and K' the stored samples.
- Alpha is unassociated (straight) in every reference. TIFF files with associated alpha keep alpha of
  128 or more, and their reference colour is round(c * 255 / a); the test allows 1 there.
- A pixel of alpha 0 has no colour: the test compares only its alpha.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "picture_files", "other_encoders")
TMP = tempfile.mkdtemp()
made = []


def run(*args):
    subprocess.run([str(a) for a in args], check=True)


def out(name):
    return os.path.join(OUT, name)


def tmp(name):
    return os.path.join(TMP, name)


# ---- source pictures ------------------------------------------------------------------------------


def scene(w, h, seed=1, smooth=False):
    """An RGB picture with gradients, sharp shapes and, unless smooth, some noise: every row and column
    differs, so a shifted or repeated row shows."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:h, 0:w]
    r = (x * 255 // max(w - 1, 1)).astype(np.int32)
    g = (y * 255 // max(h - 1, 1)).astype(np.int32)
    b = ((x + y) * 4 % 256).astype(np.int32)
    rgb = np.stack([r, g, b], axis=-1)
    # A disc and a bar in flat colours.
    disc = (x - w // 3) ** 2 + (y - h // 2) ** 2 < (min(w, h) // 4) ** 2
    rgb[disc] = (230, 40, 60)
    rgb[(y > h * 2 // 3) & (x > w // 2)] = (20, 200, 90)
    if not smooth:
        rgb = rgb + rng.integers(-12, 13, size=rgb.shape)
    return Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB")


def alpha_for(w, h, least=0):
    y, x = np.mgrid[0:h, 0:w]
    a = (x * 255 // max(w - 1, 1)).astype(np.int32)
    a[(y % 7) == 3] = 0
    a[(y % 5) == 1] = 255
    return np.maximum(a, least).astype(np.uint8)


def rgba_scene(w, h, seed=2, least=0):
    rgba = np.dstack([np.asarray(scene(w, h, seed)), alpha_for(w, h, least)])
    return Image.fromarray(rgba, "RGBA")


def grey16(w, h):
    y, x = np.mgrid[0:h, 0:w]
    return ((x * 65535 // max(w - 1, 1)) ^ (y * 997)).astype(np.uint16)


def src_png(name, image):
    path = tmp(name)
    image.save(path)
    return path


# ---- references -----------------------------------------------------------------------------------


def save_ref(name, array):
    array = np.asarray(array)
    mode = "RGBA" if array.shape[-1] == 4 else "RGB"
    if mode == "RGBA" and (array[..., 3] == 255).all():
        array, mode = array[..., :3], "RGB"
    Image.fromarray(np.ascontiguousarray(array.astype(np.uint8)), mode).save(out(name + ".ref.png"))


def pillow_rgba(path):
    im = Image.open(path)
    im.load()
    if im.mode in ("RGBA", "LA", "PA") or "transparency" in im.info:
        return np.asarray(im.convert("RGBA"))
    return np.asarray(im.convert("RGB"))


def magick_samples(path, channels, depth):
    """Samples of the first picture in `path` as ImageMagick decodes them."""
    w, h = (int(v) for v in subprocess.run(["identify", "-format", "%w %h\n", path + "[0]"], check=True,
                                             capture_output=True, text=True).stdout.split()[:2])
    raw = subprocess.run(["convert", path + "[0]", "-endian", "MSB", "-depth", str(depth), channels + ":-"], check=True,
                         capture_output=True).stdout
    dtype = ">u2" if depth == 16 else np.uint8
    return np.frombuffer(raw, dtype=dtype).reshape(h, w, {"gray": 1, "graya": 2}.get(channels, len(channels))).astype(np.int64)


def reduce16(samples):
    return (samples * 2 + 257) // 514


def ref_from_pillow(name, path):
    save_ref(name, pillow_rgba(path))


def ref_16bit(name, path, channels):
    samples = reduce16(magick_samples(path, channels, 16))
    if channels == "gray":
        samples = np.repeat(samples, 3, axis=-1)
    elif channels == "graya":
        samples = np.concatenate([np.repeat(samples[..., :1], 3, axis=-1), samples[..., 1:]], axis=-1)
    save_ref(name, samples)


def tiff_cmyk_to_rgb(cmyk):
    k = 255 - cmyk[..., 3:4]
    return k * (255 - cmyk[..., :3]) // 255


def first_ifd_raw(path):
    """(width, height, samples per pixel, raw bytes of every strip, byte order) of a TIFF whose first
    picture is stored in uncompressed contiguous strips."""
    data = open(path, "rb").read()
    bo = "<" if data[:2] == b"II" else ">"
    big = struct.unpack(bo + "H", data[2:4])[0] == 43
    types = {1: "B", 3: "H", 4: "I", 16: "Q"}
    if big:
        pos = struct.unpack(bo + "Q", data[8:16])[0]
        count, entry, head = struct.unpack(bo + "Q", data[pos:pos + 8])[0], 20, 8
    else:
        pos = struct.unpack(bo + "I", data[4:8])[0]
        count, entry, head = struct.unpack(bo + "H", data[pos:pos + 2])[0], 12, 2
    tags = {}
    for i in range(count):
        e = data[pos + head + i * entry:pos + head + (i + 1) * entry]
        tag, typ = struct.unpack(bo + "HH", e[:4])
        n = struct.unpack(bo + ("Q" if big else "I"), e[4:12] if big else e[4:8])[0]
        fmt = types.get(typ)
        if fmt is None:
            continue
        size = struct.calcsize(fmt) * n
        field = e[12:20] if big else e[8:12]
        where = field if size <= len(field) else data[struct.unpack(bo + ("Q" if big else "I"), field)[0]:][:size]
        tags[tag] = struct.unpack(bo + fmt * n, where[:size])
    assert tags[259][0] == 1 and tags.get(284, (1,))[0] == 1, path
    raw = b"".join(data[o:o + c] for o, c in zip(tags[273], tags[279]))
    return tags[256][0], tags[257][0], tags.get(277, (1,))[0], raw, bo


def ref_float(name, path, bits):
    """From the samples as libtiff's tiffcp decompresses them into an uncompressed copy."""
    plain = tmp(name + "_plain.tif")
    run("tiffcp", "-c", "none", path, plain)
    w, h, spp, raw, bo = first_ifd_raw(plain)
    dtype = np.dtype(bo + ("f2" if bits == 16 else "f4"))
    v = np.frombuffer(raw, dtype=dtype)[:w * h * spp].astype(np.float64).reshape(h, w, spp)
    rgb = np.floor(np.clip(v, 0, 1) * 255 + 0.5).astype(np.int64)
    if spp == 1:
        rgb = np.repeat(rgb, 3, axis=-1)
    save_ref(name, rgb)


def ref_associated(name, path):
    """From the premultiplied samples stored in `path`, uncompressed."""
    w, h, spp, raw, _ = first_ifd_raw(path)
    p = np.frombuffer(raw, np.uint8)[:w * h * spp].astype(np.int64).reshape(h, w, spp)
    a = p[..., 3:4]
    assert spp == 4 and (a >= 128).all() and (p[..., :3] <= a).all()
    save_ref(name, np.concatenate([np.minimum((p[..., :3] * 255 + a // 2) // a, 255), a], axis=-1))


def add(name, tolerance, maker):
    made.append((name, tolerance, maker))


# ---- BMP ------------------------------------------------------------------------------------------


def bmp_file(width, height, bits, compression, palette, pixels, top_down=False):
    palette_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, compression,
                         len(pixels), 2835, 2835, len(palette), 0)
    offset = 14 + len(header) + len(palette_bytes)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + palette_bytes + pixels


def rle_palette(n):
    return [((i * 53) % 256, (i * 101 + 40) % 256, (255 - i * 17) % 256) for i in range(n)]


def rle8_with_deltas():
    """Rows bottom-up: runs, literal runs, a delta right and up, ends of line before the row is full, an
    end of bitmap before the last rows. What the codes pass over is palette entry 0."""
    w, h = 40, 24
    index = np.zeros((h, w), np.uint8)  # top-down picture as Pillow reports it
    codes = bytearray()
    row = 0  # counted from the bottom
    while row < h:
        if row == 5:
            # A delta: 3 right and 2 up from column 6, the rest of row 5 from there.
            codes += bytes((6, 9, 0, 2, 3, 2))
            for r in (5, 6):
                index[h - 1 - r, :6] = 9 if r == 5 else 0
            index[h - 1 - 7, 9:w] = 12
            codes += bytes((w - 9, 12, 0, 0))
            row = 8
            continue
        if row == h - 3:
            codes += bytes((0, 1))  # end of bitmap: the last three rows stay entry 0
            break
        if row % 4 == 1:
            # End of line after 17 pixels.
            codes += bytes((17, row % 16 + 1, 0, 0))
            index[h - 1 - row, :17] = row % 16 + 1
        else:
            lit = [(row * 7 + i * 3) % 16 for i in range(11)]
            codes += bytes((0, 11)) + bytes(lit) + b"\x00"  # literal runs are padded to 16 bits
            index[h - 1 - row, :11] = lit
            codes += bytes((w - 11, (row * 5) % 16, 0, 0))
            index[h - 1 - row, 11:] = (row * 5) % 16
        row += 1
    else:
        codes += bytes((0, 1))
    return w, h, bytes(codes), index


def rle4_with_deltas():
    w, h = 37, 19
    index = np.zeros((h, w), np.uint8)
    codes = bytearray()
    for row in range(h):
        y = h - 1 - row
        if row == 3:
            codes += bytes((5, 0x9A, 0, 2, 4, 1))  # 5 pixels 9 A 9 A 9, then 4 right, 1 up
            index[y, :5] = [9, 10, 9, 10, 9]
            index[y - 1, 9:w] = 6
            codes += bytes((w - 9, 0x66, 0, 0))
            continue
        if row == 4:
            continue
        if row == h - 1:
            codes += bytes((9, 0x3C, 0, 1))  # a partial last row, then the end of the bitmap
            index[y, :9] = [3, 12] * 4 + [3]
            break
        lit = [(row + i) % 16 for i in range(7)]
        packed = bytes(((lit[i] << 4) | (lit[i + 1] if i + 1 < 7 else 0)) for i in range(0, 7, 2))
        codes += bytes((0, 7)) + packed + b"\x00" * ((len(packed)) % 2)
        index[y, :7] = lit
        n = w - 7 if row % 3 else w - 20
        hi, lo = (row * 3) % 16, (row * 5) % 16
        codes += bytes((n, (hi << 4) | lo, 0, 0))
        index[y, 7:7 + n] = [hi if i % 2 == 0 else lo for i in range(n)]
    return w, h, bytes(codes), index


def make_rle(name, bits, build):
    """The reference is ImageMagick's: Pillow 9.4 places the pixels after a delta wrongly. Bytes after the
    end of the bitmap are never read; ImageMagick wants some there, as encoders that pad the data leave."""
    w, h, codes, index = build()
    codes += bytes(2 + (-(len(codes) + 2)) % 4)
    palette = rle_palette(256 if bits == 8 else 16)
    open(out(name + ".bmp"), "wb").write(bmp_file(w, h, bits, 1 if bits == 8 else 2, palette, codes))
    decoded = magick_samples(out(name + ".bmp"), "rgb", 8)
    assert (decoded == np.asarray(palette)[index]).all(), name  # ImageMagick agrees with what the codes say
    save_ref(name, decoded)


def make_bmp_top_down(name):
    source = scene(33, 21, 3)
    path = tmp("bottom_up.bmp")
    source.save(path)
    data = bytearray(open(path, "rb").read())
    offset, = struct.unpack("<I", data[10:14])
    w, h = source.size
    stride = (w * 3 + 3) // 4 * 4
    rows = [bytes(data[offset + i * stride:offset + (i + 1) * stride]) for i in range(h)]
    data[offset:] = b"".join(reversed(rows))
    data[22:26] = struct.pack("<i", -h)
    open(out(name + ".bmp"), "wb").write(data)
    ref_from_pillow(name, out(name + ".bmp"))
    assert (pillow_rgba(out(name + ".bmp")) == np.asarray(source)).all()


def magick_bmp(name, args, source, ref=ref_from_pillow):
    run("convert", source, *args, out(name + ".bmp"))
    ref(name, out(name + ".bmp"))


def bmp_cases():
    rgb = src_png("bmp_rgb.png", scene(45, 29, 4))
    rgba = src_png("bmp_rgba.png", rgba_scene(40, 24, 5))
    add("bmp_1bit", 0, lambda: (scene(50, 20, 6).convert("1").save(out("bmp_1bit.bmp")),
                                 ref_from_pillow("bmp_1bit", out("bmp_1bit.bmp"))))
    add("bmp_4bit", 0, lambda: magick_bmp("bmp_4bit", ["-colors", "16", "-type", "Palette", "-compress",
                                                       "None"], rgb))
    add("bmp_8bit", 0, lambda: (scene(45, 29, 7).quantize(200).save(out("bmp_8bit.bmp")),
                                 ref_from_pillow("bmp_8bit", out("bmp_8bit.bmp"))))
    add("bmp_8bit_rle", 0, lambda: magick_bmp("bmp_8bit_rle", ["-colors", "180", "-type", "Palette", "-compress",
                                                               "RLE"], rgb))
    add("bmp_rle8_deltas", 0, lambda: make_rle("bmp_rle8_deltas", 8, rle8_with_deltas))
    add("bmp_rle4_deltas", 0, lambda: make_rle("bmp_rle4_deltas", 4, rle4_with_deltas))
    add("bmp_16bit_rgb565", 0, lambda: magick_bmp("bmp_16bit_rgb565", ["-define", "bmp:subtype=RGB565"], rgb,
                                                  ref_bmp16))
    add("bmp_16bit_rgb555", 0, lambda: magick_bmp("bmp_16bit_rgb555", ["-define", "bmp:subtype=RGB555"], rgb,
                                                  ref_bmp16))
    add("bmp_24bit", 0, lambda: (Image.open(rgb).save(out("bmp_24bit.bmp")), ref_from_pillow("bmp_24bit",
                                                                                            out("bmp_24bit.bmp"))))
    add("bmp_24bit_top_down", 0, lambda: make_bmp_top_down("bmp_24bit_top_down"))
    add("bmp_32bit_v5_alpha", 0, lambda: magick_bmp("bmp_32bit_v5_alpha", [], rgba))
    # ImageMagick writes grey with alpha in a V4 header.
    add("bmp_32bit_v4_grey_alpha", 0, lambda: magick_bmp("bmp_32bit_v4_grey_alpha", ["-colorspace", "Gray", "-type",
                                                                                     "GrayscaleMatte"], rgba))
    add("bmp_24bit_v5", 0, lambda: magick_bmp("bmp_24bit_v5", ["-type", "TrueColor"],
                                              rgb))
    add("bmp_8bit_grey", 0, lambda: magick_bmp("bmp_8bit_grey", ["-colorspace", "Gray", "-type", "Palette",
                                                                 "-compress", "None"], rgb))


def ref_bmp16(name, path):
    """16-bit channels widened by a shift (31 becomes 248), as the program keeps them; Pillow scales
    them to 255 instead, so the reference comes from the samples and the file's bit fields."""
    data = open(path, "rb").read()
    offset, = struct.unpack("<I", data[10:14])
    w, h, bits, compression = struct.unpack("<iiHxxI", data[18:22] + data[22:26] + data[28:30] + b"\0\0" +
                                           data[30:34])
    assert bits == 16 and compression == 3
    masks = struct.unpack("<III", data[54:66])
    stride = (w * 2 + 3) // 4 * 4
    rows = [np.frombuffer(data[offset + r * stride:][:w * 2], "<u2").astype(np.int64) for r in range(abs(h))]
    v = np.array(rows[::-1] if h > 0 else rows)
    channels = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        width = bin(mask).count("1")
        channels.append(((v & mask) >> shift) << (8 - width))
    save_ref(name, np.stack(channels, axis=-1))


# ---- GIF ------------------------------------------------------------------------------------------


def gif_code_table_most(path):
    """The most entries the first frame's LZW code table holds before it is cleared or the data ends."""
    data = open(path, "rb").read()
    pos = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while data[pos] == 0x21:
        pos += 2
        while data[pos]:
            pos += data[pos] + 1
        pos += 1
    assert data[pos] == 0x2C
    flags = data[pos + 9]
    pos += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    min_size = data[pos]
    pos += 1
    stream = bytearray()
    while data[pos]:
        stream += data[pos + 1:pos + 1 + data[pos]]
        pos += data[pos] + 1
    clear, size, next_code, bit, most = 1 << min_size, min_size + 1, (1 << min_size) + 2, 0, 0
    value = int.from_bytes(stream, "little")
    first = True
    while bit + size <= len(stream) * 8:
        code = (value >> bit) & ((1 << size) - 1)
        bit += size
        if code == clear:
            size, next_code, first = min_size + 1, clear + 2, True
            continue
        if code == clear + 1:
            break
        if not first and next_code < 4096:
            next_code += 1
            most = max(most, next_code)
        first = False
        if next_code == (1 << size) and size < 12:
            size += 1
    return most


def make_gif_interlaced_small(name, height):
    plain = tmp(name + "_plain.gif")
    scene(23, height, 10 + height).quantize(64).save(plain, interlace=False)
    run("gifsicle", "--interlace", plain, "-o", out(name + ".gif"))
    ref_from_pillow(name, out(name + ".gif"))


def make_gif_offset(name):
    """A first frame of 30 x 20 at (10, 8) on a screen of 48 x 36."""
    scene(30, 20, 20).quantize(48).save(tmp("small.gif"))
    run("gifsicle", "--logical-screen", "48x36", "--position", "10,8", tmp("small.gif"), "-o", out(name + ".gif"))
    ref_from_pillow(name, out(name + ".gif"))


def make_gif_local_colours(name):
    """Pillow gives the frame its own colour table; this script then turns the global table, which the
    frame does not use, into a grey ramp, so that only the frame's table gives the right colours."""
    scene(36, 24, 22).quantize(64).save(out(name + ".gif"), include_color_table=True)
    data = bytearray(open(out(name + ".gif"), "rb").read())
    assert data[10] & 0x80
    entries = 2 << (data[10] & 7)
    data[13:13 + 3 * entries] = bytes(v for i in range(entries) for v in (i * 255 // (entries - 1),) * 3)
    open(out(name + ".gif"), "wb").write(data)
    ref_from_pillow(name, out(name + ".gif"))


def gif_cases():
    rgb = src_png("gif_rgb.png", scene(61, 37, 11))
    noise = Image.fromarray(np.random.default_rng(12).integers(0, 256, (96, 96, 3), dtype=np.uint8), "RGB")
    noise_path = src_png("gif_noise.png", noise)

    def magick_gif(name, args, source):
        run("convert", source, *args, out(name + ".gif"))
        ref_from_pillow(name, out(name + ".gif"))

    add("gif_magick", 0, lambda: magick_gif("gif_magick", ["-colors", "200"], rgb))
    add("gif_interlaced", 0, lambda: magick_gif("gif_interlaced", ["-colors", "120", "-interlace", "GIF"], rgb))
    add("gif_interlaced_3_rows", 0, lambda: make_gif_interlaced_small("gif_interlaced_3_rows", 3))
    add("gif_interlaced_4_rows", 0, lambda: make_gif_interlaced_small("gif_interlaced_4_rows", 4))
    add("gif_interlaced_9_rows", 0, lambda: make_gif_interlaced_small("gif_interlaced_9_rows", 9))

    def full(name, maker, most=4096):
        maker()
        assert gif_code_table_most(out(name + ".gif")) >= most, name
        ref_from_pillow(name, out(name + ".gif"))

    add("gif_full_code_table", 0, lambda: full("gif_full_code_table", lambda: run(
        "convert", noise_path, "-colors", "256", "+dither", out("gif_full_code_table.gif"))))
    add("gif_full_code_table_pillow", 0, lambda: full("gif_full_code_table_pillow", lambda: noise.quantize(256).save(
        out("gif_full_code_table_pillow.gif"))))
    # gifsicle clears its table three entries before it fills, once its codes are 12 bits wide.
    add("gif_full_code_table_gifsicle", 0, lambda: full("gif_full_code_table_gifsicle", lambda: (
        noise.quantize(256).save(tmp("noise.gif")),
        run("gifsicle", "-O1", tmp("noise.gif"), "-o", out("gif_full_code_table_gifsicle.gif"))), 4093))

    def transparent():
        image = scene(40, 30, 13).quantize(63)
        index = np.asarray(image).copy()
        index[(np.mgrid[0:30, 0:40][0] + np.mgrid[0:30, 0:40][1]) % 5 == 0] = 63
        pal = image.getpalette()[:63 * 3] + [1, 2, 3]
        image = Image.fromarray(index, "P")
        image.putpalette(pal)
        image.save(out("gif_transparent.gif"), transparency=63)
        ref_from_pillow("gif_transparent", out("gif_transparent.gif"))

    add("gif_transparent", 0, transparent)
    add("gif_offset_frame", 0, lambda: make_gif_offset("gif_offset_frame"))
    add("gif_local_colour_table", 0, lambda: make_gif_local_colours("gif_local_colour_table"))


# ---- PNG ------------------------------------------------------------------------------------------


def png_cases():
    rgb = scene(37, 23, 30)
    rgb_path = src_png("png_rgb.png", rgb)
    rgba_path = src_png("png_rgba.png", rgba_scene(37, 23, 31))

    def pillow_png(name, image, **options):
        image.save(out(name + ".png"), **options)
        ref_from_pillow(name, out(name + ".png"))

    def magick_png(name, args, source=rgb_path, ref=ref_from_pillow):
        run("convert", source, *args, out(name + ".png"))
        ref(name, out(name + ".png"))

    add("png_grey1", 0, lambda: pillow_png("png_grey1", rgb.convert("1")))
    add("png_grey2", 0, lambda: magick_png("png_grey2", ["-colorspace", "Gray", "-depth", "2", "-define",
                                                         "png:color-type=0", "-define", "png:bit-depth=2"]))
    add("png_grey4", 0, lambda: magick_png("png_grey4", ["-colorspace", "Gray", "-depth", "4", "-define",
                                                         "png:color-type=0", "-define", "png:bit-depth=4"]))
    add("png_grey8", 0, lambda: pillow_png("png_grey8", rgb.convert("L")))
    add("png_grey16", 1, lambda: (Image.fromarray(grey16(37, 23)).save(out("png_grey16.png")),
                                  ref_16bit("png_grey16", out("png_grey16.png"), "gray")))
    add("png_grey_alpha8", 0, lambda: pillow_png("png_grey_alpha8", Image.open(rgba_path).convert("LA")))
    add("png_grey_alpha16", 1, lambda: magick_png("png_grey_alpha16", ["-colorspace", "Gray", "-depth", "16",
                                                                       "-define", "png:color-type=4"], rgba_path,
                                                  lambda n, p: ref_16bit(n, p, "graya")))
    add("png_rgb8", 0, lambda: pillow_png("png_rgb8", rgb))
    add("png_rgb16", 1, lambda: magick_png("png_rgb16", ["-depth", "16", "-evaluate", "multiply", "0.999"],
                                           rgb_path, lambda n, p: ref_16bit(n, p, "rgb")))
    add("png_rgba8", 0, lambda: pillow_png("png_rgba8", Image.open(rgba_path)))
    add("png_rgba16", 1, lambda: magick_png("png_rgba16", ["-depth", "16", "-evaluate", "multiply", "0.999"],
                                            rgba_path, lambda n, p: ref_16bit(n, p, "rgba")))
    for bits in (1, 2, 4, 8):
        add(f"png_palette{bits}", 0, lambda bits=bits: pillow_png(f"png_palette{bits}",
                                                                   rgb.quantize(1 << bits), bits=bits))

    def palette_trns():
        image = rgb.quantize(40)
        image.save(out("png_palette_trns.png"), transparency=bytes([0, 64, 128, 200] + [255] * 36))
        ref_from_pillow("png_palette_trns", out("png_palette_trns.png"))

    add("png_palette_trns", 0, palette_trns)
    add("png_grey8_trns", 0, lambda: pillow_png("png_grey8_trns", rgb.convert("L"), transparency=128))
    add("png_interlaced_grey8", 0, lambda: magick_png("png_interlaced_grey8", ["-colorspace", "Gray", "-interlace",
                                                                               "PNG", "-define", "png:color-type=0"]))
    add("png_interlaced_rgb8", 0, lambda: magick_png("png_interlaced_rgb8", ["-interlace", "PNG", "-define",
                                                                             "png:color-type=2"]))
    add("png_interlaced_palette4", 0, lambda: (
        run("convert", rgb_path, "-colors", "16", "-interlace", "PNG", "-define", "png:bit-depth=4",
            "PNG8:" + out("png_interlaced_palette4.png")),
        ref_from_pillow("png_interlaced_palette4", out("png_interlaced_palette4.png"))))
    add("png_interlaced_rgba16", 1, lambda: magick_png("png_interlaced_rgba16", [
        "-depth", "16", "-evaluate", "multiply", "0.999", "-interlace", "PNG"], rgba_path,
        lambda n, p: ref_16bit(n, p, "rgba")))


# ---- JPEG -----------------------------------------------------------------------------------------


def jpeg_cases():
    ppm = tmp("jpeg.ppm")
    scene(64, 48, 40, smooth=True).save(ppm)
    odd = tmp("odd.ppm")
    scene(37, 27, 41, smooth=True).save(odd)
    pgm = tmp("grey.pgm")
    scene(45, 33, 42, smooth=True).convert("L").save(pgm)

    def cjpeg(name, args, source=ppm):
        run("cjpeg", *args, "-outfile", out(name + ".jpg"), source)
        ref_from_pillow(name, out(name + ".jpg"))

    add("jpeg_444", 3, lambda: cjpeg("jpeg_444", ["-sample", "1x1"]))
    add("jpeg_420", 3, lambda: cjpeg("jpeg_420", []))
    add("jpeg_420_odd_size", 3, lambda: cjpeg("jpeg_420_odd_size", [], odd))
    add("jpeg_422", 3, lambda: cjpeg("jpeg_422", ["-sample", "2x1"]))
    add("jpeg_440", 3, lambda: cjpeg("jpeg_440", ["-sample", "1x2"], odd))
    add("jpeg_progressive", 3, lambda: cjpeg("jpeg_progressive", ["-progressive"]))
    add("jpeg_arithmetic", 3, lambda: cjpeg("jpeg_arithmetic", ["-arithmetic"]))
    add("jpeg_arithmetic_progressive", 3, lambda: cjpeg("jpeg_arithmetic_progressive",
                                                        ["-arithmetic", "-progressive"], odd))
    add("jpeg_restart_rows", 3, lambda: cjpeg("jpeg_restart_rows", ["-restart", "1"]))
    add("jpeg_restart_blocks", 3, lambda: cjpeg("jpeg_restart_blocks", ["-restart", "3B"], odd))
    add("jpeg_grey", 3, lambda: cjpeg("jpeg_grey", ["-grayscale"], pgm))
    add("jpeg_pillow_optimized", 3, lambda: (Image.open(odd).save(out("jpeg_pillow_optimized.jpg"), quality=92,
                                                                   optimize=True, subsampling=1),
                                             ref_from_pillow("jpeg_pillow_optimized",
                                                             out("jpeg_pillow_optimized.jpg"))))

    def cmyk():
        run("convert", ppm, "-colorspace", "CMYK", out("jpeg_cmyk.jpg"))
        im = Image.open(out("jpeg_cmyk.jpg"))
        assert im.mode == "CMYK"
        samples = np.asarray(im).astype(np.int64)
        if im.info.get("adobe") is not None:
            samples = 255 - samples  # as stored
        save_ref("jpeg_cmyk", samples[..., :3] * samples[..., 3:4] // 255)

    add("jpeg_cmyk", 3, cmyk)


# ---- TIFF -----------------------------------------------------------------------------------------


def tiff_cases():
    rgb = scene(40, 30, 50)
    rgb_tif = tmp("rgb.tif")
    rgb.save(rgb_tif)
    big = scene(100, 20, 51)
    big_tif = tmp("big.tif")
    big.save(big_tif)
    rgba_path = src_png("tiff_rgba.png", rgba_scene(40, 30, 52))
    rgb_path = src_png("tiff_rgb.png", rgb)

    def tiffcp(name, args, source=rgb_tif, ref=ref_from_pillow):
        run("tiffcp", *args, source, out(name + ".tif"))
        ref(name, out(name + ".tif"))

    def magick(name, args, source=rgb_path, ref=ref_from_pillow):
        run("convert", source, *args, "TIFF:" + out(name + ".tif"))
        ref(name, out(name + ".tif"))

    def pillow(name, image, ref=ref_from_pillow, **options):
        image.save(out(name + ".tif"), **options)
        ref(name, out(name + ".tif"))

    add("tiff_rgb8_none", 0, lambda: pillow("tiff_rgb8_none", rgb))
    add("tiff_rgb8_lzw_strips", 0, lambda: tiffcp("tiff_rgb8_lzw_strips", ["-c", "lzw:2", "-r", "7"]))
    add("tiff_rgb8_deflate", 0, lambda: tiffcp("tiff_rgb8_deflate", ["-c", "zip", "-r", "16"]))
    add("tiff_rgb8_packbits", 0, lambda: tiffcp("tiff_rgb8_packbits", ["-c", "packbits"]))
    add("tiff_rgb8_jpeg_rgb", 3, lambda: tiffcp("tiff_rgb8_jpeg_rgb", ["-c", "jpeg:r", "-r", "16"]))
    add("tiff_ycbcr_jpeg", 3, lambda: tiffcp("tiff_ycbcr_jpeg", ["-c", "jpeg", "-r", "16"]))
    add("tiff_ycbcr_jpeg_tiles", 3, lambda: tiffcp("tiff_ycbcr_jpeg_tiles", ["-c", "jpeg", "-t", "-w", "16",
                                                                             "-l", "16"]))
    add("tiff_tiles_16", 0, lambda: tiffcp("tiff_tiles_16", ["-t", "-w", "16", "-l", "16"]))
    add("tiff_tiles_partial_lzw", 0, lambda: tiffcp("tiff_tiles_partial_lzw", ["-c", "lzw", "-t", "-w", "32",
                                                                               "-l", "16"], big_tif))
    add("tiff_tile_larger_than_picture", 0, lambda: tiffcp("tiff_tile_larger_than_picture", ["-c", "lzw", "-t"]))
    add("tiff_tile_larger_deflate", 0, lambda: tiffcp("tiff_tile_larger_deflate", ["-c", "zip", "-t", "-w", "64",
                                                                                   "-l", "64"]))
    add("tiff_big_endian", 0, lambda: tiffcp("tiff_big_endian", ["-B", "-c", "lzw"]))
    add("tiff_rgb8_separate_tiffcp", 0, lambda: tiffcp("tiff_rgb8_separate_tiffcp", ["-p", "separate", "-c",
                                                                                     "packbits", "-r", "5"]))
    add("tiff_rgb8_separate", 0, lambda: magick("tiff_rgb8_separate", ["-interlace", "Plane"]))
    add("tiff_rgb16_separate", 1, lambda: magick("tiff_rgb16_separate", [
        "-depth", "16", "-evaluate", "multiply", "0.999", "-interlace", "Plane"], rgb_path,
        lambda n, p: ref_16bit(n, p, "rgb")))
    add("tiff_rgb16", 1, lambda: magick("tiff_rgb16", ["-depth", "16", "-evaluate", "multiply", "0.999",
                                                       "-compress", "LZW"], rgb_path,
                                        lambda n, p: ref_16bit(n, p, "rgb")))
    add("tiff_grey1", 0, lambda: pillow("tiff_grey1", rgb.convert("1")))
    add("tiff_grey1_g4", 0, lambda: tiffcp("tiff_grey1_g4", ["-c", "g4"], tmp_grey1()))
    add("tiff_grey2", 0, lambda: magick("tiff_grey2", ["-colorspace", "Gray", "-depth", "2"]))
    add("tiff_grey4", 0, lambda: magick("tiff_grey4", ["-colorspace", "Gray", "-depth", "4"]))
    add("tiff_grey8", 0, lambda: pillow("tiff_grey8", rgb.convert("L"), compression="tiff_lzw"))
    add("tiff_grey8_min_is_white", 0, lambda: magick("tiff_grey8_min_is_white", [
        "-colorspace", "Gray", "-define", "quantum:polarity=min-is-white"]))
    add("tiff_grey1_min_is_white", 0, lambda: magick("tiff_grey1_min_is_white", [
        "-monochrome", "-depth", "1", "-define", "quantum:polarity=min-is-white", "-compress", "Group4"]))
    add("tiff_grey16", 1, lambda: pillow("tiff_grey16", Image.fromarray(grey16(40, 30)),
                                         lambda n, p: ref_16bit(n, p, "gray")))
    add("tiff_grey16_tiles", 1, lambda: tiffcp("tiff_grey16_tiles", ["-t", "-w", "16", "-l", "16"],
                                               tmp_grey16_wide(), lambda n, p: ref_16bit(n, p, "gray")))
    add("tiff_palette8", 0, lambda: pillow("tiff_palette8", rgb.quantize(100)))
    add("tiff_palette4", 0, lambda: magick("tiff_palette4", ["-colors", "16", "-type", "Palette", "-depth", "4"]))
    add("tiff_rgba8_unassociated", 0, lambda: pillow("tiff_rgba8_unassociated", Image.open(rgba_path),
                                                     compression="tiff_deflate"))

    def associated():
        run("convert", src_png("tiff_rgba_high.png", rgba_scene(40, 30, 53, least=128)), "-define",
            "tiff:alpha=associated", "-compress", "None", "TIFF:" + out("tiff_rgba8_associated.tif"))
        ref_associated("tiff_rgba8_associated", out("tiff_rgba8_associated.tif"))

    def associated_tiles():
        run("tiffcp", "-c", "lzw", "-t", "-w", "16", "-l", "16", out("tiff_rgba8_associated.tif"),
            out("tiff_rgba8_associated_tiles.tif"))
        ref_associated("tiff_rgba8_associated_tiles", out("tiff_rgba8_associated.tif"))

    add("tiff_rgba8_associated", 1, associated)
    add("tiff_rgba8_associated_tiles", 1, associated_tiles)
    add("tiff_rgba16_unassociated", 1, lambda: magick("tiff_rgba16_unassociated", [
        "-depth", "16", "-evaluate", "multiply", "0.999", "-define", "tiff:alpha=unassociated"], rgba_path,
        lambda n, p: ref_16bit(n, p, "rgba")))

    def cmyk8():
        Image.open(rgb_path).convert("CMYK").save(out("tiff_cmyk8.tif"))
        samples = np.asarray(Image.open(out("tiff_cmyk8.tif"))).astype(np.int64)
        save_ref("tiff_cmyk8", tiff_cmyk_to_rgb(samples))

    def cmyk_magick(name, depth):
        run("convert", rgb_path, "-colorspace", "CMYK", "-depth", str(depth), "TIFF:" + out(name + ".tif"))
        samples = magick_samples(out(name + ".tif"), "cmyk", 16)
        save_ref(name, tiff_cmyk_to_rgb(reduce16(samples) if depth == 16 else samples // 257))

    add("tiff_cmyk8", 0, cmyk8)
    add("tiff_cmyk8_magick", 0, lambda: cmyk_magick("tiff_cmyk8_magick", 8))
    add("tiff_cmyk16", 1, lambda: cmyk_magick("tiff_cmyk16", 16))

    def float_grey():
        y, x = np.mgrid[0:30, 0:40]
        v = (x / 39.0 * 0.7 + y / 29.0 * 0.3).astype(np.float32)
        v[::4, ::3] = 0.5 / 255 + np.float32(3) / 255
        Image.fromarray(v, "F").save(out("tiff_float32_grey.tif"))
        ref_float("tiff_float32_grey", out("tiff_float32_grey.tif"), 32)

    add("tiff_float32_grey", 0, float_grey)
    add("tiff_float32_rgb", 0, lambda: magick("tiff_float32_rgb", [
        "-define", "quantum:format=floating-point", "-depth", "32"], rgb_path,
        lambda n, p: ref_float(n, p, 32)))
    add("tiff_float16_rgb", 0, lambda: magick("tiff_float16_rgb", [
        "-define", "quantum:format=floating-point", "-depth", "16"], rgb_path,
        lambda n, p: ref_float(n, p, 16)))
    add("tiff_float16_grey", 0, lambda: magick("tiff_float16_grey", [
        "-colorspace", "Gray", "-define", "quantum:format=floating-point", "-depth", "16"], rgb_path,
        lambda n, p: ref_float(n, p, 16)))
    add("tiff_bigtiff", 0, lambda: (run("convert", rgb_path, "-compress", "LZW", "TIFF64:" + out("tiff_bigtiff.tif")),
                                    ref_from_pillow("tiff_bigtiff", out("tiff_bigtiff.tif"))))
    add("tiff_magick_tiles", 0, lambda: magick("tiff_magick_tiles", ["-define", "tiff:tile-geometry=16x16",
                                                                     "-compress", "Zip"]))
    add("tiff_two_pages", 0, lambda: (run("convert", rgb_path, tmp("grey.png"), "-compress", "LZW",
                                          "TIFF:" + out("tiff_two_pages.tif")),
                                      ref_from_pillow("tiff_two_pages", out("tiff_two_pages.tif"))))


def tmp_grey1():
    path = tmp("grey1.tif")
    scene(40, 30, 54).convert("1").save(path)
    return path


def tmp_grey16_wide():
    path = tmp("grey16.tif")
    Image.fromarray(grey16(50, 21)).save(path)
    return path


def main():
    if os.path.isdir(OUT):
        shutil.rmtree(OUT)
    os.makedirs(OUT)
    Image.fromarray(np.asarray(scene(40, 30, 55).convert("L"))).save(tmp("grey.png"))
    bmp_cases()
    gif_cases()
    png_cases()
    jpeg_cases()
    tiff_cases()
    for name, tolerance, maker in made:
        maker()
    total = sum(os.path.getsize(out(f)) for f in os.listdir(OUT))
    print(f"{len(made)} files, {total} bytes in all")
    for name, tolerance, _ in made:
        file = next(f for f in os.listdir(OUT) if f.startswith(name + ".") and not f.endswith(".ref.png"))
        print(f"    {{\"{file}\", {tolerance}}},")
    shutil.rmtree(TMP)


if __name__ == "__main__":
    sys.exit(main())
