// The component inserts: one row each of M_TYPE, M_LENGTH, M_ELEMENT,
// TYPE_MEMBER and M_MEMBER_ATTRIBUTE, with their key registers and counters.
#include <cstdint>
#include <string>
#include <string_view>

#include "repository.h"
#include "statement.h"

namespace repo {

using detail::format;

namespace {

// Both the run's trace option and the rule set's switch have to be on for the entry and exit lines
// of the insert routines.
bool tracing(const RepositoryContext& ctx) { return ctx.rs.parms.trace && ctx.rs.rules.traceRepositoryWrites; }

// What sets an M_TYPE, M_LENGTH or M_ELEMENT row apart in its statement.
struct ComponentTable {
  const char* routine;
  detail::RunText text;
  // The table and its columns, then the markers and constants between
  // PROJECT and CREATE_DATE.
  const char* columns;
  // The markers here fix the numbers that the bindRow callbacks use. The first is ID_VALUE, bound
  // by insertComponent, so a callback begins at 2; adding or moving a marker means renumbering the
  // binds.
  const char* values;
};

// The constants fall on TYPE_CATEGORY (3), TYPE_FLAGS and LOGICAL_DATA_TYPE (0 each), which leaves
// the markers for ID_VALUE, IDENTIFIER and NAME.
constexpr ComponentTable kTypeTable{
    "createType", detail::RunText::Type,
    "M_TYPE (PROJECT, ID_VALUE, IDENTIFIER, TYPE_CATEGORY, TYPE_FLAGS, LOGICAL_DATA_TYPE, NAME, "
    "CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND)",
    "?, ?, 3, 0, 0, ?"};
// MAX_LENGTH is the constant 254 in this text. The number has to agree with the test in
// createLength that chooses between this table and the sized one.
constexpr ComponentTable kLengthTable{
    "createLength", detail::RunText::Length,
    "M_LENGTH (PROJECT, ID_VALUE, IDENTIFIER, MAX_LENGTH, NAME, CREATE_DATE, LAST_MOD_DATE, "
    "DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND)",
    "?, ?, 254, ?"};
// A length other than the default binds MAX_LENGTH.
constexpr ComponentTable kSizedLengthTable{"createLength", detail::RunText::LengthSized, kLengthTable.columns,
                                           "?, ?, ?, ?"};
// The '-' is the value of CTXT_TAG_HINT_DFLT and takes no marker number, so NAME is marker 5
// although it is the sixth value listed here.
constexpr ComponentTable kElementTable{
    "createElement", detail::RunText::Element,
    "M_ELEMENT (PROJECT, ID_VALUE, IDENTIFIER, TYPE_ID, MAX_LENGTH_ID, CTXT_TAG_HINT_DFLT, NAME, "
    "CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND)",
    "?, ?, ?, ?, '-', ?"};

// Which identifier a component row takes: the counter's, which the row then
// moves past, or one reserved earlier (reserveElementId), which it does not.
struct ComponentId {
  std::int32_t value;
  bool reserved;
};

struct ComponentResult {
  // Decides whether the caller prints its "Created" line.
  SQLRETURN closeRc;
  bool written;  // bound with an identifier left: the row was (or would be) written
  bool stored;   // executed without error: the row is in the database
};

// The path the three component rows share: the identifier's check, both
// keys (the name and the identifier), the counter, the statement, ID_VALUE
// as marker 1 and the row's own markers (`bindRow`, true when its texts
// bound), execute and close, and the counter moved on. The values bound
// must live in the caller until this returns.
template <typename BindRow>
ComponentResult insertComponent(RepositoryContext& ctx, const ComponentTable& table, KeyRegister& keys, int& count,
                                const char* name, ComponentId id, BindRow&& bindRow) {
  common::RunState& rs = ctx.rs;
  AttemptState& attempt = ctx.attempt;
  // A refusal does not end the function. The keys are still registered, the row is counted and the
  // markers are bound; the flag passed to executeAndClose is what holds the row back.
  const bool idOk = detail::idLeft(ctx, id.value, detail::IdCounter::NextId);
  keys.registerKey(rs, name);
  // Enough for the longest 32-bit number, -2147483648, which has 11 characters and a terminator.
  char key[16];
  keys.registerKey(rs, detail::decimal(id.value, key));
  ++count;

  SQLINTEGER idValue = id.value;
  // The text holds just what the rows of one table share: prefix, project key and timestamp.
  // Whatever differs from row to row goes through a marker, so one text serves them all. This is
  // why a length that binds MAX_LENGTH has a RunText of its own.
  const std::string& sql = detail::runText(ctx, table.text, [&] {
    return format("INSERT INTO %s%s VALUES (%d, %s, '%s', '%s', %d, %d, 0, 0)", ctx.prefix().c_str(), table.columns,
                  attempt.projectKey, table.values, ctx.connection.timestamp.c_str(),
                  ctx.connection.timestamp.c_str(), attempt.projectKey, attempt.projectKey);
  });
  detail::prepareRow(ctx, sql, "SQLPrepare", table.routine);
  detail::bindInt(ctx, 1, idValue, "SQLBindParameter1", table.routine);
  // Runs between prepare and execute. Buffers bound inside are read after the callback has
  // returned, so they cannot be its own locals.
  const bool bound = bindRow();
  // Begins as an error so that `stored` becomes true only when a successful execution is reported
  // back.
  SQLRETURN executeRc = SQL_ERROR;
  const SQLRETURN closeRc =
      detail::executeAndClose(ctx, bound && idOk, "SQLExecute", "SQLFreeStmt", table.routine, false, &executeRc);
  // Moved on even when the insert failed, so a number once tried is not given to a later row.
  if (!id.reserved) attempt.nextElementId = detail::nextAfter(attempt.nextElementId);
  return {closeRc, bound && idOk, executeRc == SQL_SUCCESS};
}

// The common body of createElement and createElementWithId, which differ just in where the
// identifier comes from. It is returned even when the row was refused or failed; such errors show
// in errSw.
int insertElement(RepositoryContext& ctx, const char* name, int typeId, int lengthId, ComponentId id) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) rs.con.print("==> createElement %s type %d lengthId %d\n", name, typeId, lengthId);
  const std::string_view elementName(name);
  // Copies in this function's frame, not in the lambda, because the statement reads them at
  // execution, after the lambda has ended.
  SQLINTEGER typeValue = typeId;
  SQLINTEGER lengthValue = lengthId;
  const ComponentResult r = insertComponent(
      ctx, kElementTable, ctx.attempt.elementKeys, ctx.attempt.counters.elements, name, id, [&] {
        bool bound = detail::bindText(ctx, 2, elementName, "SQLBindParameter2", "createElement");
        detail::bindInt(ctx, 3, typeValue, "SQLBindParameter3", "createElement");
        detail::bindInt(ctx, 4, lengthValue, "SQLBindParameter4", "createElement");
        // The call stands left of && so that NAME is bound even if IDENTIFIER failed; the other
        // way round, the failure would skip it.
        return detail::bindText(ctx, 5, elementName, "SQLBindParameter5", "createElement") && bound;
      });
  // The two notes have different conditions: `written` also covers a row that was held back from
  // the database though it would have been written, while `stored` needs a successful execution.
  if (r.written) detail::noteUnwrittenElement(ctx, name, id.value, typeId, lengthId);
  if (r.stored) detail::noteKnown(ctx, true, name, id.value, typeId, lengthId);

