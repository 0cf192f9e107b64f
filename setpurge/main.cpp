// setpurge: removes one message set from the repository.
#include <cstdio>

#include "purge_run.h"

int main(int argc, char** argv) {
  console::Console con(stdout, false);
  purge::PurgeRun run(con);
  return purge::runSetpurge(run, argc, argv);
}
