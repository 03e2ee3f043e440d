#!/usr/bin/python3
"""Inputs too large to keep in the tree, written at fuzz time: documents and a service reply
whose elements nest 400,000 levels deep (about 2.8 MB each). ./dev fuzz runs each once.

    generate_seeds.py TARGET FOLDER [DEPTH]

TARGET is the fuzz target's name without "fuzz_" (edoc, cs_reply); other targets get nothing.
The small seeds named deep_* in the corpus folders were made by this script with DEPTH 300.
"""
import struct
import sys


def nested(depth, inner=b""):
    return b"<a>" * depth + inner + b"</a>" * depth


DECL = b'<?xml version="1.0" encoding="windows-1251"?>\r\n'


def report(depth):
    return (DECL + b'<SignatureVerifyingReport><Signer ReturnCode="0"><Message>' + nested(depth) +
            b"</Message></Signer></SignatureVerifyingReport>")


def edoc(depth):
    envelope = (DECL + b"<TEDoc><TEDocBody><TEDocCommon><EDocInfo>" + nested(depth) +
                b"</EDocInfo><EDocData FileName=\"a.txt\"/></TEDocCommon><TEDocAdd/></TEDocBody></TEDoc>")
    # The first byte picks the entry points (vossel_fuzz.cpp): 0 the envelope readers,
    # 2 the readers of the service's answers, 3 a fragment added to the envelope.
    add = b"<TEDoc><TEDocAdd/></TEDoc>"
    fragment = nested(depth)
    # The first half is the document, the second the fragment.
    pad = b" " * max(0, len(fragment) - len(add))
    return {
        "deep_envelope": b"\x00" + envelope,
        "deep_report": b"\x02" + report(depth),
        "deep_fragment": b"\x03" + add + pad + fragment,
    }


def cs_reply(depth):
    # A successful reply of the newer service: lead "A", L, one ignored byte, an empty answer
    # block and the report as the message block. The lead byte also picks operation 2.
    message = report(depth)
    frame = b"A" + struct.pack("<i", 9 + len(message)) + b"\x00" + struct.pack("<i", 0)
    return {"deep_report": frame + struct.pack("<i", len(message)) + message}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    target, folder = sys.argv[1], sys.argv[2]
    depth = int(sys.argv[3]) if len(sys.argv) > 3 else 400000
    seeds = {"edoc": edoc, "cs_reply": cs_reply}.get(target)
    if not seeds:
        return
    for name, data in seeds(depth).items():
        with open(f"{folder}/{name}_{depth}", "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
