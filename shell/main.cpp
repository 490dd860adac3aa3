/*
 * Hands the arguments to TamrindMain, whose result becomes the exit status.
 */
#include "tamrind.h"

int main(int argc, char** argv) { return TamrindMain(argc, argv); }
