// The component inserts: one row each of M_TYPE, M_LENGTH, M_ELEMENT,
// TYPE_MEMBER and M_MEMBER_ATTRIBUTE, with their key registers and counters.
#include <string>
#include <string_view>

#include "repository.h"
#include "statement.h"

namespace repo {

using detail::format;

namespace {

bool tracing(const RepositoryContext& ctx) { return ctx.rs.parms.trace && !ctx.isDtd(); }

}  // namespace

int createType(RepositoryContext& ctx, const char* name) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) rs.con.print("==> createType %s\n", name);
  const int id = ctx.nextElementId;
  const bool idOk = detail::idLeft(ctx, id, detail::IdCounter::NextId);
  ctx.typeKeys.registerKey(rs, name);
  char key[16];
  ctx.typeKeys.registerKey(rs, detail::decimal(id, key));
  ++ctx.counters.types;

  std::string& rowName = ctx.rowText;
  componentRowNameInto(ctx, name, "_TYPE", rowName);
  SQLINTEGER idValue = id;
  const std::string& sql = detail::runText(ctx, detail::RunText::Type, [&] {
    return format(
      "INSERT INTO %sM_TYPE (PROJECT, ID_VALUE, IDENTIFIER, TYPE_CATEGORY, TYPE_FLAGS, LOGICAL_DATA_TYPE, NAME, "
      "CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) "
      "VALUES (%d, ?, ?, 3, 0, 0, ?, '%s', '%s', %d, %d, 0, 0)",
      ctx.prefix().c_str(), ctx.projectKey, ctx.timestamp.c_str(), ctx.timestamp.c_str(), ctx.projectKey,
      ctx.projectKey);
  });
  detail::prepare(ctx, sql, "SQLPrepare", "createType");
  detail::bindInt(ctx, 1, idValue, "SQLBindParameter1", "createType");
  bool bound = detail::bindText(ctx, 2, rowName, "SQLBindParameter2", "createType");
  bound = detail::bindText(ctx, 3, rowName, "SQLBindParameter3", "createType") && bound;
  const SQLRETURN closeRc = detail::executeAndClose(ctx, bound && idOk, "SQLExecute", "SQLFreeStmt", "createType");
  if (bound && idOk) detail::noteUnwrittenType(ctx, rowName, id);
  ctx.nextElementId = detail::nextAfter(ctx.nextElementId);

  if (closeRc == SQL_SUCCESS) {
    if (rs.parms.verbose) {
      rs.con.print("Created type %s id %d type # %d\n", rowName.c_str(), id, ctx.counters.types);
    } else {
      rs.con.print("Created type %s\n", rowName.c_str());
    }
  }
  if (tracing(ctx)) rs.con.print("<== createType %s kelId %d\n", name, id);
  return id;
}

int createLength(RepositoryContext& ctx, const char* name, int maxLength) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) rs.con.print("==> createLength %s\n", name);
  const int id = ctx.nextElementId;
  const bool idOk = detail::idLeft(ctx, id, detail::IdCounter::NextId);
  ctx.lengthKeys.registerKey(rs, name);
  char key[16];
  ctx.lengthKeys.registerKey(rs, detail::decimal(id, key));
  ++ctx.counters.lengths;

  std::string& rowName = ctx.rowText;
  componentRowNameInto(ctx, name, "_LEN", rowName);
  SQLINTEGER idValue = id;
  SQLINTEGER lengthValue = maxLength;
  bool bound = true;
  if (maxLength == 254) {
    const std::string& sql = detail::runText(ctx, detail::RunText::Length, [&] {
      return format(
        "INSERT INTO %sM_LENGTH (PROJECT, ID_VALUE, IDENTIFIER, MAX_LENGTH, NAME, CREATE_DATE, LAST_MOD_DATE, "
        "DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) "
        "VALUES (%d, ?, ?, 254, ?, '%s', '%s', %d, %d, 0, 0)",
        ctx.prefix().c_str(), ctx.projectKey, ctx.timestamp.c_str(), ctx.timestamp.c_str(), ctx.projectKey,
        ctx.projectKey);
    });
    detail::prepare(ctx, sql, "SQLPrepare", "createLength");
    detail::bindInt(ctx, 1, idValue, "SQLBindParameter1", "createLength");
    bound = detail::bindText(ctx, 2, rowName, "SQLBindParameter2", "createLength");
    bound = detail::bindText(ctx, 3, rowName, "SQLBindParameter3", "createLength") && bound;
  } else {
    const std::string& sql = detail::runText(ctx, detail::RunText::LengthSized, [&] {
      return format(
        "INSERT INTO %sM_LENGTH (PROJECT, ID_VALUE, IDENTIFIER, MAX_LENGTH, NAME, CREATE_DATE, LAST_MOD_DATE, "
        "DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) "
        "VALUES (%d, ?, ?, ?, ?, '%s', '%s', %d, %d, 0, 0)",
        ctx.prefix().c_str(), ctx.projectKey, ctx.timestamp.c_str(), ctx.timestamp.c_str(), ctx.projectKey,
        ctx.projectKey);
    });
    detail::prepare(ctx, sql, "SQLPrepare", "createLength");
    detail::bindInt(ctx, 1, idValue, "SQLBindParameter1", "createLength");
    bound = detail::bindText(ctx, 2, rowName, "SQLBindParameter2", "createLength");
    detail::bindInt(ctx, 3, lengthValue, "SQLBindParameter3", "createLength");
    bound = detail::bindText(ctx, 4, rowName, "SQLBindParameter4", "createLength") && bound;
  }
  const SQLRETURN closeRc = detail::executeAndClose(ctx, bound && idOk, "SQLExecute", "SQLFreeStmt", "createLength");
  ctx.nextElementId = detail::nextAfter(ctx.nextElementId);

  if (closeRc == SQL_SUCCESS) {
    if (rs.parms.verbose) {
      rs.con.print("Created Length %s id %d length # %d\n", rowName.c_str(), id, ctx.counters.lengths);
    } else {
      rs.con.print("Created Length %s\n", rowName.c_str());
    }
  }
  if (tracing(ctx)) rs.con.print("<== createLength %s kelId %d\n", name, id);
  return id;
}