  if (r.closeRc == SQL_SUCCESS) {
    if (rs.parms.verbose) {
      rs.con.print("Created Element %s id %d type id %d length id %d element # %d\n", name, id.value, typeId,
                   lengthId, ctx.attempt.counters.elements);
    } else {
      rs.con.print("Created Element %s\n", name);
    }
  }
  if (tracing(ctx)) rs.con.print("<== createElement %s kelId %d\n", name, id.value);
  return id.value;
}

}  // namespace

// The name as given goes into the key register, while the row stores the form built with
// kTypeSuffix, in both IDENTIFIER and NAME. The identifier comes back whether or not the insert
// worked.
int createType(RepositoryContext& ctx, const char* name) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) rs.con.print("==> createType %s\n", name);
  // Taken before insertComponent moves the counter. With the counter at 57 the row gets 57 and 57
  // is returned, while nextElementId is already 58.
  const ComponentId id{ctx.attempt.nextElementId, false};
  // A buffer shared with createLength and createTypeMember. Its text is bound by address and used
  // again in the messages below, so nothing may refill it before this function ends.
  std::string& rowName = ctx.statements.rowText;
  componentRowNameInto(ctx, name, rows::kTypeSuffix, rowName);
  const ComponentResult r =
      insertComponent(ctx, kTypeTable, ctx.attempt.typeKeys, ctx.attempt.counters.types, name, id, [&] {
        const bool bound = detail::bindText(ctx, 2, rowName, "SQLBindParameter2", "createType");
        return detail::bindText(ctx, 3, rowName, "SQLBindParameter3", "createType") && bound;
      });
  if (r.written) detail::noteUnwrittenType(ctx, rowName, id.value);
  // The false marks a type, where insertElement passes true. A type row refers to no other type or
  // length, hence the two zeros.
  if (r.stored) detail::noteKnown(ctx, false, rowName, id.value, 0, 0);

  if (r.closeRc == SQL_SUCCESS) {
    if (rs.parms.verbose) {
      rs.con.print("Created type %s id %d type # %d\n", rowName.c_str(), id.value, ctx.attempt.counters.types);
    } else {
      rs.con.print("Created type %s\n", rowName.c_str());
    }
  }
  if (tracing(ctx)) rs.con.print("<== createType %s kelId %d\n", name, id.value);
  return id.value;
}

