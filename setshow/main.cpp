// setshow: lists every message set of the repository with its messages.
#include <cstdio>

#include "show_run.h"

int main(int argc, char** argv) {
  console::Console con(stdout, false);
  show::ShowRun run(con);
  return show::runSetshow(run, argc, argv);
}
