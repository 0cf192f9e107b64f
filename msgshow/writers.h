// The four formats. Each writes the whole document into `doc`, or prints
// why a name cannot be written and returns NameNotWritable.
#pragma once

#include <string>

#include "console/console.h"
#include "message_model.h"
#include "message_walk.h"
#include "msgshow_run.h"

namespace msgshow {

MsgshowStatus writeTree(const MessageModel& model, const Reach& reach, std::string& doc);
MsgshowStatus writeXsd(const MessageModel& model, const Reach& reach, std::string& doc, console::Console& out);
MsgshowStatus writeDtd(const MessageModel& model, const Reach& reach, std::string& doc, console::Console& out);
MsgshowStatus writeJson(const MessageModel& model, const Reach& reach, std::string& doc);

}  // namespace msgshow
