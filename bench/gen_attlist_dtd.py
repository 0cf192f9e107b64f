#!/usr/bin/env python3
"""Writes a deterministic DTD with large attribute lists, the parameters
file that imports it and a tiny document of its root element.

Usage: gen_attlist_dtd.py N FOLDER [DSN] [MESSAGESET]

The elements E0 .. E(N-1) form a binary tree under the root E0 (Ek holds
E(2k+1) and E(2k+2) in a repeated choice; the others hold text). Each has an
ATTLIST of 40 to 60 attributes (about 50,000 definitions at N = 1000): the
core attributes of a parameter entity (its one ID among them), the link
attributes of another in every third element, names shared by many elements
and names of its own, of mixed types (CDATA, enumerations inline and through
entities, IDREF, IDREFS, NMTOKEN, NMTOKENS, NOTATION in every fifth element)
and defaults (#REQUIRED, #IMPLIED, #FIXED, a value). Every tenth element has
a second ATTLIST, of two names of its own and one of seven shared by them. The root asks for no attribute, so tiny.xml is "<E0/>".
"""
import sys

import bench_input

# The shared names and their declarations: each name keeps one type and
# default wherever it is used, as a vocabulary's common attributes do.
SHARED = 240
SHARED_KINDS = [
    'CDATA #IMPLIED',
    '%status; "draft"',
    'NMTOKEN #IMPLIED',
    'CDATA "0"',
    '%flag; #IMPLIED',
    'NMTOKENS #IMPLIED',
    'CDATA #FIXED "1.0"',
    'IDREF #IMPLIED',
]

# Own attributes by position: type and default; #REQUIRED ones are #IMPLIED
# on the root, so that the tiny document needs none.
OWN_KINDS = [
    'CDATA #IMPLIED',
    'CDATA #REQUIRED',
    '(small|medium|large) "medium"',
    'NMTOKEN #IMPLIED',
    '%flag; "no"',
    'CDATA "unset"',
    'IDREFS #IMPLIED',
    '(a{k}|b{k}|c{k}|d{k}) #IMPLIED',
    'CDATA #FIXED "v{k}"',
    'NMTOKENS "x y"',
    '%status; #REQUIRED',
    'IDREF #IMPLIED',
]


def header():
    return "\n".join([
        "<!-- Benchmark DTD: large attribute lists. -->",
        '<!ENTITY % status "(draft|review|final|retired)">',
        '<!ENTITY % flag "(yes|no)">',
        '<!ENTITY % core.attrs "id ID #IMPLIED class CDATA #IMPLIED style CDATA #IMPLIED '
        'title CDATA #IMPLIED lang NMTOKEN #IMPLIED dir (ltr|rtl) \'ltr\'">',
        '<!ENTITY % link.attrs "href CDATA #IMPLIED target IDREF #IMPLIED targets IDREFS #IMPLIED">',
        '<!NOTATION png SYSTEM "image/png">',
        '<!NOTATION gif SYSTEM "image/gif">',
    ])


def attribute(name, kind, k):
    kind = kind.replace("{k}", str(k))
    if k == 0:
        kind = kind.replace("#REQUIRED", "#IMPLIED")
    return f"  {name} {kind}"


def attlist(n_elements, k):
    count = 40 + (k * 7) % 21
    parts = ["  %core.attrs;"]
    used = 6
    if k % 3 == 0:
        parts.append("  %link.attrs;")
        used += 3
    if k % 5 == 0:
        parts.append("  format NOTATION (png|gif) #IMPLIED")
        used += 1
    # About half shared names, picked by a stride so that each is used by
    # many elements; the rest are the element's own.
    shared = (count - used) // 2
    for j in range(shared):
        s = (k * 37 + j * 11) % SHARED
        parts.append(attribute(f"s{s}", SHARED_KINDS[s % len(SHARED_KINDS)], k))
    for j in range(count - used - shared):
        parts.append(attribute(f"e{k}a{j}", OWN_KINDS[(j + k) % len(OWN_KINDS)], k))
    return f"<!ATTLIST E{k}\n" + "\n".join(parts) + ">"


def dtd(n):
    n = max(1, n)
    out = [header()]
    for k in range(n):
        kids = [f"E{c}" for c in (2 * k + 1, 2 * k + 2) if c < n]
        out.append(f"<!ELEMENT E{k} ({' | '.join(kids)})*>" if kids else f"<!ELEMENT E{k} (#PCDATA)>")
        out.append(attlist(n, k))
        if k % 10 == 0:
            out.append(f'<!ATTLIST E{k} more{k} CDATA #IMPLIED rank{k} NMTOKEN "1" x{k % 7} CDATA #IMPLIED>')
    return "\n".join(out) + "\n"


def main(argv):
    return bench_input.run(
        argv, lambda n: {"bench.dtd": dtd(n), "tiny.xml": "<E0/>\n"}, "dtd.params", "bench.dtd", "E0",
        "BenchAttlist")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
