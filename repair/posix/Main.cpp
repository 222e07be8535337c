// The program's entry on Linux: the arguments are bytes, taken as they are.

#include "repair/RepairCli.h"

int main(int argc, char** argv) { return repair::RunRepair(std::vector<std::string>(argv, argv + argc)); }
