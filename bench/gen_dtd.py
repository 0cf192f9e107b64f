#!/usr/bin/env python3
"""Writes a deterministic DTD with about N element declarations and the
parameters file that imports it.

Usage: gen_dtd.py N FOLDER [DSN] [MESSAGESET]

The branch elements B0 .. B(M-1), M = N / 3, form a binary tree under the
root B0 (Bk names B(2k+1) and B(2k+2) in a choice); each branch also holds
two leaves of its own and the shared leaves of an external parameter entity
file. Parameter entities give the leaf content and the common attributes;
every tenth branch's ATTLIST sits in an INCLUDE section chosen through an
entity, and an IGNORE section holds declarations that must not count.
"""
import sys

import bench_input


def shared_entities():
    return """<!-- Leaves shared by every branch, read through a SYSTEM entity. -->
<!ELEMENT note %text;>
<!ELEMENT stamp %text;>
<!ATTLIST stamp zone CDATA #IMPLIED>
"""


def dtd(n):
    m = max(1, n // 3)
    out = [
        f"<!-- Benchmark DTD: {m} branch elements and {2 * m} leaves under one root. -->",
        '<!ENTITY % text "(#PCDATA)">',
        '<!ENTITY % common.attrs "id ID #IMPLIED lang CDATA #IMPLIED">',
        '<!ENTITY % kinds "(a|b|c)">',
        '<!ENTITY % use.extra "INCLUDE">',
        '<!ENTITY % use.old "IGNORE">',
        '<!ENTITY % shared SYSTEM "bench-shared.ent">',
        "%shared;",
        "<![%use.old;[",
        "<!ELEMENT B0 (#PCDATA)>",
        "<!ATTLIST B0 ignored CDATA #IMPLIED>",
        "]]>",
    ]
    for k in range(m):
        kids = [f"B{c}" for c in (2 * k + 1, 2 * k + 2) if c < m]
        model = f"L{k}a, L{k}b?, note*, stamp?"
        if kids:
            model += ", (" + " | ".join(kids) + ")+"
        out.append(f"<!ELEMENT B{k} ({model})>")
        attlist = f'<!ATTLIST B{k} %common.attrs; code{k} CDATA #REQUIRED kind %kinds; "a">'
        if k % 10 == 0:
            out.append("<![%use.extra;[")
            out.append(attlist)
            out.append("]]>")
        else:
            out.append(attlist)
        out.append(f"<!ELEMENT L{k}a %text;>")
        out.append(f"<!ELEMENT L{k}b %text;>")
        if k % 4 == 0:
            out.append(f"<!ATTLIST L{k}b unit CDATA #IMPLIED lang CDATA #IMPLIED>")
    return "\n".join(out) + "\n"


def main(argv):
    return bench_input.run(
        argv, lambda n: {"bench-shared.ent": shared_entities(), "bench.dtd": dtd(n)}, "dtd.params", "bench.dtd",
        "B0", "BenchDtd")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
