// Tag and datatype vocabularies, start-tag counters, and attribute reading
// into the current XML Tags Table row and the namespace tables.
#include "vocabulary.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

#include "name_table.h"
#include "text_utils.h"
#include "xml_scanner.h"
#include "xsd_run.h"

namespace xsd {
namespace {

template <typename Number>
struct VocabEntry {
  std::string_view name;
  Number number;
};

// Spellings are the recognised ones: "appInfo" with a capital I.
constexpr std::array<VocabEntry<TagKind>, 47> kTags{{
    {"element", TagKind::Element},
    {"attribute", TagKind::Attribute},
    {"attributeGroup", TagKind::AttributeGroup},
    {"group", TagKind::Group},
    {"simpleType", TagKind::SimpleType},
    {"complexType", TagKind::ComplexType},
    {"simpleContent", TagKind::SimpleContent},
    {"complexContent", TagKind::ComplexContent},
    {"sequence", TagKind::Sequence},
    {"choice", TagKind::Choice},
    {"all", TagKind::All},
    {"any", TagKind::Any},
    {"annotation", TagKind::Annotation},
    {"appInfo", TagKind::AppInfo},
    {"documentation", TagKind::Documentation},
    {"anyAttribute", TagKind::AnyAttribute},
    {"extension", TagKind::Extension},
    {"field", TagKind::Field},
    {"import", TagKind::Import},
    {"include", TagKind::Include},
    {"key", TagKind::Key},
    {"keyref", TagKind::Keyref},
    {"list", TagKind::List},
    {"notation", TagKind::Notation},
    {"pattern", TagKind::Pattern},
    {"redefine", TagKind::Redefine},
    {"restriction", TagKind::Restriction},
    {"schema", TagKind::Schema},
    {"selector", TagKind::Selector},
    {"union", TagKind::Union},
    {"unique", TagKind::Unique},
    {"duration", TagKind::Duration},
    {"encoding", TagKind::Encoding},
    {"enumeration", TagKind::Enumeration},
    {"length", TagKind::Length},
    {"maxExclusive", TagKind::MaxExclusive},
    {"maxInclusive", TagKind::MaxInclusive},
    {"maxLength", TagKind::MaxLength},
    {"minExclusive", TagKind::MinExclusive},
    {"minInclusive", TagKind::MinInclusive},
    {"minLength", TagKind::MinLength},
    {"period", TagKind::Period},
    {"precision", TagKind::Precision},
    {"scale", TagKind::Scale},
    {"whiteSpace", TagKind::WhiteSpace},
    {"totalDigits", TagKind::TotalDigits},
    {"fractionDigits", TagKind::FractionDigits},
}};

// The draft spellings "Qname", "name" and "notation" and the draft names of
// the date and time types stay recognised; the last five rows give the
// Recommendation's names the numbers of their draft equivalents.
constexpr std::array<VocabEntry<std::uint8_t>, 60> kDatatypes{{
    {"string", 1},          {"base64Binary", 2},       {"binary", 3},
    {"boolean", 4},         {"byte", 5},               {"CDATA", 6},
    {"century", 7},         {"date", 8},               {"decimal", 9},
    {"double", 10},         {"ENTITIES", 11},          {"ENTITY", 12},
    {"float", 13},          {"gDay", 14},              {"gMonth", 15},
    {"gMonthDay", 16},      {"gYear", 17},             {"gYearMonth", 18},
    {"hexBinary", 19},      {"ID", 20},                {"IDREF", 21},
    {"IDREFS", 22},         {"int", 23},               {"integer", 24},
    {"language", 25},       {"long", 26},              {"month", 27},
    {"name", 28},           {"NCName", 29},            {"negativeInteger", 30},
    {"NMTOKEN", 31},        {"NMTOKENS", 32},          {"nonNegativeInteger", 33},
    {"nonPositiveInteger", 34}, {"normalizedString", 35}, {"notation", 36},
    {"positiveInteger", 37}, {"Qname", 38},            {"recurringDate", 39},
    {"recurringDay", 40},   {"recurringDuration", 41}, {"short", 42},
    {"time", 43},           {"timeDuration", 44},      {"timeInstant", 45},
    {"timePeriod", 46},     {"token", 47},             {"unsignedByte", 48},
    {"unsignedInt", 49},    {"unsignedLong", 50},      {"unsignedShort", 51},
    {"anyURI", 52},         {"year", 53},              {"anyType", 54},
    {"anySimpleType", 55},
    {"dateTime", 45},       {"duration", 44},          {"QName", 38},
    {"Name", 28},           {"NOTATION", 36},
}};

template <typename Entry, std::size_t N>
constexpr std::array<Entry, N> sortedByName(std::array<Entry, N> a) {
  std::sort(a.begin(), a.end(), [](const Entry& x, const Entry& y) { return x.name < y.name; });
  return a;
}

// The entry of a table sorted by name; nullptr when no entry has the name.
template <typename Entry, std::size_t N>
const Entry* findByName(const std::array<Entry, N>& table, std::string_view name) {
  auto it =
      std::lower_bound(table.begin(), table.end(), name, [](const Entry& e, std::string_view n) { return e.name < n; });
  return it != table.end() && it->name == name ? &*it : nullptr;
}

constexpr auto kTagsByName = sortedByName(kTags);
constexpr auto kDatatypesByName = sortedByName(kDatatypes);

static_assert(kTags[13].name == "appInfo" && kTags[13].number == TagKind::AppInfo);
static_assert(kDatatypes[37].name == "Qname" && kDatatypes[37].number == 38);

template <typename Number, std::size_t N>
Number lookUp(const std::array<VocabEntry<Number>, N>& table, std::string_view name) {
  const VocabEntry<Number>* e = findByName(table, name);
  return e != nullptr ? e->number : Number{};
}

// Leading decimal digits of an occurrence value; -1 for "unbounded" or "*".
// Values too large for an int saturate instead of overflowing.
int occursValue(std::string_view v) {
  if (v == "unbounded" || v == "*") return -1;
  long long n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    n = std::min<long long>(n * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(n);
}

// Form values set one of two bits after clearing both; false for a bad value.
bool setFormBits(std::uint8_t& flags, std::string_view v, std::uint8_t qualified, std::uint8_t unqualified) {
  if (v != "qualified" && v != "unqualified") return false;
  flags = static_cast<std::uint8_t>(flags & ~(qualified | unqualified));
  flags = static_cast<std::uint8_t>(flags | (v == "qualified" ? qualified : unqualified));
  return true;
}

void orBits(std::uint8_t& field, std::uint8_t bits) { field = static_cast<std::uint8_t>(field | bits); }

bool startsWithEither(std::string_view v, char lower, char upper) {
  return !v.empty() && (v[0] == lower || v[0] == upper);
}

// Block and final share one shape. The value is a list of blank-separated
// tokens: the Recommendation's singular values set the bits of the plural
// ones; list and union (final only) are valid values that no bit stands for.
// False, with nothing set, when a token is not recognised or there is none.
bool derivationBits(std::string_view v, bool final, std::uint8_t extensions, std::uint8_t restrictions,
                    std::uint8_t& bits) {
  bits = 0;
  bool any = false;
  for (std::size_t at = v.find_first_not_of(" \t\r\n"); at != std::string_view::npos;
       at = v.find_first_not_of(" \t\r\n", at)) {
    const std::size_t end = std::min(v.find_first_of(" \t\r\n", at), v.size());
    const std::string_view token = v.substr(at, end - at);
    at = end;
    any = true;
    if (token == "extensions" || token == "extension") {
      orBits(bits, extensions);
    } else if (token == "restrictions" || token == "restriction") {
      orBits(bits, restrictions);
    } else if (token == "#all") {
      orBits(bits, static_cast<std::uint8_t>(extensions | restrictions));
    } else if (!final || (token != "list" && token != "union")) {
      bits = 0;
      return false;
    }
  }
  return any;
}

// One attribute being applied: the current row, and the attribute's local
// name and value.
struct AttributeUse {
  XsdRun& run;
  XmlTag& row;
  std::string_view local;
  std::string_view value;

  int pooled() const { return common::insertName(run.rs, value); }
  int valueLen() const { return static_cast<int>(value.size()); }
};

// The form attributes: a bad value is an error.
void applyForm(const AttributeUse& a, std::uint8_t qualified, std::uint8_t unqualified) {
  if (!setFormBits(a.row.formFlags, a.value, qualified, unqualified)) {
    a.run.rs.con.print("invalid value for attribute %.*s value %.*s\n", static_cast<int>(a.local.size()),
                       a.local.data(), a.valueLen(), a.value.data());
    a.run.rs.setError();
  }
}

void applyUse(const AttributeUse& a) {
  static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 5> kUse{{
      {"required", flag::kUseRequired},
      {"optional", flag::kUseOptional},
      {"prohibited", flag::kUseProhibited},
      {"default", flag::kUseDefault},
      {"fixed", flag::kUseFixed},
  }};
  auto it = std::find_if(kUse.begin(), kUse.end(), [&](const auto& u) { return u.first == a.value; });
  if (it != kUse.end()) {
    orBits(a.row.flags, it->second);
  } else {
    a.run.rs.con.print("*****Error - value (%.*s) for use attribute not recognized\n", a.valueLen(), a.value.data());
  }
}

void applyProcessContents(const AttributeUse& a) {
  if (a.value == "strict") {
    orBits(a.row.derivation, derivation::kProcessStrict);
  } else if (a.value == "lax") {
    orBits(a.row.derivation, derivation::kProcessLax);
  } else if (a.value == "skip") {
    orBits(a.row.derivation, derivation::kProcessSkip);
  } else {
    a.run.rs.con.print("*****Invalid value found for processContents item - %.*s\n", a.valueLen(), a.value.data());
  }
}

// Adds the bits of a block or final value to the row; false, with nothing
// added, when the value is not recognised.
bool addDerivationBits(const AttributeUse& a, bool final, std::uint8_t extensions, std::uint8_t restrictions) {
  std::uint8_t bits = 0;
  if (!derivationBits(a.value, final, extensions, restrictions, bits)) return false;
  orBits(a.row.derivation, bits);
  return true;
}

// "attibute" in the two messages below is the program's own spelling, which
// run logs and their tests hold: keep it.
void applyBlock(const AttributeUse& a) {
  if (!addDerivationBits(a, false, derivation::kBlockExtensions, derivation::kBlockRestrictions)) {
    a.run.rs.con.print("*****Invalid value found for block attibute - %.*s\n", a.valueLen(), a.value.data());
  }
}

void applyFinal(const AttributeUse& a) {
  if (!addDerivationBits(a, true, derivation::kFinalExtensions, derivation::kFinalRestrictions)) {
    a.run.rs.con.print("*****Invalid value found for final attibute - %.*s\n", a.valueLen(), a.value.data());
  }
}

// The yes/no attributes: only the first character of the value counts.
void flagOnFirst(const AttributeUse& a, char lower, char upper, std::uint8_t bit) {
  if (startsWithEither(a.value, lower, upper)) orBits(a.row.flags, bit);
}

void acceptAndIgnore(const AttributeUse&) {}

struct AttributeRule {
  std::string_view name;  // the local name
  void (*apply)(const AttributeUse& a);
};

// What each schema attribute sets in its tag's row. Names are pooled as
// written; a type or base that names a built-in datatype sets only the
// datatype number, and a base is pooled without its prefix.
constexpr auto kAttributeRules = std::to_array<AttributeRule>({
    {"targetNamespace", [](const AttributeUse& a) { a.row.targetNamespace = a.pooled(); }},
    {"elementFormDefault",
     [](const AttributeUse& a) { applyForm(a, form::kElementQualified, form::kElementUnqualified); }},
    {"attributeFormDefault",
     [](const AttributeUse& a) { applyForm(a, form::kAttributeQualified, form::kAttributeUnqualified); }},
    {"form", [](const AttributeUse& a) { applyForm(a, form::kQualified, form::kUnqualified); }},
    {"name", [](const AttributeUse& a) { a.row.name = a.pooled(); }},
    {"ref", [](const AttributeUse& a) { a.row.ref = a.pooled(); }},
    {"type",
     [](const AttributeUse& a) {
       a.row.datatype = datatypeOf(a.value);
       if (a.row.datatype == 0) a.row.typeName = a.pooled();
     }},
    {"base",
     [](const AttributeUse& a) {
       const std::string_view rest = afterFirstColon(a.value);
       a.row.baseDatatype = datatypeOf(rest);
       if (a.row.baseDatatype == 0) a.row.baseName = common::insertName(a.run.rs, rest);
     }},
    {"minOccurs", [](const AttributeUse& a) { a.row.minOccurs = occursValue(a.value); }},
    {"maxOccurs", [](const AttributeUse& a) { a.row.maxOccurs = occursValue(a.value); }},
    {"use", applyUse},
    {"value", [](const AttributeUse& a) { a.row.value = a.pooled(); }},
    {"xpath", [](const AttributeUse& a) { a.row.xpath = a.pooled(); }},
    {"schemaLocation", [](const AttributeUse& a) { a.row.schemaLocation = a.pooled(); }},
    {"noNamespaceSchemaLocation", [](const AttributeUse& a) { a.row.noNamespaceSchemaLocation = a.pooled(); }},
    {"namespace", [](const AttributeUse& a) { a.row.nameSpace = a.pooled(); }},
    {"mixed", [](const AttributeUse& a) { flagOnFirst(a, 'y', 'Y', flag::kMixed); }},
    {"fixed", [](const AttributeUse& a) { flagOnFirst(a, 'y', 'Y', flag::kFixed); }},
    {"abstract", [](const AttributeUse& a) { flagOnFirst(a, 't', 'T', flag::kAbstract); }},
    {"nillable", [](const AttributeUse& a) { flagOnFirst(a, 't', 'T', flag::kNillable); }},
    {"processContents", applyProcessContents},
    {"block", applyBlock},
    {"blockDefault", applyBlock},
    {"final", applyFinal},
    {"finalDefault", applyFinal},
    {"itemType", acceptAndIgnore},
    {"substitutionGroup", acceptAndIgnore},
    {"public", acceptAndIgnore},
    {"system", acceptAndIgnore},
    {"refer", acceptAndIgnore},
    {"lang", acceptAndIgnore},
    {"memberTypes", acceptAndIgnore},
    {"id", acceptAndIgnore},
    {"version", acceptAndIgnore},
    {"default", acceptAndIgnore},
    // A default namespace declaration, applied before the table is looked at.
    {"xmlns", acceptAndIgnore},
});
constexpr auto kAttributeRulesByName = sortedByName(kAttributeRules);

// Every row with a name and a rule, and every name once: a repeated name
// would hide one of its rules.
constexpr bool isCompleteRuleTable() {
  for (std::size_t i = 0; i < kAttributeRulesByName.size(); ++i) {
    if (kAttributeRulesByName[i].name.empty() || kAttributeRulesByName[i].apply == nullptr) return false;
    if (i > 0 && !(kAttributeRulesByName[i - 1].name < kAttributeRulesByName[i].name)) return false;
  }
  return true;
}
static_assert(isCompleteRuleTable());

// Drops the declarations of the rows that do not enclose a child of `parent`:
// rows after it are closed, as the scan goes in document order.
void leaveClosedRows(NamespaceScope& s, int parent) {
  while (!s.open.empty() && s.open.back().xmlId > parent) {
    s.byPrefix[s.open.back().prefix].pop_back();
    s.open.pop_back();
  }
}

// The namespace that `prefix` (0 for the default namespace) is bound to at
// the current row: the nearest declaration on the row or the rows that
// enclose it; nullptr when none declares it.
const char* boundNamespace(XsdRun& run, int prefix) {
  NamespaceScope& s = run.xml.scope;
  const std::vector<XmlnsDef>& defs = run.xml.xmlnsDefs;
  const int current = run.xml.tagCount();
  auto parentOf = [&run](int row) { return run.xml.tagAt(row).parent; };
  // Rows read since the last lookup: their attributes are complete.
  for (int r = s.rowsTaken + 1; r < current; ++r) {
    leaveClosedRows(s, parentOf(r));
    for (; s.defsTaken < defs.size() && defs[s.defsTaken].xmlId <= r; ++s.defsTaken) {
      if (defs[s.defsTaken].xmlId != r) continue;
      s.open.push_back({r, defs[s.defsTaken].prefix});
      s.byPrefix[defs[s.defsTaken].prefix].push_back(defs[s.defsTaken].nameSpace);
    }
    s.rowsTaken = r;
  }
  leaveClosedRows(s, parentOf(current));
  // The current row's own declarations come last in the table.
  if (s.ownRow != current) {
    s.ownRow = current;
    s.own.clear();
    s.ownDefsTaken = s.defsTaken;
    while (s.ownDefsTaken < defs.size() && defs[s.ownDefsTaken].xmlId < current) ++s.ownDefsTaken;
  }
  for (; s.ownDefsTaken < defs.size(); ++s.ownDefsTaken) {
    if (defs[s.ownDefsTaken].xmlId == current) s.own[defs[s.ownDefsTaken].prefix] = defs[s.ownDefsTaken].nameSpace;
  }
  if (auto it = s.own.find(prefix); it != s.own.end()) return run.rs.names.at(it->second);
  if (auto it = s.byPrefix.find(prefix); it != s.byPrefix.end() && !it->second.empty()) {
    return run.rs.names.at(it->second.back());
  }
  return nullptr;
}

// An attribute whose prefix names a namespace other than the schema's own is
// another vocabulary's (ecore:name, ext:form): it says nothing about the
// schema. The schema's namespace is that of the tag itself, or one of the
// XML Schema namespaces. An undeclared prefix is read as it always was.
bool isForeignPrefix(XsdRun& run, std::string_view prefix) {
  if (prefix.empty()) return false;
  if (prefix == "xml" || prefix == "xmlns") return true;  // bound by definition
  const int prefixName = run.rs.names.find(prefix);
  if (prefixName == 0) return false;
  const char* ns = boundNamespace(run, prefixName);
  if (ns == nullptr) return false;
  static constexpr std::array<std::string_view, 3> kSchemaNamespaces{
      "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/2000/10/XMLSchema", "http://www.w3.org/1999/XMLSchema"};
  if (std::find(kSchemaNamespaces.begin(), kSchemaNamespaces.end(), ns) != kSchemaNamespaces.end()) return false;
  const XmlTag& row = run.xml.tags.back();
  const char* tagNs = boundNamespace(run, row.tagPrefix);
  return tagNs == nullptr || std::string_view(tagNs) != ns;
}

void addXmlnsDef(XsdRun& run, int prefix, int nameSpace, int xmlId) {
  XmlnsDef d;
  d.prefix = prefix;
  d.nameSpace = nameSpace;
  d.xmlId = xmlId;
  run.xml.xmlnsDefs.push_back(d);
}

}  // namespace

std::string_view afterFirstColon(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

TagKind findTagType(std::string_view name) { return lookUp(kTagsByName, afterFirstColon(name)); }

TagKind tagTypeOf(XsdRun& run, std::string_view name) {
  const TagKind t = findTagType(name);
  StartTagCounters& c = run.xml.counters;
  switch (t) {
    case TagKind::Element: ++c.element; break;
    case TagKind::Schema: ++c.schema; break;
    case TagKind::Attribute: ++c.attribute; break;
    case TagKind::AttributeGroup: ++c.attributeGroup; break;
    case TagKind::Group: ++c.group; break;
    case TagKind::ComplexType: ++c.complexType; break;
    case TagKind::SimpleType: ++c.simpleType; break;
    case TagKind::ComplexContent: ++c.complexContent; break;
    case TagKind::SimpleContent: ++c.simpleContent; break;
    case TagKind::Restriction: ++c.restriction; break;
    case TagKind::Extension: ++c.extension; break;
    default: break;
  }
  return t;
}

std::uint8_t datatypeOf(std::string_view name) {
  // The cut to 1023 characters comes before the prefix is dropped.
  return lookUp(kDatatypesByName, afterFirstColon(name.substr(0, 1023)));
}

const char* kindWord(TagKind kind) {
  switch (kind) {
    case TagKind::SimpleType: return "simpleType";
    case TagKind::ComplexType: return "complexType";
    case TagKind::Group: return "group";
    case TagKind::AttributeGroup: return "attributeGroup";
    default: return "declaration";
  }
}

int addSchemaPrefix(XsdRun& run, int nameSpace, int prefix, int xmlId) {
  SchemaPrefix s;
  s.nameSpace = nameSpace;
  s.prefix = prefix;
  s.xmlId = xmlId;
  run.xml.schemaPrefixes.push_back(s);
  return static_cast<int>(run.xml.schemaPrefixes.size()) - 1;
}

void processAttribute(XsdRun& run, std::string_view name, std::string_view value) {
  common::RunState& rs = run.rs;
  const int current = run.xml.tagCount();
  XmlTag& row = run.xml.tagAt(current);

  std::string_view prefix;
  std::string_view local = name;
  if (std::size_t colon = name.find(':'); colon != std::string_view::npos) {
    prefix = name.substr(0, colon);
    local = name.substr(colon + 1);
  }
  // A declaration is also keyed by its local name, so xmlns:xmlns adds both
  // namespace rows; beyond that a declaration sets no field (xmlns:name is
  // not a name), nor does a foreign attribute. The prefix xmlns is foreign.
  const bool foreign = isForeignPrefix(run, prefix);
  if (local == "xmlns" && (prefix == "xmlns" || !foreign)) {
    addXmlnsDef(run, 0, common::insertName(run.rs, value), current);
  }
  if (prefix == "xmlns") {
    const int ns = common::insertName(run.rs, value);
    const int p = common::insertName(run.rs, local);
    addSchemaPrefix(run, ns, p, current);
    addXmlnsDef(run, p, ns, current);
  }
  if (foreign) return;

  if (const AttributeRule* rule = findByName(kAttributeRulesByName, local); rule != nullptr) {
    rule->apply(AttributeUse{run, row, local, value});
  } else if (prefix.empty()) {
    rs.con.print("*****Error - unrecognized attribute %.*s found in schema\n", static_cast<int>(local.size()),
                 local.data());
    printScanPosition(run, local.data());
    rs.setError();
  }
  // A prefixed attribute that no rule names is accepted and ignored, as a
  // foreign one is.
}

char* parseAttribute(XsdRun& run, char* p, std::vector<PendingAttribute>* prefixed) {
  common::RunState& rs = run.rs;
  char* nameStart = p;
  while (*p != '\0' && !common::isBlankClass(*p) && *p != '=' && *p != '/' && *p != '>') ++p;
  std::string_view name(nameStart, static_cast<std::size_t>(p - nameStart));
  const int nameLen = static_cast<int>(name.size());
  const std::size_t colon = name.find(':');
  const bool later = prefixed != nullptr && colon != std::string_view::npos && colon != 0 &&
                     name.substr(0, colon) != "xmlns";
  auto apply = [&](std::string_view value) {
    if (later) {
      prefixed->push_back({name, value});
    } else {
      processAttribute(run, name, value);
    }
  };
  p = common::skipBlanks(p);

  if (*p != '=') {
    rs.con.print("*****Error - Attribute %.*s missing equal sign\n", nameLen, name.data());
    printScanPosition(run, name.data());
    rs.setError();
    return p;
  }
  p = common::skipBlanks(p + 1);

  if (*p == '"' || *p == '\'') {
    const char quote = *p;
    char* valueStart = ++p;
    while (*p != '\0' && *p != quote) ++p;
    if (*p == '\0') {
      rs.con.print("***** Error - Attribute %.*s missing trailing quotation mark\n", nameLen, name.data());
      printScanPosition(run, name.data());
      rs.setError();
      return p;
    }
    apply(std::string_view(valueStart, static_cast<std::size_t>(p - valueStart)));
    return p + 1;
  }

  char* valueStart = p;
  while (*p != '\0' && !common::isBlankClass(*p) && *p != '/' && *p != '>') ++p;
  if (*p == '\0') {
    rs.con.print("attribute %.*s value missing leading quotation\n", nameLen, name.data());
    printScanPosition(run, name.data());
    rs.setError();
    return p;
  }
  apply(std::string_view(valueStart, static_cast<std::size_t>(p - valueStart)));
  return common::skipBlanks(p);
}

}  // namespace xsd
