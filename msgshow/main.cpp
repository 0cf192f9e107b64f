// msgshow: shows one message of a message set, or writes it as a document.
#include <cstdio>

#include "msgshow_run.h"

int main(int argc, char** argv) {
  // Messages go to standard error: standard output carries the document.
  console::Console con(stderr, false);
  msgshow::MsgshowRun run(con);
  return msgshow::runMsgshow(run, argc, argv, stdout);
}
