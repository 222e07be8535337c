/* A library placed beside a test program under a name no system library
   has: whether it loads shows where the system searches for libraries. */

__declspec(dllexport) int PlantedLibraryMark(void) { return 1; }
