/*
 * Entry point: hands the arguments to the command tree and returns 0 once Execute returns.
 */
#include "commands/root.h"

int main(int argc, char** argv) {
  vorlane::commands::Execute(argc, argv);
  return 0;
}
