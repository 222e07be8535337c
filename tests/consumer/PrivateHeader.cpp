// The library's public header compiles; its format layer is not reachable.

#include "KVDBF.h"
#include "table/Format.h"

int main() { return KVDBF().IsDbfOpen() ? 1 : 0; }