int createLength(RepositoryContext& ctx, const char* name, int maxLength) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) rs.con.print("==> createLength %s\n", name);
  const ComponentId id{ctx.attempt.nextElementId, false};
  std::string& rowName = ctx.statements.rowText;
  componentRowNameInto(ctx, name, rows::kLengthSuffix, rowName);
  SQLINTEGER lengthValue = maxLength;
  // Selects both the statement and the marker numbers. For 254, NAME is marker 3; for a length of
  // 80, marker 3 carries the 80 and NAME moves to marker 4. The table choice and the lambda have
  // to follow the same flag.
  const bool sized = maxLength != 254;
  const ComponentResult r = insertComponent(
      ctx, sized ? kSizedLengthTable : kLengthTable, ctx.attempt.lengthKeys, ctx.attempt.counters.lengths, name, id,
      [&] {
        const bool bound = detail::bindText(ctx, 2, rowName, "SQLBindParameter2", "createLength");
        if (!sized) return detail::bindText(ctx, 3, rowName, "SQLBindParameter3", "createLength") && bound;
        detail::bindInt(ctx, 3, lengthValue, "SQLBindParameter3", "createLength");
        return detail::bindText(ctx, 4, rowName, "SQLBindParameter4", "createLength") && bound;
      });

  if (r.closeRc == SQL_SUCCESS) {
    if (rs.parms.verbose) {
      rs.con.print("Created Length %s id %d length # %d\n", rowName.c_str(), id.value, ctx.attempt.counters.lengths);
    } else {
      rs.con.print("Created Length %s\n", rowName.c_str());
    }
  }
  if (tracing(ctx)) rs.con.print("<== createLength %s kelId %d\n", name, id.value);
  return id.value;
}

int createElement(RepositoryContext& ctx, const char* name, int typeId, int lengthId) {
  return insertElement(ctx, name, typeId, lengthId, {ctx.attempt.nextElementId, false});
}

// Takes an identifier before its element is written, so that other rows can be created in between
// and refer to it. No limit is checked here; that happens when createElementWithId writes the row.
std::int32_t reserveElementId(RepositoryContext& ctx) {
  const std::int32_t id = ctx.attempt.nextElementId;
  // The last identifier is kept, for the element written with it to refuse.
  ctx.attempt.nextElementId = detail::nextAfter(id);
  return id;
}

