// msgshow: one message of a message set as a tree, an XSD, a DTD or JSON,
// read over a read-only connection. The run context and its statuses.
#pragma once

#include <cstdio>

#include "console/console.h"
#include "message_model.h"
#include "msgshow_args.h"
#include "tool/tool_connection.h"

namespace msgshow {

// Exit statuses of a run. A failed connect ends the run with the connect
// call's own code instead.
enum class MsgshowStatus : int {
  Shown = 0,              // the document written whole (also --help, --version)
  Usage = 1,              // usage text shown, or an argument refused
  SetNotFound = 2,        // no message set of that name
  MessageNotFound = 3,    // the set holds no message of that name
  DatabaseError = 4,      // a statement failed; its error lines say which
  BadRows = 5,            // the rows do not make a message (a missing element,
                          // type or length, or a set key outside 16 bits)
  OutputNotWritable = 6,  // the -o file could not be written; nothing was
  NameNotWritable = 7,    // a name the chosen format cannot carry
};

struct MsgshowRun : odbc::ToolConnection {
  explicit MsgshowRun(console::Console& c) : ToolConnection(c) {}

  MsgshowArgs args;
};

// Reads the message set's key, the message and every type, element, length
// and member row of the set into `model`. Prints what is wrong and returns
// its status, or Shown.
MsgshowStatus readMessage(MsgshowRun& run, MessageModel& model);

// The whole run; the document goes to `document` unless -o names a file.
int runMsgshow(MsgshowRun& run, int argc, const char* const* argv, std::FILE* document);

}  // namespace msgshow
