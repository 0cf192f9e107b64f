// msgshow's run: read the message's rows, check them, write the document
// whole into a string, then to standard output or the -o file.
#include "msgshow_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "message_walk.h"
#include "writers.h"

namespace msgshow {

namespace {

// The file is written under a temporary name beside it and renamed over it,
// so it holds either the whole document or what it held before.
bool writeFileWhole(const std::string& path, const std::string& doc) {
  // The temporary file sits in the target's directory because rename cannot move a file across
  // file systems.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  // The mask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // mkstemp creates the file for its owner alone; this gives it the mode a newly created file
  // would have, for example 0644 under a mask of 022.
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  std::size_t done = 0;
  while (ok && done < doc.size()) {
    // write may take fewer bytes than asked, so the loop goes on from what was done.
    const ssize_t n = write(fd, doc.data() + done, doc.size() - done);
    if (n <= 0) {
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // close stands first so that the descriptor is released even after a failed write; its own
  // failure also prevents the rename.
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

MsgshowStatus writeDocument(MsgshowRun& run, const MessageModel& model, const Reach& reach, std::string& doc) {
  switch (run.args.format) {
    case Format::Tree:
      return writeTree(model, reach, doc);
    case Format::Xsd:
      return writeXsd(model, reach, doc, run.out);
    case Format::Dtd:
      return writeDtd(model, reach, doc, run.out);
    case Format::Json:
      return writeJson(model, reach, doc);
  }
  // Each format returns above, so only a value outside the enumeration gets here.
  return MsgshowStatus::Shown;
}

}  // namespace

int runMsgshow(MsgshowRun& run, int argc, const char* const* argv, std::FILE* document) {
  printBanner(run.out);
  switch (readCommandLine(run.out, argc, argv, run.args)) {
    case ArgsOutcome::Run:
      break;
    case ArgsOutcome::Help:
    case ArgsOutcome::Version:
      return static_cast<int>(MsgshowStatus::Shown);
    case ArgsOutcome::Usage:
    case ArgsOutcome::Refused:
      return static_cast<int>(MsgshowStatus::Usage);
  }
  const odbc::ToolArgs& tool = run.args.tool;
  const int connectRc =
      odbc::connectToKEL(run, {"Connected to database", true, false}, tool.dsn.c_str(), tool.user.c_str(),
                         tool.password.c_str());
  if (connectRc != 0) {
    run.out.print("Unable to connect to KEL database %s - exiting program\n", tool.dsn.c_str());
    return connectRc;
  }

  MessageModel model;
  MsgshowStatus status = readMessage(run, model);
  // Everything later works on the model in memory, so the connection is closed before the status
  // is looked at, whatever the read returned.
  odbc::closeConnection(run);
  if (status == MsgshowStatus::DatabaseError) {
    run.out.print("***** Unable to read message %s from database %s\n", run.args.messageName.c_str(),
                  tool.dsn.c_str());
  }
  if (status != MsgshowStatus::Shown) return static_cast<int>(status);

  Reach reach;
  // The writers and walkTree look up ids without testing the result, so this check must come
  // before them.
  if (!checkMessage(model, run.out, reach)) return static_cast<int>(MsgshowStatus::BadRows);
  std::string doc;
  status = writeDocument(run, model, reach, doc);
  // The document has been built in memory only, so a refused name leaves the output file and
  // standard output untouched.
  if (status != MsgshowStatus::Shown) return static_cast<int>(status);

  if (!run.args.outputFile.empty()) {
    if (!writeFileWhole(run.args.outputFile, doc)) {
      run.out.print("***** Unable to write output file %s\n", run.args.outputFile.c_str());
      return static_cast<int>(MsgshowStatus::OutputNotWritable);
    }
    run.out.print("Message %s written to %s\n", model.message.c_str(), run.args.outputFile.c_str());
    return static_cast<int>(MsgshowStatus::Shown);
  }
  // fwrite may leave bytes in the stream's buffer; without the flush a full disk or closed pipe
  // could pass unnoticed.
  if (std::fwrite(doc.data(), 1, doc.size(), document) != doc.size() || std::fflush(document) != 0) {
    run.out.print("***** Unable to write the document to standard output\n");
    return static_cast<int>(MsgshowStatus::OutputNotWritable);
  }
  return static_cast<int>(MsgshowStatus::Shown);
}

}  // namespace msgshow