int createElement(RepositoryContext& ctx, const char* name, int typeId, int lengthId) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) rs.con.print("==> createElement %s type %d lengthId %d\n", name, typeId, lengthId);
  const int id = ctx.nextElementId;
  const bool idOk = detail::idLeft(ctx, id, detail::IdCounter::NextId);
  ctx.elementKeys.registerKey(rs, name);
  char key[16];
  ctx.elementKeys.registerKey(rs, detail::decimal(id, key));
  ++ctx.counters.elements;

  const std::string_view elementName(name);
  SQLINTEGER idValue = id;
  SQLINTEGER typeValue = typeId;
  SQLINTEGER lengthValue = lengthId;
  const std::string& sql = detail::runText(ctx, detail::RunText::Element, [&] {
    return format(
      "INSERT INTO %sM_ELEMENT (PROJECT, ID_VALUE, IDENTIFIER, TYPE_ID, MAX_LENGTH_ID, CTXT_TAG_HINT_DFLT, NAME, "
      "CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) "
      "VALUES (%d, ?, ?, ?, ?, '-', ?, '%s', '%s', %d, %d, 0, 0)",
      ctx.prefix().c_str(), ctx.projectKey, ctx.timestamp.c_str(), ctx.timestamp.c_str(), ctx.projectKey,
      ctx.projectKey);
  });
  detail::prepare(ctx, sql, "SQLPrepare", "createElement");
  detail::bindInt(ctx, 1, idValue, "SQLBindParameter1", "createElement");
  bool bound = detail::bindText(ctx, 2, elementName, "SQLBindParameter2", "createElement");
  detail::bindInt(ctx, 3, typeValue, "SQLBindParameter3", "createElement");
  detail::bindInt(ctx, 4, lengthValue, "SQLBindParameter4", "createElement");
  bound = detail::bindText(ctx, 5, elementName, "SQLBindParameter5", "createElement") && bound;
  const SQLRETURN closeRc = detail::executeAndClose(ctx, bound && idOk, "SQLExecute", "SQLFreeStmt", "createElement");
  if (bound && idOk) detail::noteUnwrittenElement(ctx, name, id, typeId, lengthId);
  ctx.nextElementId = detail::nextAfter(ctx.nextElementId);

  if (closeRc == SQL_SUCCESS) {
    if (rs.parms.verbose) {
      rs.con.print("Created Element %s id %d type id %d length id %d element # %d\n", name, id, typeId, lengthId,
                   ctx.counters.elements);
    } else {
      rs.con.print("Created Element %s\n", name);
    }
  }
  if (tracing(ctx)) rs.con.print("<== createElement %s kelId %d\n", name, id);
  return id;
}

