// Derivation: a derived complex type gets copies of its base's members,
// walked again from the base's declaration; a simpleType yields a datatype.
#include "derivation.h"

#include "child_rules.h"
#include "content_walk.h"
#include "facets.h"
#include "resolution.h"
#include "vocabulary.h"
#include "xsd_run.h"

namespace xsd {

// Follows a complexContent to its restriction or extension and hands that tag on with the base's
// row. Every failure below prints its own message and leaves typeId as it was; the caller learns
// of it through errSw, as nothing is returned.
void processComplexContent(XsdRun& run, int contentId, int typeId) {
  if (run.rs.errSw) return;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processComplexContent: contentId=%d, typeId=%d\n", contentId, typeId);
  DepthGuard depth(run, contentId);
  int child = 0;
  // The first restriction or extension wins; other children, such as an annotation written before
  // it, are passed over. When the depth guard refuses, the loop does not run and child stays 0.
  for (int c = run.xml.tagAt(contentId).firstChild; depth.ok() && c != 0; c = run.xml.tagAt(c).nextSibling) {
    const TagKind kind = run.xml.tagAt(c).elemType;
    if (kind == TagKind::Restriction || kind == TagKind::Extension) {
      child = c;
      break;
    }
  }
  // Must be tested before child == 0: a refused guard also leaves child at 0, and the run would
  // then report a missing restriction or extension as well.
  if (!depth.ok()) {
    // reported by the guard
  } else if (child == 0) {
    con.print("*****Error: No restriction or extension found for complexContent id=%d\n", contentId);
    run.rs.setError();
  } else if (run.xml.tagAt(child).baseDatatype == kAnyTypeDatatype) {
    // The long form of a plain complex type: what the derivation holds is
    // the type's own content, walked as if it stood in the complexType.
    for (int c = run.xml.tagAt(child).firstChild; c != 0; c = run.xml.tagAt(c).nextSibling)
      processEntry(run, c, typeId);
  } else {
    // A base that is not anyType has to be found by name as a row of the tags table, because its
    // members are copied by walking that declaration. Row 0 stands for not found.
    const int baseId = findTypeIdFromName(run, child, run.xml.tagAt(child).baseName);
    if (baseId == 0) {
      con.print("*****Error: Unable to find base type for complexContent child=%d\n", child);
      run.rs.setError();
    } else if (run.xml.tagAt(baseId).elemType != TagKind::ComplexType) {
      // A simpleType cannot be the base here, since it has no elements or attributes to copy. The
      // id printed is that of the base, not of the complexContent.
      con.print("*****Error - Base type for XMLid=%d must be complexType\n", baseId);
      run.rs.setError();
    } else {
      // Held until the end of this block, so it covers the whole walk of the base. The base may
      // itself be derived, and a chain that leads back to an earlier type would otherwise recurse
      // without end.
      CycleGuard cycle(run, baseId, child);
      if (cycle.ok()) {
        if (run.xml.tagAt(child).elemType == TagKind::Restriction) {
          processComplexRestriction(run, child, baseId, typeId);
        } else {
          processComplexExtension(run, child, baseId, typeId);
        }
      }
    }
  }
  if (trace) con.print("<== processComplexContent: contentId=%d, typeId=%d\n", contentId, typeId);
}

void processComplexRestriction(XsdRun& run, int restrictId, int baseId, int typeId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace)
    con.print("==> processComplexRestriction: restrictId=%d, baseId=%d, typeId=%d\n", restrictId, baseId,
              typeId);
  // Tested after the entry line, unlike in processComplexExtension, so a trace can show an entry
  // without its exit when errSw was already set.
  if (run.rs.errSw) return;
  // Only baseId is walked; restrictId serves the trace lines.
  addBaseElementsToType(run, typeId, baseId);
  addBaseAttributesToType(run, typeId, baseId);
  if (trace) con.print("<== processComplexRestriction: restrictId=%d, typeId=%d\n", restrictId, typeId);
}

void processComplexExtension(XsdRun& run, int extendId, int baseId, int typeId) {
  if (run.rs.errSw) return;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace)
    con.print("==> processComplexExtension: extendId=%d, baseId=%d, typeId=%d\n", extendId, baseId, typeId);
  addBaseElementsToType(run, typeId, baseId);
  // The second walk passes the extension tag itself as the base: the parameter is simply the tag
  // whose children are walked. With a and b in the base and c in the extension, the elements are
  // met as a, b, c.
  addBaseElementsToType(run, typeId, extendId);
  addBaseAttributesToType(run, typeId, baseId);
  addBaseAttributesToType(run, typeId, extendId);
  if (trace) con.print("<== processComplexExtension: extendId=%d, typeId=%d\n", extendId, typeId);
}

// Walks the children of baseId under the BaseElements rules on behalf of typeId. The tag may be a
// base type's declaration or an extension. If the depth guard refuses, nothing is walked and the
// closing trace line is still printed.
void addBaseElementsToType(XsdRun& run, int typeId, int baseId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) {
    con.print("==> addBaseElementsToType: baseId=%d %s, typeId=%d\n", baseId,
              run.rs.names.at(run.xml.tagAt(baseId).name), typeId);
  }
  DepthGuard depth(run, baseId);
  if (depth.ok()) walkChildren(run, ChildrenOf::BaseElements, baseId, typeId);
  // Both trace lines of this routine begin with "==>": its established form, not a typo.
  if (trace) con.print("==> addBaseElementsToType: baseId=%d, typeId=%d\n", baseId, typeId);
}

