#!/usr/bin/env python3
"""Checks the code signature of the arm64 code of a Mach-O program (a thin
arm64 file or the arm64 slice of a universal one), as Apple silicon needs it:
an embedded signature whose code directory's SHA-256 hash of every page of
the code matches the code as it stands. Prints what it found; exit status 1
when the signature is missing or a hash differs.
    macho_signature.py PROGRAM"""
import hashlib
import struct
import sys

CPU_TYPE_ARM64 = 0x0100000C
LC_CODE_SIGNATURE = 0x1D
SUPERBLOB_MAGIC = 0xFADE0CC0  # embedded signature
CODEDIRECTORY_MAGIC = 0xFADE0C02
CODEDIRECTORY_SLOT = 0
HASH_SHA256 = 2
FLAG_ADHOC = 0x2


def fail(message):
    print(f"{sys.argv[1]}: {message}")
    sys.exit(1)


def arm64_slice(data):
    """The offset and size of the arm64 code in the file."""
    (magic,) = struct.unpack_from(">I", data, 0)
    if magic == 0xCAFEBABE:  # universal: big-endian table of slices
        (count,) = struct.unpack_from(">I", data, 4)
        for i in range(count):
            cputype, _, offset, size, _ = struct.unpack_from(">iiIII", data, 8 + 20 * i)
            if cputype == CPU_TYPE_ARM64:
                return offset, size
        fail("no arm64 slice")
    return 0, len(data)


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    start, size = arm64_slice(data)
    code = data[start:start + size]
    magic, cputype, _, _, ncmds, _, _, _ = struct.unpack_from("<IiiIIIII", code, 0)
    if magic != 0xFEEDFACF or cputype != CPU_TYPE_ARM64:
        fail("the arm64 code is not a 64-bit Mach-O of arm64")
    position = 32
    signature = None
    for _ in range(ncmds):
        cmd, cmdsize = struct.unpack_from("<II", code, position)
        if cmd == LC_CODE_SIGNATURE:
            signature = struct.unpack_from("<II", code, position + 8)
        position += cmdsize
    if signature is None:
        fail("the arm64 code has no LC_CODE_SIGNATURE")
    dataoff, datasize = signature
    blob = code[dataoff:dataoff + datasize]
    magic, _, count = struct.unpack_from(">III", blob, 0)
    if magic != SUPERBLOB_MAGIC:
        fail(f"the signature's magic is {magic:#x}, not an embedded signature")
    directory = None
    for i in range(count):
        slot, offset = struct.unpack_from(">II", blob, 12 + 8 * i)
        if slot == CODEDIRECTORY_SLOT:
            directory = offset
    if directory is None:
        fail("the signature has no code directory")
    (cd_magic, _, _, flags, hash_offset, ident_offset, _, code_slots, code_limit, hash_size,
     hash_type, _, page_shift) = struct.unpack_from(">IIIIIIIIIBBBB", blob, directory)
    if cd_magic != CODEDIRECTORY_MAGIC or hash_type != HASH_SHA256 or hash_size != 32:
        fail("the code directory is not one of SHA-256 hashes")
    identifier = blob[directory + ident_offset:].split(b"\0", 1)[0].decode()
    page = 1 << page_shift
    if code_slots != (code_limit + page - 1) // page or code_limit > dataoff:
        fail(f"{code_slots} hashed pages do not cover the {dataoff} bytes before the signature")
    for i in range(code_slots):
        stored = blob[directory + hash_offset + 32 * i:directory + hash_offset + 32 * (i + 1)]
        actual = hashlib.sha256(code[i * page:min((i + 1) * page, code_limit)]).digest()
        if stored != actual:
            fail(f"page {i} of the arm64 code does not match its hash in the signature")
    kind = "ad-hoc" if flags & FLAG_ADHOC else "non-ad-hoc"
    print(f"{sys.argv[1]}: arm64 code signed ({kind}, identifier {identifier}): "
          f"{code_slots} pages of {page} bytes, SHA-256 of each matches")


main()
