#!/usr/bin/env python3
"""Reference values from Python's hashlib for the crypt tests.

  hashlib_reference.py sha1 < messages   one hex message a line ("-" for the
                                         empty one); prints hex digests
  hashlib_reference.py kdf  < requests   "<password as UTF-8 hex> <salt hex
                                         or ->" a line; prints "<key> <iv>"

The derivation here hashes the input unchanged every round, so it stands
for ours wherever the in-place rule of old archives cannot apply: with the
preserve flag set, or with a hash input of at most 64 bytes.
"""
import hashlib
import sys

ROUNDS = 0x40000


def derive(password: bytes, salt: bytes):
    units = password.decode("utf-8").encode("utf-16-le")[: 2 * 127]
    data = units + salt
    h = hashlib.sha1()
    iv = bytearray(16)
    for i in range(ROUNDS):
        h.update(data)
        h.update(bytes((i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF)))
        if i % (ROUNDS // 16) == 0:
            # The low byte of the fifth digest word is the last digest byte.
            iv[i // (ROUNDS // 16)] = h.copy().digest()[19]
    digest = h.digest()
    # Key: the first four digest words, each least significant byte first.
    key = b"".join(digest[4 * k : 4 * k + 4][::-1] for k in range(4))
    return key, bytes(iv)


def main() -> int:
    mode = sys.argv[1]
    for line in sys.stdin:
        fields = line.split()
        if not fields:
            continue
        if mode == "sha1":
            message = b"" if fields[0] == "-" else bytes.fromhex(fields[0])
            print(hashlib.sha1(message).hexdigest())
        elif mode == "kdf":
            salt = b"" if fields[1] == "-" else bytes.fromhex(fields[1])
            key, iv = derive(bytes.fromhex(fields[0]), salt)
            print(key.hex(), iv.hex())
        else:
            return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
