// setcreate: adds one empty message set to the repository.
#include <cstdio>

#include "create_run.h"

int main(int argc, char** argv) {
  console::Console con(stdout, false);
  create::CreateRun run(con);
  return create::runSetcreate(run, argc, argv);
}
