// Row operations of the schema model tables and element name qualification.
#include "schema_model.h"

#include "name_table.h"
#include "resolution.h"
#include "vocabulary.h"
#include "xsd_run.h"

namespace xsd {

// Adds rows to the four model tables and keeps their indexes in step. A row's id is its index,
// counted from 1 because row 0 means "none", and rows refer to each other by these ids, since a
// growing vector may move its rows. An element tag passes through createElementQName to a row
// shared by its qualified name, an anonymous type gets a name from createNameForType, and
// createTypeEntryEntry chains members to their type. When several rows are recorded for one tag,
// the first stays the one found by xmlId.
void SchemaModel::setTypeXmlId(int typeId, int xmlId) {
  types[static_cast<std::size_t>(typeId)].xmlId = xmlId;
  typeByXmlId.try_emplace(xmlId, typeId);
}

// A taken name yields 0, not the existing row, so the caller must test the result before using it
// as an index. Names are compared by NameTable offset.
int createTypeEntry(XsdRun& run, int name) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> createTypeEntry: %s\n", run.rs.names.at(name));
  auto& m = run.model;
  int typeId = 0;
  if (m.typeByName.find(name) == m.typeByName.end()) {
    m.types.emplace_back();
    // Row 0 is counted out, so after the append the count equals the new row's index: the first
    // type gets 1.
    typeId = m.typeCount();
    m.types.back().name = name;
    m.typeByName.emplace(name, typeId);
  }
  if (trace) con.print("<== createTypeEntry returned %d\n", typeId);
  return typeId;
}

int findTypeByXmlId(const XsdRun& run, int xmlId) {
  // Uses find, not the index operator, so a miss adds no entry to the map.
  auto it = run.model.typeByXmlId.find(xmlId);
  return it == run.model.typeByXmlId.end() ? 0 : it->second;
}

// Each type has two doubly linked chains through the one table. If rows 1, 2 and 3 are an element,
// an attribute and an element of the same type, then firstElem is 1 and lastElem 3, row 1 has next
// 3, row 3 has prev 1, and firstAttr and lastAttr are both 2.
void createTypeEntryEntry(XsdRun& run, int typeId, int entryType, int entryId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) {
    con.print("==> createTypeEntryEntry: typeId %d, entryId %d, entryType %d \n", typeId, entryId, entryType);
  }
  auto& m = run.model;
  m.typeEntries.emplace_back();
  const int n = m.typeEntryCount();
  // This reference stays valid because the table does not grow again in this function.
  TypeEntryEntry& row = m.typeEntries.back();
  row.type = typeId;
  if (entryType == kElementMember) {
    row.flags |= kElementMember;
    row.elem = entryId;
  } else if (entryType == kAttributeMember) {
    row.flags |= kAttributeMember;
    row.attr = entryId;
  } else {
    con.print("Unrecognized type entry %d\n", entryType);
    run.rs.setError();
  }
  if (typeId < 1 || typeId > m.typeCount()) {
    con.print("*****Error - Invalid type table index %d\n", typeId);
    run.rs.setError();
  } else {
    TypeEntry& t = m.types[static_cast<std::size_t>(typeId)];
    const bool elementChain = entryType == kElementMember;
    // Bound to the type's own fields, so the assignments below change the chosen chain's ends in
    // the Types Table.
    int& first = elementChain ? t.firstElem : t.firstAttr;
    int& last = elementChain ? t.lastElem : t.lastAttr;
    if (first == 0) {
      first = n;
    } else {
      // The old last row is linked both ways before last moves on to the new row.
      row.prev = last;
      m.typeEntries[static_cast<std::size_t>(last)].next = n;
    }
    last = n;
  }
  if (trace) con.print("<== createTypeEntryEntry created key %d \n", n);
}