int createElementWithId(RepositoryContext& ctx, std::int32_t reservedId, const char* name, int typeId,
                        int lengthId) {
  // The true keeps the counter from moving twice. If 200 is reserved, the counter stands at 201; a
  // type created next takes 201 and leaves 202, and the element then written with 200 leaves the
  // 202 alone.
  return insertElement(ctx, name, typeId, lengthId, {reservedId, true});
}

void createTypeMember(RepositoryContext& ctx, int typeId, int childId, std::int16_t seqNum,
                      std::int16_t mandatory, std::int16_t repeat, const char* typeName,
                      const char* memberName) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) {
    rs.con.print("==> createTypeMember for %s typeId %d childId %d seqNum %d\n", typeName, typeId, childId, seqNum);
  }
  // Without this rule neither the key check nor the early return applies, and the row is attempted
  // even after an earlier error.
  if (rs.rules.typeMemberKeysInLayer) {
    // Two 32-bit numbers with their signs need at most 22 characters, which leaves 10 for anything
    // between them and the terminator.
    char key[32];
    ctx.attempt.typeMemberKeys.registerKey(rs, detail::typeMemberKeyInto(typeId, childId, key));
    // Any earlier error of the run also stops the members being written.
    if (rs.errSw) return;
  }
  // Placed after the early return, so a member held back by an earlier error is not counted.
  ++ctx.attempt.counters.typeMembers;

  SQLINTEGER typeValue = typeId;
  SQLINTEGER childValue = childId;
  SQLSMALLINT seqValue = seqNum;
  SQLSMALLINT mandatoryValue = mandatory;
  SQLSMALLINT repeatValue = repeat;
  std::string& hint = ctx.statements.rowText;
  // The context tag hint is the member's name with a fixed ending: "City" gives "CityCxTg". It
  // uses the shared row buffer, which has to stay unchanged until the statement has been executed.
  hint.assign(memberName).append("CxTg");
  // Two blanks before CREATE_DATE: the statement text is kept as issued.
  const std::string& sql = detail::runText(ctx, detail::RunText::TypeMember, [&] {
    return format(
      "INSERT INTO %sTYPE_MEMBER (PROJECT, TYPE_ID, CHILD_ID, CHILD_CLASS, SEQUENCE_NUM, MANDATORY_IND, "
      "REPEAT_ITEM_IND, CONTEXT_TAG_HINT,  CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, "
      "DESCOPED_IND) VALUES (%d, ?, ?, %d, ?, ?, ?, ?, '%s', '%s', %d, %d, 0, 0)",
      ctx.prefix().c_str(), ctx.attempt.projectKey, rows::kElementClass, ctx.connection.timestamp.c_str(), ctx.connection.timestamp.c_str(), ctx.attempt.projectKey,
      ctx.attempt.projectKey);
  });
  detail::prepareRow(ctx, sql, "SQLPrepare", "createTypeMember");
  detail::bindInt(ctx, 1, typeValue, "SQLBindParameter1", "createTypeMember");
  detail::bindInt(ctx, 2, childValue, "SQLBindParameter2", "createTypeMember");
  // CHILD_CLASS is a constant in the text, so marker 3 is SEQUENCE_NUM, the column after it. The
  // three 16-bit values go through bindShort and need SQLSMALLINT variables to match.
  detail::bindShort(ctx, 3, seqValue, "SQLBindParameter3", "createTypeMember");
  detail::bindShort(ctx, 4, mandatoryValue, "SQLBindParameter4", "createTypeMember");
  detail::bindShort(ctx, 5, repeatValue, "SQLBindParameter5", "createTypeMember");
  const bool bound = detail::bindText(ctx, 6, hint, "SQLBindParameter6", "createTypeMember");
  const SQLRETURN closeRc = detail::executeAndClose(ctx, bound, "SQLExecute", "SQLFreeStmt", "createTypeMember");

  if (closeRc == SQL_SUCCESS) {
    if (rs.parms.verbose) {
      rs.con.print("Inserted %s id %d into type %s typeId %d seqNum %d mandatory %d repeat %d element # %d\n",
                   memberName, childId, typeName, typeId, seqNum, mandatory, repeat, ctx.attempt.counters.elements);
    } else {
      rs.con.print("Inserted %s into type %s\n", memberName, typeName);
    }
  }
  if (tracing(ctx)) rs.con.print("<== createTypeMember typeId %d childId %d seqNum %d\n", typeId, childId, seqNum);
}

