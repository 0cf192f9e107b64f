#!/usr/bin/env python3
"""Writes a deterministic schema with N named complex types and the
parameters file that imports it.

Usage: gen_xsd.py N FOLDER [DSN] [MESSAGESET]

The types T0 .. T(N-1) form a binary tree under the root element (Ti holds
elements of the types T(2i+1) and T(2i+2)), so one message reaches all of
them. Every type uses simple elements of several built-in types, a reference
to a global element, a group and an attributeGroup shared by all types,
attributes with a shared name, restricted simple types; every fourth type
starts an extension chain of three, every eighth holds an anonymous complex
element and every fifth an anonymous simple type. The shared declarations
live in an included file.
"""
import sys

import bench_input

XSD = "http://www.w3.org/2001/XMLSchema"


def common_schema():
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- Declarations shared by every type of the benchmark schema. -->
<xsd:schema xmlns:xsd="{XSD}">
  <xsd:element name="note" type="xsd:string"/>
  <xsd:element name="stamp" type="xsd:date"/>
  <xsd:simpleType name="CodeType">
    <xsd:restriction base="xsd:string">
      <xsd:maxLength value="12"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="ShortCode">
    <xsd:restriction base="CodeType">
      <xsd:maxLength value="4"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:group name="AuditGroup">
    <xsd:sequence>
      <xsd:element name="createdBy" type="xsd:string"/>
      <xsd:element name="createdAt" type="xsd:time" minOccurs="0"/>
      <xsd:element ref="stamp"/>
    </xsd:sequence>
  </xsd:group>
  <xsd:attributeGroup name="CommonAttrs">
    <xsd:attribute name="lang" type="xsd:language"/>
    <xsd:attribute name="version" type="xsd:decimal" use="optional"/>
  </xsd:attributeGroup>
</xsd:schema>
"""


def content(i, n):
    """The sequence and attributes of type Ti (without the enclosing tags)."""
    out = []
    out.append("      <xsd:sequence>")
    out.append(f'        <xsd:element name="name{i}" type="xsd:string"/>')
    out.append(f'        <xsd:element name="count{i}" type="xsd:int" minOccurs="0"/>')
    out.append(f'        <xsd:element name="when{i}" type="xsd:date"/>')
    code = "ShortCode" if i % 2 else "CodeType"
    out.append(f'        <xsd:element name="code{i}" type="{code}"/>')
    out.append('        <xsd:element ref="note" minOccurs="0"/>')
    out.append('        <xsd:group ref="AuditGroup"/>')
    out.append("        <xsd:choice>")
    out.append(f'          <xsd:element name="mail{i}" type="xsd:anyURI"/>')
    out.append(f'          <xsd:element name="phone{i}" type="xsd:token"/>')
    out.append("        </xsd:choice>")
    if i % 5 == 0:
        out.append(f'        <xsd:element name="level{i}">')
        out.append("          <xsd:simpleType>")
        out.append('            <xsd:restriction base="xsd:int">')
        out.append('              <xsd:minInclusive value="0"/>')
        out.append("            </xsd:restriction>")
        out.append("          </xsd:simpleType>")
        out.append("        </xsd:element>")
    if i % 8 == 0:
        out.append(f'        <xsd:element name="detail{i}" maxOccurs="unbounded">')
        out.append("          <xsd:complexType>")
        out.append("            <xsd:sequence>")
        out.append(f'              <xsd:element name="line{i}" type="xsd:decimal"/>')
        out.append('              <xsd:element name="remark" type="xsd:string" minOccurs="0"/>')
        out.append("            </xsd:sequence>")
        out.append('            <xsd:attribute name="kind" type="xsd:string"/>')
        out.append("          </xsd:complexType>")
        out.append("        </xsd:element>")
    for c in (2 * i + 1, 2 * i + 2):
        if c < n:
            out.append(f'        <xsd:element name="c{c}" type="T{c}" minOccurs="0" maxOccurs="unbounded"/>')
    out.append("      </xsd:sequence>")
    out.append('      <xsd:attribute name="id" type="xsd:ID"/>')
    out.append(f'      <xsd:attribute name="a{i}" type="xsd:string"/>')
    out.append('      <xsd:attributeGroup ref="CommonAttrs"/>')
    return out


def main_schema(n):
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f"<!-- Benchmark schema: {n} named complex types under one root. -->",
        f'<xsd:schema xmlns:xsd="{XSD}">',
        '  <xsd:include schemaLocation="bench-common.xsd"/>',
        '  <xsd:element name="root" type="T0"/>',
    ]
    for i in range(n):
        out.append(f'  <xsd:complexType name="T{i}">')
        # Types 4k+2 and 4k+3 extend their predecessor: a chain of three.
        if i % 4 in (2, 3):
            out.append("    <xsd:complexContent>")
            out.append(f'      <xsd:extension base="T{i - 1}">')
            out.extend("  " + line for line in content(i, n))
            out.append("      </xsd:extension>")
            out.append("    </xsd:complexContent>")
        else:
            out.extend(line[2:] for line in content(i, n))
        out.append("  </xsd:complexType>")
    out.append("</xsd:schema>")
    return "\n".join(out) + "\n"


def main(argv):
    return bench_input.run(
        argv, lambda n: {"bench-common.xsd": common_schema(), "bench.xsd": main_schema(n)}, "xsd.params",
        "bench.xsd", "root", "BenchXsd")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