void createTypeMember(RepositoryContext& ctx, int typeId, int childId, std::int16_t seqNum,
                      std::int16_t mandatory, std::int16_t repeat, const char* typeName,
                      const char* memberName) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) {
    rs.con.print("==> createTypeMember for %s typeId %d childId %d seqNum %d\n", typeName, typeId, childId, seqNum);
  }
  if (ctx.isDtd()) {
    char key[32];
    ctx.typeMemberKeys.registerKey(rs, detail::typeMemberKeyInto(typeId, childId, key));
    // Any earlier error of the run also stops dtdload writing members.
    if (rs.errSw) return;
  }
  ++ctx.counters.typeMembers;

  SQLINTEGER typeValue = typeId;
  SQLINTEGER childValue = childId;
  SQLSMALLINT seqValue = seqNum;
  SQLSMALLINT mandatoryValue = mandatory;
  SQLSMALLINT repeatValue = repeat;
  std::string& hint = ctx.rowText;
  hint.assign(memberName).append("CxTg");
  // Two blanks before CREATE_DATE: the statement text is kept as issued.
  const std::string& sql = detail::runText(ctx, detail::RunText::TypeMember, [&] {
    return format(
      "INSERT INTO %sTYPE_MEMBER (PROJECT, TYPE_ID, CHILD_ID, CHILD_CLASS, SEQUENCE_NUM, MANDATORY_IND, "
      "REPEAT_ITEM_IND, CONTEXT_TAG_HINT,  CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, "
      "DESCOPED_IND) VALUES (%d, ?, ?, 103, ?, ?, ?, ?, '%s', '%s', %d, %d, 0, 0)",
      ctx.prefix().c_str(), ctx.projectKey, ctx.timestamp.c_str(), ctx.timestamp.c_str(), ctx.projectKey,
      ctx.projectKey);
  });
  detail::prepare(ctx, sql, "SQLPrepare", "createTypeMember");
  detail::bindInt(ctx, 1, typeValue, "SQLBindParameter1", "createTypeMember");
  detail::bindInt(ctx, 2, childValue, "SQLBindParameter2", "createTypeMember");
  detail::bindShort(ctx, 3, seqValue, "SQLBindParameter3", "createTypeMember");
  detail::bindShort(ctx, 4, mandatoryValue, "SQLBindParameter4", "createTypeMember");
  detail::bindShort(ctx, 5, repeatValue, "SQLBindParameter5", "createTypeMember");
  const bool bound = detail::bindText(ctx, 6, hint, "SQLBindParameter6", "createTypeMember");
  const SQLRETURN closeRc = detail::executeAndClose(ctx, bound, "SQLExecute", "SQLFreeStmt", "createTypeMember");

  if (closeRc == SQL_SUCCESS) {
    if (rs.parms.verbose) {
      rs.con.print("Inserted %s id %d into type %s typeId %d seqNum %d mandatory %d repeat %d element # %d\n",
                   memberName, childId, typeName, typeId, seqNum, mandatory, repeat, ctx.counters.elements);
    } else {
      rs.con.print("Inserted %s into type %s\n", memberName, typeName);
    }
  }
  if (tracing(ctx)) rs.con.print("<== createTypeMember typeId %d childId %d seqNum %d\n", typeId, childId, seqNum);
}

void createMemberAttr(RepositoryContext& ctx, int attrId, int typeId, int childId) {
  common::RunState& rs = ctx.rs;
  if (tracing(ctx)) {
    rs.con.print("==> createMemberAttr attrId %d childId %d parentType %d\n", attrId, childId, typeId);
  }
  const bool idOk = detail::idLeft(ctx, attrId, detail::IdCounter::MemberAttrId);
  char key[16];
  ctx.memberAttrKeys.registerKey(rs, detail::decimal(attrId, key));
  ++ctx.counters.memberAttributes;

  SQLINTEGER attrValue = attrId;
  SQLINTEGER typeValue = typeId;
  SQLINTEGER childValue = childId;
  const std::string& sql = detail::runText(ctx, detail::RunText::MemberAttr, [&] {
    return format(
      "INSERT INTO %sM_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID, PARENT_ID, PARENT_CLASS, CHILD_ID, CHILD_CLASS, "
      "ATTR_NAME, ATTR_TYPE, ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, PLUGIN_ATTR_KEY, "
      "ATTR_VALUE, ATTR_LVALUE, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS) "
      "VALUES (%d, ?, ?, 104, ?, 103, ?, ?, ?, 1073741824, 0, 8, 4, 7, ?, ?, '%s', '%s', %d, %d, 0)",
      ctx.prefix().c_str(), ctx.projectKey, ctx.timestamp.c_str(), ctx.timestamp.c_str(), ctx.projectKey,
      ctx.projectKey);
  });
  detail::prepare(ctx, sql, "SQLPrepare", "createMemberAttr");
  detail::bindInt(ctx, 1, attrValue, "SQLBindParameter1", "createMemberAttr");
  detail::bindInt(ctx, 2, typeValue, "SQLBindParameter2", "createMemberAttr");
  detail::bindInt(ctx, 3, childValue, "SQLBindParameter3", "createMemberAttr");
  detail::bindText(ctx, 4, "Padding Character", "SQLBindParameter4", "createMemberAttr");
  detail::bindText(ctx, 5, "string", "SQLBindParameter5", "createMemberAttr");
  detail::bindText(ctx, 6, "Custom Wire Format", "SQLBindParameter6", "createMemberAttr");
  detail::bindText(ctx, 7, "SPACE", "SQLBindParameter7", "createMemberAttr");
  detail::bindText(ctx, 8, "-", "SQLBindParameter8", "createMemberAttr");
  const SQLRETURN closeRc = detail::executeAndClose(ctx, idOk, "SQLExecute", "SQLFreeStmt", "createMemberAttr");

  if (rs.parms.verbose && closeRc == SQL_SUCCESS) {
    rs.con.print("Created m_member_attribute entry for attrId %d parentType %d childId %d element # %d\n", attrId,
                 typeId, childId, ctx.counters.elements);
  }
  ctx.nextMbrAttr = detail::nextAfter(ctx.nextMbrAttr);
}

}  // namespace repo