// The caller supplies attrId, but the counter moved on at the end is nextMbrAttr. The two stay in
// step only if the caller passes the counter's current value.
void createMemberAttr(RepositoryContext& ctx, int attrId, int typeId, int childId) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) {
    rs.con.print("==> createMemberAttr attrId %d childId %d parentType %d\n", attrId, childId, typeId);
  }
  const bool idOk = detail::idLeft(ctx, attrId, detail::IdCounter::MemberAttrId);
  char key[16];
  ctx.attempt.memberAttrKeys.registerKey(rs, detail::decimal(attrId, key));
  ++ctx.attempt.counters.memberAttributes;

  SQLINTEGER attrValue = attrId;
  SQLINTEGER typeValue = typeId;
  SQLINTEGER childValue = childId;
  const std::string& sql = detail::runText(ctx, detail::RunText::MemberAttr, [&] {
    // Class codes, flags, lengths and plugin keys are constants, so the markers run on past them:
    // 1 to 3 are ATTR_ID, PARENT_ID and CHILD_ID, 4 to 6 the attribute's name, type and group, 7
    // and 8 its two values.
    return format(
      "INSERT INTO %sM_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID, PARENT_ID, PARENT_CLASS, CHILD_ID, CHILD_CLASS, "
      "ATTR_NAME, ATTR_TYPE, ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, PLUGIN_ATTR_KEY, "
      "ATTR_VALUE, ATTR_LVALUE, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS) "
      "VALUES (%d, ?, ?, %d, ?, %d, ?, ?, ?, 1073741824, 0, 8, 4, 7, ?, ?, '%s', '%s', %d, %d, 0)",
      ctx.prefix().c_str(), ctx.attempt.projectKey, rows::kTypeClass, rows::kElementClass, ctx.connection.timestamp.c_str(), ctx.connection.timestamp.c_str(), ctx.attempt.projectKey,
      ctx.attempt.projectKey);
  });
  detail::prepareRow(ctx, sql, "SQLPrepare", "createMemberAttr");
  detail::bindInt(ctx, 1, attrValue, "SQLBindParameter1", "createMemberAttr");
  detail::bindInt(ctx, 2, typeValue, "SQLBindParameter2", "createMemberAttr");
  detail::bindInt(ctx, 3, childValue, "SQLBindParameter3", "createMemberAttr");
  detail::bindText(ctx, 4, "Padding Character", "SQLBindParameter4", "createMemberAttr");
  detail::bindText(ctx, 5, "string", "SQLBindParameter5", "createMemberAttr");
  detail::bindText(ctx, 6, "Custom Wire Format", "SQLBindParameter6", "createMemberAttr");
  // Each member gets the same attribute: "Padding Character" with ATTR_VALUE "SPACE" and
  // ATTR_LVALUE "-". Only the three identifiers differ between rows.
  detail::bindText(ctx, 7, "SPACE", "SQLBindParameter7", "createMemberAttr");
  detail::bindText(ctx, 8, "-", "SQLBindParameter8", "createMemberAttr");
  const SQLRETURN closeRc = detail::executeAndClose(ctx, idOk, "SQLExecute", "SQLFreeStmt", "createMemberAttr");

  if (rs.parms.verbose && closeRc == SQL_SUCCESS) {
    rs.con.print("Created m_member_attribute entry for attrId %d parentType %d childId %d element # %d\n", attrId,
                 typeId, childId, ctx.attempt.counters.elements);
  }
  // Moves on after a refused or failed row as well, as insertComponent does with nextElementId.
  ctx.attempt.nextMbrAttr = detail::nextAfter(ctx.attempt.nextMbrAttr);
}

}  // namespace repo
