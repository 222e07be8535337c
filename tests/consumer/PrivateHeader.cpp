// The library's public header compiles; its format layer is not reachable.

#include "Format.h"
#include "KVDBF.h"

int main() { return KVDBF().IsDbfOpen() ? 1 : 0; }
