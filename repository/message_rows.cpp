// The message row with its three attributes, the two language names of an
// element, and the two updates that close a build.
#include <cstdio>
#include <string>
#include <string_view>

#include "repository.h"
#include "statement.h"

namespace repo {

using detail::format;
using detail::TextParam;

namespace {

// Operation names of one M_ATTRIBUTE insert within its routine.
struct AttrRowOps {
  const char* prepare;
  // Five names serve six parameter markers: bind[0] reports both ATTR_ID and COMPONENT_ID, and
  // from there bind[i] belongs to marker i + 2, so bind[4] is the one for ATTR_VALUE, marker 6.
  const char* bind[5];
  const char* execute;
  const char* close;
};

// The numbers that tell the kinds of M_ATTRIBUTE rows apart.
struct AttrRowKind {
  // Picks the statement text of the kind. The numbers below are formatted into that text and not
  // bound, so two kinds with different numbers must not share one value here.
  detail::RunText text;
  int componentClass;
  int flags;
  // The two lengths are stored as columns of the row; they do not limit or check the value that is
  // bound with it.
  int minLength;
  int maxLength;
  int pluginKey;
  int pluginAttrKey;
};

// The five attribute rows the layer writes: three of the message, two of each
// element's language names.
constexpr AttrRowKind kUuidRow{.text = detail::RunText::AttrUuid, .componentClass = rows::kMessageClass,
    .flags = 0, .minLength = 1, .maxLength = 254, .pluginKey = 5, .pluginAttrKey = 10};
constexpr AttrRowKind kCopyBookRow{.text = detail::RunText::AttrCopyBook, .componentClass = rows::kMessageClass,
    .flags = 0, .minLength = 0, .maxLength = 12, .pluginKey = 2, .pluginAttrKey = 5};
constexpr AttrRowKind kMessageCobolRow{.text = detail::RunText::AttrMessageCobol, .componentClass = rows::kMessageClass,
    .flags = 0, .minLength = 1, .maxLength = 30, .pluginKey = 2, .pluginAttrKey = 9};
constexpr AttrRowKind kElementCobolRow{.text = detail::RunText::AttrElementCobol, .componentClass = rows::kElementClass,
    .flags = 0, .minLength = 1, .maxLength = 30, .pluginKey = 2, .pluginAttrKey = 7};
constexpr AttrRowKind kElementCRow{.text = detail::RunText::AttrElementC, .componentClass = rows::kElementClass,
    .flags = 0, .minLength = 1, .maxLength = 254, .pluginKey = 1, .pluginAttrKey = 8};

// Writes one M_ATTRIBUTE row with ATTR_ID nextAttrId; returns the close's code.
// A row without an identifier (`idOk` false) is prepared and bound but not
// sent.
SQLRETURN insertAttributeRow(RepositoryContext& ctx, bool idOk, int componentId, const AttrRowKind& kind,
                             const char* attrName, const char* attrGroup, std::string_view attrValue,
                             const AttrRowOps& ops, const char* routine) {
  // Only read here. The callers still print nextAttrId after this returns and then advance it
  // themselves, so stepping it here would make their log lines name the wrong row.
  SQLINTEGER attrId = ctx.attempt.nextAttrId;
  SQLINTEGER owner = componentId;
  // The owner is bound like the other values, so each kind of row has one
  // statement text, prepared once per run.
  const std::string& sql = detail::runText(ctx, kind.text, [&] {
    // The markers stand, in order, for ATTR_ID, COMPONENT_ID, ATTR_NAME, ATTR_TYPE, ATTR_GROUP and
    // ATTR_VALUE; the binds below must keep that order. Table prefix, project key and timestamp
    // are part of the text, so a kept text is right only while those three stay the same.
    return format(
        "INSERT INTO %sM_ATTRIBUTE (PROJECT, ATTR_ID, COMPONENT_ID, COMPONENT_CLASS, ATTR_NAME, ATTR_TYPE, "
        "ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, PLUGIN_ATTR_KEY, ATTR_VALUE, ATTR_LVALUE, "
        "CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS) "
        "VALUES (%d, ?, ?, %d, ?, ?, ?, %d, %d, %d, %d, %d, ?, '-', '%s', '%s', %d, %d, 0)",
        ctx.prefix().c_str(), ctx.attempt.projectKey, kind.componentClass, kind.flags, kind.minLength, kind.maxLength,
        kind.pluginKey, kind.pluginAttrKey, ctx.connection.timestamp.c_str(), ctx.connection.timestamp.c_str(), ctx.attempt.projectKey,
        ctx.attempt.projectKey);
  });
  detail::prepareRow(ctx, sql, ops.prepare, routine);
  detail::bindInt(ctx, 1, attrId, ops.bind[0], routine);
  // Reported with the row's first bind: the owner's bind has no name of its own.
  detail::bindInt(ctx, 2, owner, ops.bind[0], routine);
  detail::bindText(ctx, 3, attrName, ops.bind[1], routine);
  detail::bindText(ctx, 4, "string", ops.bind[2], routine);
  detail::bindText(ctx, 5, attrGroup, ops.bind[3], routine);
  // The result of this bind, together with idOk, decides whether the row is sent.
  const bool bound = detail::bindText(ctx, 6, attrValue, ops.bind[4], routine);
  return detail::executeAndClose(ctx, bound && idOk, ops.execute, ops.close, routine);
}

// false when the attribute counter has no identifier left (reported there);
// such an identifier is not registered, so it draws no duplicate message.
bool registerAttrId(RepositoryContext& ctx) {
  const bool idOk = detail::idLeft(ctx, ctx.attempt.nextAttrId, detail::IdCounter::AttrId);
  // Large enough for any 32-bit int, which needs at most 11 characters with its sign.
  char key[16];
  // The key is plain decimal text, so the register keeps it as a number: attribute id 17 gives
  // "17", which numberOf turns into 17. A duplicate is printed and sets the run's error there, but
  // does not change idOk, so the row is still sent.
  if (idOk) ctx.attempt.attrKeys.registerKey(ctx.rs, detail::decimal(ctx.attempt.nextAttrId, key));
  // Counted even when no identifier is left, so this is the number of rows attempted and not of
  // rows written.
  ++ctx.attempt.counters.attributes;
  return idOk;
}

// The UUID text of a new message; empty when none could be made.
std::string messageUuid(RepositoryContext& ctx) {
  // A replayed UUID serves one message only: the swap empties replayUuid, so the next call makes a
  // new one.
  if (!ctx.connection.replayUuid.empty()) {
    std::string again;
    again.swap(ctx.connection.replayUuid);
    return ctx.attempt.messageUuid = again;
  }
  const UuidResult u = ctx.connection.makeUuid();
  const common::ImporterRules& rules = ctx.rs.rules;
  // 1824: unique on this computer only.
  const bool accepted = u.status == 0 || (rules.acceptsLocalUuid && u.status == 1824);
  // With a status that is not accepted, attempt.messageUuid keeps what it held before and the
  // caller gets an empty text. A status of 1824 ends here too when the rules do not accept a local
  // UUID.
  if (!accepted) {
    ctx.rs.con.print("%s %d\n", rules.uuidErrorLead, u.status);
    return {};
  }
  return ctx.attempt.messageUuid = u.text;
}

// Both the run's trace parameter and the importer's rule must be on before the repository writes
// are traced.
bool tracing(const RepositoryContext& ctx) { return ctx.rs.parms.trace && ctx.rs.rules.traceRepositoryWrites; }

}  // namespace

// Writes the message row, then its three attribute rows, and returns the message's id. The id
// comes from nextElementId, the counter that updateNextElementId later stores. rowName fills both
// IDENTIFIER and NAME. When the counter has no identifier left, the row is prepared and bound but
// not sent, and the id is returned all the same.
int createMessage(RepositoryContext& ctx, const char* rowName, int typeId) {
  common::RunState& rs = ctx.rs;
  ++ctx.attempt.counters.messages;
  const int id = ctx.attempt.nextElementId;
  const bool idOk = detail::idLeft(ctx, id, detail::IdCounter::NextId);
  SQLINTEGER idValue = id;
  SQLINTEGER typeValue = typeId;
  TextParam identifier(rowName);
  TextParam name(rowName);
  std::string sql = format(
      "INSERT INTO %sM_MESSAGE (PROJECT, ID_VALUE, IDENTIFIER, TYPE_ID, MODE, NAME, CREATE_DATE, LAST_MOD_DATE, "
      "DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) "
      "VALUES (%d, ?, ?, ?, 0, ?, '%s', '%s', %d, %d, 0, 0)",
      ctx.prefix().c_str(), ctx.attempt.projectKey, ctx.connection.timestamp.c_str(), ctx.connection.timestamp.c_str(), ctx.attempt.projectKey,
      ctx.attempt.projectKey);
  detail::prepare(ctx, sql, "SQLPrepare", "createMessage");
  detail::bindInt(ctx, 1, idValue, "SQLBindParameter1", "createMessage");
  bool bound = detail::bindText(ctx, 2, identifier, "SQLBindParameter2", "createMessage");
  detail::bindInt(ctx, 3, typeValue, "SQLBindParameter3", "createMessage");
  // The bind stands before "&& bound" so that it runs even when the identifier's bind failed; the
  // other way round, the short circuit would skip it and its error report.
  bound = detail::bindText(ctx, 4, name, "SQLBindParameter4", "createMessage") && bound;
  detail::executeAndClose(ctx, bound && idOk, "SQLExecute", "SQLFreeStmt", "createMessage");

  if (rs.parms.verbose) {
    rs.con.print("Created M_MESSAGE entry for message %s messageId %d typeId %d\n", rowName, id, typeId);
  } else {
    rs.con.print("Created message %s \n", rowName);
  }
  insertMessageAttributes(ctx, id, rowName);
  // Advanced after the id has been used, so that the counter names the next id to hand out.
  // updateNextElementId writes this value to NEXT_ID.
  ctx.attempt.nextElementId = detail::nextAfter(ctx.attempt.nextElementId);
  return id;
}

// Each of the three rows goes through the same steps: register nextAttrId, insert, print, advance
// the counter. The print must come before the advance because it reads the counter. The close
// codes are not looked at, so a failed row does not keep the later ones from being tried.
// reserveKeys makes room for exactly these three ids, so a further row should raise its count as
// well.
void insertMessageAttributes(RepositoryContext& ctx, int messageId, const char* rowName) {
  common::RunState& rs = ctx.rs;
  const char* routine = "insertMessageAttributes";
  const std::string uuid = messageUuid(ctx);

  bool idOk = registerAttrId(ctx);
  insertAttributeRow(ctx, idOk, messageId, kUuidRow, "uuid", "WebDav", uuid,
                     AttrRowOps{"SQLPrepare",
                                {"SQLBindParameter1", "SQLBindParameter2", "SQLBindParameter3", "SQLBindParameter4",
                                 "SQLBindParameter5"},
                                "SQLExecute",
                                "SQLFreeStmt"},
                     routine);
  if (rs.parms.verbose) {
    rs.con.print("Created m_attribute entry for uuid %s attrId %d message id %d name %s\n", uuid.c_str(),
                 ctx.attempt.nextAttrId, messageId, rowName);
  }
  ctx.attempt.nextAttrId = detail::nextAfter(ctx.attempt.nextAttrId);

  const std::string copyBook = makeCopyBookName(rowName);
  idOk = registerAttrId(ctx);
  // The operation names run on from the first row, so that an error report tells which row it came
  // from: "SQLBindParameter8" is bind[2] of this second row, the bind of ATTR_TYPE.
  insertAttributeRow(ctx, idOk, messageId, kCopyBookRow, "Message Copy Book Name", "COBOL Language",
                     copyBook,
                     AttrRowOps{"SQLPrepare2",
                                {"SQLBindParameter6", "SQLBindParameter7", "SQLBindParameter8", "SQLBindParameter9",
                                 "SQLBindParameter10"},
                                "SQLExecute2",
                                "SQLFreeStmt2"},
                     routine);
  if (rs.parms.verbose) {
    rs.con.print("Created m_attribute entry for message copy book name %s attrId %d message id %d name %s\n",
                 copyBook.c_str(), ctx.attempt.nextAttrId, messageId, rowName);
  }
  ctx.attempt.nextAttrId = detail::nextAfter(ctx.attempt.nextAttrId);

  // A message gets the fixed suffix "00", where insertLanguageNames appends the element's id.
  const std::string cobolName = makeCobolName(rowName) + "00";
  idOk = registerAttrId(ctx);
  insertAttributeRow(ctx, idOk, messageId, kMessageCobolRow, "COBOL Language Name", "COBOL Language",
                     cobolName,
                     AttrRowOps{"SQLPrepare3",
                                {"SQLBindParameter11", "SQLBindParameter12", "SQLBindParameter13",
                                 "SQLBindParameter14", "SQLBindParameter15"},
                                "SQLExecute3",
                                "SQLFreeStmt3"},
                     routine);
  if (rs.parms.verbose) {
    rs.con.print("Created m_attribute entry for COBOL Language Name %s attrId %d message id %d name %s\n",
                 cobolName.c_str(), ctx.attempt.nextAttrId, messageId, rowName);
  }
  ctx.attempt.nextAttrId = detail::nextAfter(ctx.attempt.nextAttrId);
}

// Writes the COBOL and the C name of one element, each as an attribute row with an id of its own.
// elementName must not point into statements.rowText: that buffer is overwritten with the COBOL
// name before elementName is read again for the C name.
void insertLanguageNames(RepositoryContext& ctx, int elementId, const char* elementName) {
  common::RunState& rs = ctx.rs;
  const char* routine = "insertLanguageNames";
  if (tracing(ctx)) rs.con.print("==> insertLanguageNames elementId %d %s\n", elementId, elementName);
  // Lives as long as the routine because idText is needed for both names.
  char idBuffer[16];
  const std::string_view idText = detail::decimal(elementId, idBuffer);

  bool idOk = registerAttrId(ctx);
  std::string& cobolName = ctx.statements.rowText;
  cobolNameInto(elementName, cobolName);
  // The id is added after the conversion here, but before it for the C name. For element "Total"
  // with id 17, cobolNameInto sees "Total" and "17" is appended to its result, while cNameInto is
  // given "Total17".
  cobolName.append(idText);
  SQLRETURN closeRc =
      insertAttributeRow(ctx, idOk, elementId, kElementCobolRow, "COBOL Language Name", "COBOL Language",
                         cobolName,
                         AttrRowOps{"SQLPrepare",
                                    {"SQLBindParameter1", "SQLBindParameter2", "SQLBindParameter3",
                                     "SQLBindParameter4", "SQLBindParameter5"},
                                    "SQLExecute",
                                    "SQLFreeStmt"},
                         routine);
  // A failed first row ends the routine: no C row, nextAttrId left as is.
  if (closeRc != SQL_SUCCESS) return;
  if (rs.parms.verbose) {
    rs.con.print("Created m_attribute entry for COBOL Language Name %s attrId %d elementId %d element # %d\n",
                 cobolName.c_str(), ctx.attempt.nextAttrId, elementId, ctx.attempt.counters.elements);
  }
  ctx.attempt.nextAttrId = detail::nextAfter(ctx.attempt.nextAttrId);

  idOk = registerAttrId(ctx);
  // This is the same string as cobolName, so the COBOL name is gone once cNameInto has run;
  // anything that prints it must stay above. The input is put together in rowText2 because rowText
  // takes the output.
  std::string& cName = ctx.statements.rowText;
  ctx.statements.rowText2.assign(elementName).append(idText);
  cNameInto(ctx.statements.rowText2, cName);
  closeRc = insertAttributeRow(ctx, idOk, elementId, kElementCRow, "C Language Name", "C Language",
                               cName,
                               AttrRowOps{"SQLPrepare2",
                                          {"SQLBindParameter6", "SQLBindParameter7", "SQLBindParameter8",
                                           "SQLBindParameter9", "SQLBindParameter10"},
                                          "SQLExecute2",
                                          "SQLFreeStmt2"},
                               routine);
  if (rs.parms.verbose && closeRc == SQL_SUCCESS) {
    rs.con.print("Created m_attribute entry for C Language Name %s attrId %d elementId %d element # %d\n",
                 cName.c_str(), ctx.attempt.nextAttrId, elementId, ctx.attempt.counters.elements);
  }
  // Advanced whatever the close returned, unlike after the first row, where a failed close leaves
  // the routine before the counter moves.
  ctx.attempt.nextAttrId = detail::nextAfter(ctx.attempt.nextAttrId);
  if (tracing(ctx)) rs.con.print("<== insertLanguageNames\n");
}

// Stores the counter as it stands now, so it must run after the last id of the build has been
// taken; ids handed out later would not be covered by NEXT_ID.
void updateNextElementId(RepositoryContext& ctx) {
  std::string sql = format("UPDATE %sPROJECT SET NEXT_ID=%d WHERE PROJECT_KEY=%d", ctx.prefix().c_str(),
                           ctx.attempt.nextElementId, ctx.attempt.projectKey);
  // The SELECT has to keep the same condition as the UPDATE, or the probe would look at other rows
  // than those the update changes.
  detail::probeUpdatedRows(
      ctx, format("SELECT PROJECT_KEY FROM %sPROJECT WHERE PROJECT_KEY=%d", ctx.prefix().c_str(), ctx.attempt.projectKey),
      "SQLExecute", "SQLFreeStmt", "updateNextElementId");
  detail::prepare(ctx, sql, "SQLPrepare", "updateNextElementId");
  detail::executeAndClose(ctx, true, "SQLExecute", "SQLFreeStmt", "updateNextElementId", true);
  ctx.rs.con.print("updated NEXT_ID entry in PROJECT table to %d\n", ctx.attempt.nextElementId);
}

void updateParserType(RepositoryContext& ctx) {
  // One condition text for both the probe and the update, so that the two cannot drift apart.
  const std::string parserRow = format(
      "WHERE PROJECT=%d AND RTRIM(ATTR_NAME)='Parser' AND RTRIM(ATTR_GROUP)='Run Time'", ctx.attempt.projectKey);
  std::string sql = format("UPDATE %sM_ATTRIBUTE SET ATTR_VALUE='XML' %s", ctx.prefix().c_str(), parserRow.c_str());
  // The update is held back only when the rule is on and the run already has an error; with the
  // rule off, an earlier error makes no difference. When held back, the probe is skipped too, but
  // the statement is still prepared and closed.
  const bool execute = !(ctx.rs.rules.parserUpdateStopsAtError && ctx.rs.errSw);
  if (execute) {
    detail::probeUpdatedRows(ctx,
                             format("SELECT ATTR_ID FROM %sM_ATTRIBUTE %s", ctx.prefix().c_str(), parserRow.c_str()),
                             "SQLExecute", "SQLFreeStmt", "updateParserType");
  }
  detail::prepare(ctx, sql, "SQLPrepare", "updateParserType");
  detail::executeAndClose(ctx, execute, "SQLExecute", "SQLFreeStmt", "updateParserType", true);
  ctx.rs.con.print("updated parser type to XML in M_ATTRIBUTE table\n");
}

}  // namespace repo