namespace {

// The prefix of the first [NAMESPACEPREFIX] entry for a namespace.
bool findParamsPrefixEntry(const XsdRun& run, int nameSpace, int& prefix) {
  // Namespaces are compared by number, not by text; without a match prefix is left unchanged.
  for (const auto& np : run.rs.namespacePrefixes) {
    if (np.nameSpace == nameSpace) {
      prefix = np.prefix;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string createElementQName(XsdRun& run, int xmlId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  const XmlTables& xml = run.xml;
  const XmlTag& tag = xml.tagAt(xmlId);
  const char* plain = run.rs.names.at(tag.name);
  if (trace) con.print("==> createElementQName: xmlId %d %s\n", xmlId, plain);

  std::string result = plain;
  int schemaId = 0;
  if (run.rs.parms.usePrefixes) {
    bool global = false;
    if (xml.tagAt(tag.parent).elemType == TagKind::Schema) {
      schemaId = tag.parent;
      global = true;
    } else {
      for (int p = xml.tagAt(tag.parent).parent; p != 0;
           p = xml.tagAt(p).parent) {
        if (xml.tagAt(p).elemType == TagKind::Schema) {
          schemaId = p;
          break;
        }
      }
    }
    if (schemaId == 0) {
      con.print("*****Warning - no schema found for xmlId=%d\n", xmlId);
    } else {
      const XmlTag& schema = xml.tagAt(schemaId);
      bool qualify;
      if ((tag.formFlags & (form::kQualified | form::kUnqualified)) != 0) {
        qualify = (tag.formFlags & form::kQualified) != 0;
      } else if (schema.targetNamespace == 0) {
        qualify = false;
      } else {
        qualify = global || (schema.formFlags & form::kElementQualified) != 0;
      }
      if (qualify && schema.targetNamespace != 0) {
        int prefix = 0;
        if (findParamsPrefixEntry(run, schema.targetNamespace, prefix)) {
          result = std::string(run.rs.names.at(prefix)) + ":" + plain;
        } else {
          con.print("*****Warning - name should be qualified but no prefix in parameters file for %s\n",
                    plain);
        }
      }
    }
  }
  if (trace) con.print("<== createElementQName returned %s schemaId=%d\n", result.c_str(), schemaId);
  return result;
}

int createElementEntry(XsdRun& run, int xmlId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) {
    con.print("==> createElementEntry: xmlId %d %s\n", xmlId,
              run.rs.names.at(run.xml.tagAt(xmlId).name));
  }
  std::string qname = createElementQName(run, xmlId);
  auto& m = run.model;
  int elemId;
  auto it = m.elementByName.find(qname);
  if (it != m.elementByName.end()) {
    elemId = it->second;
  } else {
    const int name = common::insertName(run.rs, qname);
    m.elements.emplace_back();
    elemId = m.elementCount();
    m.elements.back().name = name;
    m.elementByName.emplace(std::move(qname), elemId);
  }
  if (trace) {
    con.print("<== createElementEntry returned elemId %d for %s\n", elemId,
              run.rs.names.at(m.elements[static_cast<std::size_t>(elemId)].name));
  }
  return elemId;
}

// No lookup is made, so the same name twice gives two rows. The datatype is stored in one byte and
// must lie in 0 to 255.
int createAttrEntry(XsdRun& run, int name, int datatype) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> createAttrEntry: name %s dataType %d\n", run.rs.names.at(name), datatype);
  auto& m = run.model;
  m.attributes.emplace_back();
  const int attrId = m.attributeCount();
  m.attributes.back().name = name;
  m.attributes.back().datatype = static_cast<std::uint8_t>(datatype);
  if (trace) con.print("<== createAttrEntry returned attrId %d for %s\n", attrId, run.rs.names.at(name));
  return attrId;
}

int createNameForType(XsdRun& run, int xmlId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  const XmlTables& xml = run.xml;
  if (trace) con.print("==> createNameForType: XMLtypeId=%d\n", xmlId);
  int owner = 0;
  for (int p = xml.tagAt(xmlId).parent; p != 0;
       p = xml.tagAt(p).parent) {
    const TagKind kind = xml.tagAt(p).elemType;
    if (kind == TagKind::Element || kind == TagKind::Attribute) {
      owner = p;
      break;
    }
  }
  int name = 0;
  if (owner == 0) {
    con.print("*****Error - Anonymous type without element or attribute XMLid=%d\n", xmlId);
    run.rs.setError();
  } else {
    name =
        common::insertName(run.rs, std::string(run.rs.names.at(xml.tagAt(owner).name)) + "_ANON");
  }
  if (trace) con.print("==> createNameForType returned %s for XMLtypeId=%d\n", run.rs.names.at(name), xmlId);
  return name;
}

}  // namespace xsd