// Counterpart of addBaseElementsToType for attributes. It is a separate walk over the same
// children, which lets processComplexExtension finish all elements before the first attribute. The
// simpleContent routines call it too, with their own restriction or extension tag.
void addBaseAttributesToType(XsdRun& run, int typeId, int baseId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) {
    con.print("==> addBaseAttributesToType: baseId=%d %s, typeId=%d\n", baseId,
              run.rs.names.at(run.xml.tagAt(baseId).name), typeId);
  }
  DepthGuard depth(run, baseId);
  if (depth.ok()) walkChildren(run, ChildrenOf::BaseAttributes, baseId, typeId);
  if (trace) con.print("==> addBaseAttributesToType: baseId=%d, typeId=%d\n", baseId, typeId);
}

void processSimpleContent(XsdRun& run, int contentId, int typeId) {
  if (run.rs.errSw) return;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processSimpleContent: contentId=%d, typeId=%d\n", contentId, typeId);
  walkChildren(run, ChildrenOf::SimpleContent, contentId, typeId);
  if (trace) con.print("<== processSimpleContent: contentId=%d, typeId=%d\n", contentId, typeId);
}

int processSimpleRestriction(XsdRun& run, int restrictId, int typeId) {
  if (run.rs.errSw) return 0;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processSimpleRestriction: restrictId=%d, typeId=%d\n", restrictId, typeId);
  // The tag passed as base is the restriction itself, so only what is written inside it is walked.
  addBaseAttributesToType(run, typeId, restrictId);
  // Read straight from the tag; no base is looked up by name here, in contrast to simpleTypeBody.
  const int datatype = run.xml.tagAt(restrictId).baseDatatype;
  if (trace) {
    con.print("<== processSimpleRestriction returned %d restrictId=%d, typeId=%d\n", datatype, restrictId,
              typeId);
  }
  return datatype;
}

int processSimpleExtension(XsdRun& run, int extendId, int typeId) {
  if (run.rs.errSw) return 0;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processSimpleExtension: extendId=%d, typeId=%d\n", extendId, typeId);
  addBaseAttributesToType(run, typeId, extendId);
  const int datatype = run.xml.tagAt(extendId).baseDatatype;
  if (trace)
    con.print("<== processSimpleExtension returned %d extendId=%d, typeId=%d\n", datatype, extendId, typeId);
  return datatype;
}

namespace {

// processSimpleType after its entry line.
int simpleTypeBody(XsdRun& run, int xmlTypeId, SimpleFacets* facets) {
  auto& con = run.rs.con;
  int restriction = 0;
  bool listOrUnion = false;
  // A restriction ends the search and takes precedence: a list or union seen before it has no
  // effect, because the test below also asks for restriction == 0.
  for (int c = run.xml.tagAt(xmlTypeId).firstChild; c != 0; c = run.xml.tagAt(c).nextSibling) {
    const TagKind kind = run.xml.tagAt(c).elemType;
    if (kind == TagKind::Restriction) {
      restriction = c;
      break;
    }
    listOrUnion = listOrUnion || kind == TagKind::List || kind == TagKind::Union;
  }
  // A list or a union is text like any simple value: a string.
  if (restriction == 0 && listOrUnion) {
    // Lengths gathered nearer in the chain stay stored, but maxLengthOf then leaves them out. A
    // restriction with maxLength 5 over a list means five items, so 5 must not become a bound in
    // characters.
    if (facets != nullptr) facets->listOrUnion = true;
    return kDatatypeString;
  }
  if (restriction == 0) {
    con.print("*****Error - no restriction element for simpleType %d\n", xmlTypeId);
    run.rs.setError();
    return 0;
  }
  // Has to come before the step to the base, because collectFacets fills only what is still unset.
  // With maxLength 10 here and 20 in the base, 10 is stored first and the 20 is ignored.
  if (facets != nullptr) collectFacets(run, restriction, *facets);
  const XmlTag& r = run.xml.tagAt(restriction);
  // A built-in base ends the chain; its datatype is handed back unchanged through all the levels
  // above.
  if (r.baseDatatype != 0) return r.baseDatatype;
  const int baseName = r.baseName;
  if (baseName == 0) {
    // Without a base the restriction derives from the anonymous simpleType
    // it holds.
    for (int c = r.firstChild; c != 0; c = run.xml.tagAt(c).nextSibling) {
      if (run.xml.tagAt(c).elemType == TagKind::SimpleType) return processSimpleType(run, c, facets);
    }
  }
  // Also reached with baseName 0, when a restriction without a base holds no simpleType either.
  const int baseId = findTypeIdFromName(run, restriction, baseName);
  if (baseId == 0) {
    con.print("*****Error - Invalid base type %s for simpleType %d\n", run.rs.names.at(baseName), xmlTypeId);
    run.rs.setError();
    return 0;
  }
  // Goes through processSimpleType and not straight to this function, so that each level of the
  // chain passes the depth and cycle guards.
  return processSimpleType(run, baseId, facets);
}

}  // namespace

int processSimpleType(XsdRun& run, int xmlTypeId, SimpleFacets* facets) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processSimpleType: XMLtypeId=%d\n", xmlTypeId);
  DepthGuard depth(run, xmlTypeId);
  // Stays 0 when either guard refuses, so callers see the same result as for any other error.
  int datatype = 0;
  if (depth.ok()) {
    // The type enters its own id on a chain kept for simple types and holds it while the body
    // recurses. If A restricts B and B restricts A, the second arrival at A is what this guard is
    // there to stop.
    CycleGuard self(run, xmlTypeId, xmlTypeId, CycleGuard::Chain::SimpleType);
    if (self.ok()) datatype = simpleTypeBody(run, xmlTypeId, facets);
  }
  if (trace) con.print("<== processSimpleType for XMLtypeId %d returned %d\n", xmlTypeId, datatype);
  return datatype;
}

}  // namespace xsd
